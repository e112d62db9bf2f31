#pragma once
// The shader parse driver: shader text in, runtime shader (or nothing) out. Runs the scanner and grammar
// into the parse-side form and, when the text had no errors, builds the IntShader with its default
// property sheet, subshaders, passes, device states and program variants.

#include "External/prismal/Library/ParserRecords.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <memory>

class IntShader;
class ShaderErrorList;

// The messages of this parse replace the list's unkept ones. dependencies and baked are the shader
// asset's, passed on to the lookups of use passes, fallbacks and dependencies. outParsed receives the
// parse-side form (none when the grammar failed), also when nothing is built.
IntShader* ParseShader(const char* text, size_t length, void* dependencies, bool baked,
                       GfxDeviceRenderer renderer, ShaderErrorList& errors,
                       std::unique_ptr<ParserShader>* outParsed = nullptr);
