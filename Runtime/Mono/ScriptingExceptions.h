#pragma once
// Script exceptions that reach the engine: one log entry with the exception's message, the cleaned
// stack trace and the file and line of the most relevant frame (one of the game's own scripts, not
// engine code given by an absolute path), with the object the script belonged to as context.

#include <cstddef>
#include <string>

struct MonoObject;

// Log mode of a script exception entry.
enum
{
    kScriptExceptionLogMode = 0x20104
};

void LogScriptingException(MonoObject* exception, int contextInstanceID,
                           const std::string& prefix = std::string());
// The engine assembly's clean form of a raw stack text; the text itself when that fails.
void PostprocessStackTrace(const char* text, std::string& result);
// The location of the first frame, or of the first later frame with a relative path when the first
// lies outside the project; false (line and file unchanged) without any "(at file:line)".
bool ExtractFileAndLineFromStackTrace(const char* text, int& line, std::string& file);
// The next "(at file:line)" from position on; position is left at the colon.
bool ExtractNextStackFrameLocation(const char* text, size_t& position, int& line, std::string& file);

// Runs the object's own parameterless constructor (none: nothing happens).
void RunDefaultConstructor(MonoObject* object, MonoObject** exception);
void RunDefaultConstructorLogged(MonoObject* object);
