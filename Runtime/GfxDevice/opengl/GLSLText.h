#pragma once
// The text work on GLSL programs: the statement and replacement helpers, the fog patch of a program's text,
// the reading of array uniforms' names, and the report of a driver's compile or link log into a shader's
// error list.

#include <string>

class ShaderErrorList;

// The columns of a float or float vector uniform type (GL_FLOAT ... GL_FLOAT_VEC4, the same numbers in
// OpenGL and OpenGL ES): 1 to 4, 0 for any other type.
int GLSLVectorColumns(unsigned type);
// Whether a uniform is an array (size above 1, or a name ending in "[0]", told in endsWithIndex0).
bool IsGLSLArrayUniform(const char* name, int nameLength, int size, bool& endsWithIndex0);
// Moves position past the next ';' and the line breaks after it; false when that leaves the text.
bool SkipPastStatement(size_t& position, const std::string& text);
// Moves position back to the start of the statement holding it: past the ';' or '{' before it (the text's
// start when there is none) and the white space after that.
void FindStatementStart(size_t& position, const std::string& text);
// Replaces every `from` at or after start by `to`, going on after each replacement (so a `to` holding
// `from` is not replaced again). An empty `from` replaces nothing.
void ReplaceAllInString(std::string& text, const std::string& from, const std::string& to, size_t start = 0);
// Where the line after the one holding needle starts; npos when there is none.
size_t FindLineAfter(const char* needle, const std::string& text);
// Adds the log as an error: kind 0 vertex, 1 fragment (line from "0(LINE)" or "0:LINE(COLUMN)"), 2 link
// (line 0).
void ReportGLSLError(const std::string& log, int kind, ShaderErrorList& errors);
// Makes the text fog itself in the mode (1 to 3); false when the text has no place for it.
bool PatchGLSLFog(std::string& text, int fogMode);
