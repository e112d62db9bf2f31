/*
 * Supplies the text of one built-in shader as a string literal, so that it is there without any
 * asset being loaded. ParseErrorShader in Shader.cpp measures it with strlen and gives it to
 * ParseShader together with the current renderer, for which the sub-programs are selected. The
 * form built from it is shared by the shaders that have no usable form of their own, and it is
 * parsed again from this same text after a device switch. The function keeps no state and
 * allocates nothing: the pointer refers to static storage, stays valid for the whole run and must
 * not be freed.
 */
#include "Runtime/Shaders/Asset/DefaultShaderSource.h"

// Two subshaders: Direct3D 11 programs first (that device has no fixed-function path), then a
// fixed-function pass every other device can draw, forced supported so that the error shader always
// has a subshader. Both output the constant colour (1, 0, 1, 1).
//
// The Direct3D 11 programs are DXBC containers written as letters (two a byte, 'a' standing for 0),
// made with the device's shader builder: the vertex program computes glstate_matrix_mvp * vertex from
// constant buffer 0, the pixel program writes (1, 0, 1, 1). The same containers serve the 10.0-and-above
// and the 9.x profiles (they carry the level-9 program beside the shader-model-4 one).
// Runtime/GfxDevice/d3d11/Portable/Tests/DefaultShaderD3D11Tests.cpp builds them and keeps them equal.
const char* GetDefaultShaderSource()
{
    // Between the delimiters everything is shader text, line breaks and indentation included, so a
    // C++ comment placed there would reach the shader parser. The literal ends at the first
    // closing parenthesis directly followed by a double quote; (1, 0, 1, 1) is followed by a space
    // and does not end it. The d3d11 and d3d11_9x blocks of a program differ in their SubProgram
    // name and profile word, so a change to the letters or bindings of one belongs in the other
    // too. Keep a pass in both subshaders: Shader::Parse borrows pass 0 of the active one.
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
                eefiecedkiekncblpoaicakecjblepklkflfgihfabaaaaaaeiacaaaaaeaaaaaa
                daaaaaaageaaaaaajiaaaaaaimabaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafaepfdejfeejepeo
                aaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfaepfdejfeejepeoaafdeieefcomaaaaaa
                eaaaabaadlaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafpaaaaadpcbabaaa
                aaaaaaaaghaaaaaepccabaaaaaaaaaaaabaaaaaagiaaaaacabaaaaaadiaaaaai
                pcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaaaaaaaaaaabaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaaaaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaaaaaaaaaacaaaaaakgbkbaaa
                aaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaaaaaaaaa
                adaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaadgaaaaafpccabaaaaaaaaaaa
                egaobaaaaaaaaaaadoaaaaabebgpgodjleaaaaaaleaaaaaaaaacpoppiaaaaaaa
                deaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaa
                aaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaamma
                aaaaoeiappppaaaa"
            }
            SubProgram "d3d11_9x " {
                Bind "vertex" Vertex
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "ZeltaPerDraw" 0
                "vs_4_0_level_9_1
                eefiecedkiekncblpoaicakecjblepklkflfgihfabaaaaaaeiacaaaaaeaaaaaa
                daaaaaaageaaaaaajiaaaaaaimabaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafaepfdejfeejepeo
                aaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfaepfdejfeejepeoaafdeieefcomaaaaaa
                eaaaabaadlaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafpaaaaadpcbabaaa
                aaaaaaaaghaaaaaepccabaaaaaaaaaaaabaaaaaagiaaaaacabaaaaaadiaaaaai
                pcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaaaaaaaaaaabaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaaaaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaaaaaaaaaacaaaaaakgbkbaaa
                aaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaaaaaaaaa
                adaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaadgaaaaafpccabaaaaaaaaaaa
                egaobaaaaaaaaaaadoaaaaabebgpgodjleaaaaaaleaaaaaaaaacpoppiaaaaaaa
                deaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaa
                aaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaamma
                aaaaoeiappppaaaa"
            }
        }
        Program "fp" {
            SubProgram "d3d11 " {
                "ps_4_0
                eefiecedafngjjklldmkmokinpabakppmgalopogabaaaaaabiabaaaaaeaaaaaa
                daaaaaaaeaaaaaaaheaaaaaaleaaaaaaejfdeheoaiaaaaaaaaaaaaaaaiaaaaaa
                epfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcdiaaaaaaeaaaaaaa
                aoaaaaaagfaaaaadpccabaaaaaaaaaaadgaaaaaipccabaaaaaaaaaaaaceaaaaa
                aaaaiadpaaaaaaaaaaaaiadpaaaaiadpdoaaaaabebgpgodjfmaaaaaafmaaaaaa
                aaacppppcmaaaaaadaaaaaaaabaaceaaaaaadaaaaaaadaaaaaaaceaaaaaadaaa
                aaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaaaaa
                aaaaiadpaaaaiadpabaaaaacaaaiapiaakaaoekappppaaaa"
            }
            SubProgram "d3d11_9x " {
                "ps_4_0_level_9_1
                eefiecedafngjjklldmkmokinpabakppmgalopogabaaaaaabiabaaaaaeaaaaaa
                daaaaaaaeaaaaaaaheaaaaaaleaaaaaaejfdeheoaiaaaaaaaaaaaaaaaiaaaaaa
                epfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcdiaaaaaaeaaaaaaa
                aoaaaaaagfaaaaadpccabaaaaaaaaaaadgaaaaaipccabaaaaaaaaaaaaceaaaaa
                aaaaiadpaaaaaaaaaaaaiadpaaaaiadpdoaaaaabebgpgodjfmaaaaaafmaaaaaa
                aaacppppcmaaaaaadaaaaaaaabaaceaaaaaadaaaaaaadaaaaaaaceaaaaaadaaa
                aaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaaaaa
                aaaaiadpaaaaiadpabaaaaacaaaiapiaakaaoekappppaaaa"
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
