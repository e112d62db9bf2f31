#pragma once
// The text work on GLSL programs: the fog patch of a program's text, the reading of array uniforms'
// names, and the report of a driver's compile or link log into a shader's error list.

#include <string>

class ShaderErrorList;

// Whether a uniform is an array (size above 1, or a name ending in "[0]", told in endsWithIndex0).
bool IsGLSLArrayUniform(const char* name, int nameLength, int size, bool& endsWithIndex0);
// Moves position past the next ';' and the line breaks after it; false when that leaves the text.
bool SkipPastStatement(size_t& position, const std::string& text);
// Where the line after the one holding needle starts; npos when there is none.
size_t FindLineAfter(const char* needle, const std::string& text);
// Adds the log as an error: kind 0 vertex, 1 fragment (line from "0(LINE)" or "0:LINE(COLUMN)"), 2 link
// (line 0).
void ReportGLSLError(const std::string& log, int kind, ShaderErrorList& errors);
// Makes the text fog itself in the mode (1 to 3); false when the text has no place for it.
bool PatchGLSLFog(std::string& text, int fogMode);
