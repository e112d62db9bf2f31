#pragma once
// The OpenGL ES 2.0 device runs only "gles " subprograms with "!!GLES" texts. The shader sources carry
// their OpenGL programs in desktop GLSL, whose vertex inputs and matrices are built-in names ES lacks;
// the tool writes, beside each "opengl " subprogram of a program block that has no "gles " one, a
// "gles " copy whose text declares those inputs as the ES device's attributes and uniforms.

#include <string>
#include <vector>

// The source with a "gles " subprogram after each "opengl " one that needs it. A program it cannot
// translate keeps no copy and adds a message to errors.
std::string AddGLESSubPrograms(const std::string& source, std::vector<std::string>& errors);

// One "!!GLSL" text in its "!!GLES" form; false with a message when it uses a built-in name that ES has
// no counterpart for, or a vertex input outside the vertex section.
bool TranslateGLSLToGLES(const std::string& glsl, std::string& gles, std::string& error);
