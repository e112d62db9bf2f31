#include "Runtime/Shaders/Asset/DefaultShaderSource.h"

// Two subshaders: Direct3D 11 programs first (that device has no fixed-function path), then a
// fixed-function pass every other device can draw, forced supported so that the error shader always
// has a subshader. Both output the constant colour (1, 0, 1, 1).
const char* GetDefaultShaderSource()
{
    return R"(Shader "Default" {
SubShader {
    Pass {
        Cull Off
        Program "vp" {
            SubProgram "d3d11 " {
                Bind "vertex" Vertex
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "ZeltaPerDraw" 0
                "vs_4_0
                // position = mul(glstate_matrix_mvp, vertex)
                dcl_constantbuffer cb0[4], immediateIndexed
                dcl_input v0.xyzw
                dcl_output_siv o0.xyzw, position
                dcl_temps 1
                mul r0.xyzw, v0.yyyy, cb0[1].xyzw
                mad r0.xyzw, cb0[0].xyzw, v0.xxxx, r0.xyzw
                mad r0.xyzw, cb0[2].xyzw, v0.zzzz, r0.xyzw
                mad o0.xyzw, cb0[3].xyzw, v0.wwww, r0.xyzw
                ret"
            }
            SubProgram "d3d11_9x " {
                Bind "vertex" Vertex
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "ZeltaPerDraw" 0
                "vs_4_0_level_9_1
                // position = mul(glstate_matrix_mvp, vertex)
                dcl_constantbuffer cb0[4], immediateIndexed
                dcl_input v0.xyzw
                dcl_output_siv o0.xyzw, position
                dcl_temps 1
                mul r0.xyzw, v0.yyyy, cb0[1].xyzw
                mad r0.xyzw, cb0[0].xyzw, v0.xxxx, r0.xyzw
                mad r0.xyzw, cb0[2].xyzw, v0.zzzz, r0.xyzw
                mad o0.xyzw, cb0[3].xyzw, v0.wwww, r0.xyzw
                ret"
            }
        }
        Program "fp" {
            SubProgram "d3d11 " {
                "ps_4_0
                // colour = (1, 0, 1, 1)
                dcl_output o0.xyzw
                mov o0.xyzw, l(1.000000, 0.000000, 1.000000, 1.000000)
                ret"
            }
            SubProgram "d3d11_9x " {
                "ps_4_0_level_9_1
                // colour = (1, 0, 1, 1)
                dcl_output o0.xyzw
                mov o0.xyzw, l(1.000000, 0.000000, 1.000000, 1.000000)
                ret"
            }
        }
    }
}
SubShader {
    Tags { "ForceSupported" = "True" }
    Pass {
        Cull Off
        SetTexture [_Dummy] { ConstantColor (1, 0, 1, 1) Combine constant }
    }
}
}
)";
}
