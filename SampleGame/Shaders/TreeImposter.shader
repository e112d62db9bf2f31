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
            // Direct3D 9: the same as the OpenGL program, in shader model 3 assembly.
            SubProgram "d3d9 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_Color]
                "vs_3_0
def c5, 0.6, 0.4, 0, 1
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_color o1
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
nrm r0.xyz, v1
max r0.x, r0.y, c5.z
mad r0.x, r0.x, c5.y, c5.x
mul r1.xyz, c4, r0.x
mov r1.w, c5.w
mov o1, r1
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/TerrainAndTreeShadersD3D11Tests.cpp.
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
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                "!!GLSL"
            }
            SubProgram "d3d9 " {
                "ps_3_0
dcl_color v0
mov oC0, v0
"
            }
        }
    }
}
Fallback Off
}
