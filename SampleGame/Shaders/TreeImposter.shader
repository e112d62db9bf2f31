// The picture of a sample tree in the terrain's imposter texture: the tree's colour, lit from above by
// its normal, opaque, so that the billboard keeps these texels and drops the clear background.
Shader "Hidden/Game/Tree Imposter" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Pass {
        Program "vp" {
            SubProgram "d3d11 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                ConstBuffer "$Globals" 16
                Vector 0 [_Color]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedgbkhnmndbeeiopdpkhhdkfmaifmjggjkabaaaaaaheaeaaaaaeaaaaaa
                daaaaaaaiaaaaaaaneaaaaaaoaacaaaaejfdeheoeiaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaafaepfdejfeejepeoaaeoepfcenebemaa
                epfdeheoemaaaaaaacaaaaaaaiaaaaaadiaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaadoaaaaaaaaaaaaaaabaaaaaaadaaaaaaabaaaaaaapaaaaaa
                edepemepfcaafdfgfpfaepfdejfeejepeoaaklklfdeieefcaeacaaaaeaaaabaa
                ibaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaafjaaaaaeaciacaaaabaaaaaa
                aeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaaabaaaaaagfaaaaad
                pccabaaaaaaaaaaaghaaaaaepccabaaaabaaaaaaabaaaaaagiaaaaacacaaaaaa
                diaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaa
                kgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaa
                abaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaabaaaaaahbcaabaaa
                abaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaaeeaaaaafbcaabaaaabaaaaaa
                agaabaaaabaaaaaadiaaaaahbcaabaaaabaaaaaaagaabaaaabaaaaaafgbfbaaa
                abaaaaaadeaaaaakbcaabaaaabaaaaaaagaabaaaabaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaadcaaaaapbcaabaaaabaaaaaaagaabaaaabaaaaaa
                aceaaaaamnmmmmdomnmmmmdomnmmmmdomnmmmmdoaceaaaaajkjjbjdpjkjjbjdp
                jkjjbjdpjkjjbjdpdiaaaaaihccabaaaaaaaaaaaagaabaaaabaaaaaaegiccaaa
                aaaaaaaaaaaaaaaadgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaiadpaaaaiadp
                aaaaiadpaaaaiadpdgaaaaafpccabaaaabaaaaaaegaobaaaaaaaaaaadoaaaaab
                ebgpgodjimabaaaaimabaaaaaaacpoppfiabaaaadeaaaaaaabaaceaaaaaadeaa
                aaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpopp
                fbaaaaafebaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaafecaaapka
                mnmmmmdomnmmmmdomnmmmmdomnmmmmdofbaaaaafedaaapkajkjjbjdpjkjjbjdp
                jkjjbjdpjkjjbjdpfbaaaaafeeaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                bpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabiaabaaahjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaiaaaaadabaaabiaabaacejaabaacejaahaaaaacabaaabiaabaaaaia
                afaaaaadabaaabiaabaaaaiaabaaffjaalaaaaadabaaabiaabaaaaiaebaaoeka
                aeaaaaaeabaaabiaabaaaaiaecaaoekaedaaoekaafaaaaadaaaaahoaabaaaaia
                aaaacekaabaaaaacaaaaaioaeeaaoekaaeaaaaaeaaaaadmaaaaappiaeaaaoeka
                aaaaoeiaabaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform vec4 _Color;
varying vec4 xlv_COLOR;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    float light = 0.6 + 0.4 * max(0.0, normalize(gl_Normal).y);
    xlv_COLOR = vec4(_Color.rgb * light, 1.0);
}
#endif
#ifdef FRAGMENT
varying vec4 xlv_COLOR;
void main ()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/TerrainAndTreeShadersD3D11Tests.cpp. OpenGL's program text
        // holds both stages: its empty entry here keeps the pass supported there.
        Program "fp" {
            SubProgram "d3d11 " {
                "ps_4_0
                eefiecedpdmjaejpcgglnedpkipbjdhjbenedpgcabaaaaaacmabaaaaaeaaaaaa
                daaaaaaagaaaaaaajeaaaaaaneaaaaaaejfdeheociaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaedepemepfcaaklkl
                epfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcdiaaaaaaeaaaaaaa
                aoaaaaaagcbaaaadpcbabaaaaaaaaaaagfaaaaadpccabaaaaaaaaaaadgaaaaaf
                pccabaaaaaaaaaaaegbobaaaaaaaaaaadoaaaaabebgpgodjfaaaaaaafaaaaaaa
                aaacppppcaaaaaaadaaaaaaaabaaceaaaaaadaaaaaaadaaaaaaaceaaaaaadaaa
                aaaaaaaaakaaaaaaaaaaaaaaabacppppbpaaaaacaaaaaaiaaaaaaplaabaaaaac
                aaaiapiaaaaaoelappppaaaa"
            }
            SubProgram "opengl " {
                "!!GLSL"
            }
        }
    }
}
Fallback Off
}
