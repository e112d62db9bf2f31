#pragma once
// Building GLSL ES programs for the OpenGL ES 2.0 device, loaded and generated alike: one text holds the
// vertex part in "#ifdef VERTEX" ... "#endif" and the fragment part in "#ifdef FRAGMENT" ... "#endif",
// and what stands outside both is shared by the two stages. Vertex attributes are bound to fixed
// locations ("_glesVertex" 0, "_glesColor" 1, "_glesNormal" 2, "_glesMultiTexCoord0..7" 3..10), so
// switching programs never re-specifies vertex arrays. Compile and link failures go to the console.

#include <string>

class ChannelAssigns;

// The text between "#ifdef KEYWORD" and its matching "#endif" (nested "#if" blocks counted); empty when
// either is missing. A given remainder becomes the text without the section, its "#endif" and the
// character after that.
std::string ExtractShaderSection(const char* keyword, const std::string& text, std::string* remainder);

// glShaderSource, glCompileShader and the compile status; a failure prints the source and the log.
bool CompileShaderSource(unsigned shader, const std::string& text);

// Binds the attributes the text names to their fixed locations in the program and records in the channel
// map which engine channel feeds each; false (and a log line) when a location is past the driver's
// attribute count.
bool BindAttributesFromSource(const std::string& vertexText, ChannelAssigns& channels, unsigned program);

// The vertex and fragment texts of a program text: each section after the text outside both.
void SplitGLES20Source(const std::string& source, std::string& outVertexText, std::string& outFragmentText);

// Binds every active attribute of the base program to its location there in the program (fog variants
// read the same vertex arrays as their base).
void CopyAttributeBindings(unsigned program, unsigned baseProgram);

// Compiles both stages (the fragment stage with the precision the renderer wants) and links them into the
// program, with the attributes already bound.
bool CompileAndLinkGLES20Stages(const std::string& vertexText, const std::string& fragmentText,
                                unsigned program, unsigned& outVertexShader, unsigned& outFragmentShader);

// Splits the text, compiles both stages (the fragment stage with the precision the renderer wants), binds
// the attributes and links into the program. The shaders made are stored even on failure, so that the
// caller deletes them.
bool CompileAndLinkGLES20Program(const std::string& source, ChannelAssigns& channels, unsigned program,
                                 unsigned& outVertexShader, unsigned& outFragmentShader);
