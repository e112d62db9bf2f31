#pragma once
// The materials the engine draws its own shaders with (blits, the screen shadow blur, the deferred
// lights and shadow collection), each made once and kept between frames by its caller.

#include "Runtime/BaseClasses/PPtr.h"

class Material;

// The kept material, drawing the shader the script mapper holds under shaderName now; made (hidden, not
// saved) the first time or when the kept one was destroyed. The shader is looked up on every call: a
// material whose shader was unloaded would otherwise draw with the default shader, and one whose shader
// was replaced with the old one. Null when the mapper lacks the name, said once as FindBuiltinShader says.
Material* FindBuiltinShaderMaterial(PPtr<Material>& kept, const char* shaderName, const char* withoutIt);
