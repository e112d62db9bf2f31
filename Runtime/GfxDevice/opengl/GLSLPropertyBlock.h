#pragma once
// A renderer's own values (its MaterialPropertyBlock) sent to the uniforms of the same name of a GLSL
// program in use, shared by the OpenGL and OpenGL ES 2.0 devices, which call their own entry points.

class MaterialPropertyBlock;
class GpuProgramParameters;

struct GLSLUniformSetters
{
    void (*vector)(int location, int columns, const float* values); // 1 to 4 columns
    void (*matrix4)(int location, const float* values);
};

// A vector or float entry as four floats (the first and zeros when it has fewer than four) to a vector
// uniform, a 4x4 entry to a 4x4 matrix uniform; an entry of the other kind than its uniform is passed over,
// since GL refuses a mismatched call.
void ApplyPropertyBlockToGLSL(const MaterialPropertyBlock& block, GpuProgramParameters& params,
                              const GLSLUniformSetters& setters);
