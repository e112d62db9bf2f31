// Distant terrain trees: four vertices at each tree's foot spread into a quad that faces the camera by
// the imposter camera's right and up axes (the second UV holds the corner's offsets), textured with the
// tree's cell of the imposter texture (the first UV holds the cell's column and, by its sign, the quad's
// top or bottom edge) and tinted by the tree's colour.
Shader "Hidden/TerrainEngine/BillboardTree" {
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "AlphaTest" "RenderType" = "TreeBillboard" }
    Pass {
        Cull Off
        Program "vp" {
            SubProgram "d3d11 " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                ConstBuffer "$Globals" 32
                Vector 0 [_TreeBillboardCameraRight]
                Vector 16 [_TreeBillboardCameraUp]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedpgbikkmeddlokchllnhadipbjcbaodimabaaaaaamiaeaaaaaeaaaaaa
                daaaaaaameaaaaaadiabaaaagiadaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaahbaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaapapaaaahhaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaaiaaaaaaaabaaaaaaaaaaaaaaadaaaaaaadaaaaaaadadaaaa
                faepfdejfeejepeoaaedepemepfcaafeeffiedepepfceeaafeeffiedepepfcee
                aaklklklepfdeheogmaaaaaaadaaaaaaaiaaaaaafaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaafjaaaaaaaaaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                apaaaaaafpaaaaaaaaaaaaaaabaaaaaaadaaaaaaacaaaaaaapaaaaaafeeffied
                epepfceeaaedepemepfcaafdfgfpfaepfdejfeejepeoaaklfdeieefcciacaaaa
                eaaaabaaikaaaaaafjaaaaaeaciacaaaaaaaaaaaacaaaaaafjaaaaaeaciacaaa
                abaaaaaaaeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadpcbabaaaabaaaaaa
                fpaaaaaddcbabaaaacaaaaaafpaaaaaddcbabaaaadaaaaaagfaaaaaddccabaaa
                aaaaaaaagfaaaaadpccabaaaabaaaaaaghaaaaaepccabaaaacaaaaaaabaaaaaa
                giaaaaacadaaaaaadcaaaaakhcaabaaaaaaaaaaaegiccaaaaaaaaaaaaaaaaaaa
                agbabaaaadaaaaaaegbcbaaaaaaaaaaadcaaaaakhcaabaaaaaaaaaaaegiccaaa
                aaaaaaaaabaaaaaafgbfbaaaadaaaaaaegacbaaaaaaaaaaadgaaaaaficaabaaa
                aaaaaaaapgbpbaaaaaaaaaaadiaaaaaipcaabaaaabaaaaaaegiocaaaabaaaaaa
                abaaaaaafgafbaaaaaaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaabaaaaaa
                aaaaaaaaagaabaaaaaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaaabaaaaaa
                egiocaaaabaaaaaaacaaaaaakgakbaaaaaaaaaaaegaobaaaabaaaaaadcaaaaak
                pcaabaaaabaaaaaaegiocaaaabaaaaaaadaaaaaapgapbaaaaaaaaaaaegaobaaa
                abaaaaaadbaaaaakccaabaaaacaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaafgbfbaaaacaaaaaaabaaaaakccaabaaaacaaaaaafgafbaaaacaaaaaa
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdgaaaaafbcaabaaaacaaaaaa
                agbabaaaacaaaaaadgaaaaafdccabaaaaaaaaaaaegaabaaaacaaaaaadgaaaaaf
                pccabaaaabaaaaaaegbobaaaabaaaaaadgaaaaafpccabaaaacaaaaaaegaobaaa
                abaaaaaadoaaaaabebgpgodjfiabaaaafiabaaaaaaacpoppceabaaaadeaaaaaa
                abaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaa
                aaaaeaaaabacpoppfbaaaaafebaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                bpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabiaabaaapjabpaaaaacafaaacia
                acaaadjabpaaaaacafaaadiaadaaadjaaeaaaaaeaaaaahiaaaaacekaadaaaaja
                aaaacejaaeaaaaaeaaaaahiaabaacekaadaaffjaaaaaceiaabaaaaacaaaaaiia
                aaaappjaafaaaaadabaaapiaabaaoekaaaaaffiaaeaaaaaeabaaapiaaaaaoeka
                aaaaaaiaabaaoeiaaeaaaaaeabaaapiaacaaoekaaaaakkiaabaaoeiaaeaaaaae
                abaaapiaadaaoekaaaaappiaabaaoeiaamaaaaadacaaaciaebaaoekaacaaffja
                abaaaaacacaaabiaacaaaajaabaaaaacaaaaadoaacaaaeiaabaaaaacabaaapoa
                abaaoejaaeaaaaaeaaaaadmaabaappiaeaaaoekaabaaoeiaabaaaaacaaaaamma
                abaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform vec4 _TreeBillboardCameraRight;
uniform vec4 _TreeBillboardCameraUp;
varying vec2 xlv_UV;
varying vec4 xlv_TINT;
void main ()
{
    vec2 corner = gl_MultiTexCoord1.xy;
    vec4 position = gl_Vertex;
    position.xyz += _TreeBillboardCameraRight.xyz * corner.x + _TreeBillboardCameraUp.xyz * corner.y;
    gl_Position = gl_ModelViewProjectionMatrix * position;
    xlv_UV = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    xlv_TINT = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 xlv_UV;
varying vec4 xlv_TINT;
void main ()
{
    vec4 texel = texture2D(_MainTex, xlv_UV);
    // The imposter's background is clear: only the tree's own texels stand.
    if (texel.a < 0.5)
        discard;
    gl_FragColor = vec4(texel.rgb * xlv_TINT.rgb, 1.0);
}
#endif
"
            }
            // Direct3D 9: the same as the OpenGL program, in shader model 3 assembly.
            SubProgram "d3d9 " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_TreeBillboardCameraRight]
                Vector 5 [_TreeBillboardCameraUp]
                "vs_3_0
def c6, 0, 1, 0, 0
dcl_position v0
dcl_color v1
dcl_texcoord0 v2
dcl_texcoord1 v3
dcl_position o0
dcl_texcoord0 o1
dcl_color o2
mov r0, v0
mad r0.xyz, c4, v3.x, r0
mad r0.xyz, c5, v3.y, r0
dp4 o0.x, r0, c0
dp4 o0.y, r0, c1
dp4 o0.z, r0, c2
dp4 o0.w, r0, c3
slt r1.y, c6.x, v2.y
mov r1.x, v2.x
mov o1.xy, r1
mov o2, v1
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/BillboardTreeShaderD3D11Tests.cpp.
        Program "fp" {
            SubProgram "d3d11 " {
                SetTexture 0 [_MainTex] 2D 0
                "ps_4_0
                eefiecedmcplehemcgodgemfofgdiidigbeplhdlabaaaaaaiaacaaaaaeaaaaaa
                daaaaaaaiaaaaaaaleaaaaaakeabaaaaejfdeheoeiaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaapapaaaafeeffiedepepfceeaaedepemepfcaakl
                epfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcoiaaaaaaeaaaaaaa
                dkaaaaaafkaaaaadaagabaaaaaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaa
                gcbaaaaddcbabaaaaaaaaaaagcbaaaadpcbabaaaabaaaaaagfaaaaadpccabaaa
                aaaaaaaagiaaaaacacaaaaaaefaaaaajpcaabaaaaaaaaaaaegbabaaaaaaaaaaa
                eghobaaaaaaaaaaaaagabaaaaaaaaaaadbaaaaakbcaabaaaabaaaaaapgapbaaa
                aaaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpanaaaeadagaabaaa
                abaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaaaaaaaaaaegbcbaaaabaaaaaa
                dgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                doaaaaabebgpgodjneaaaaaaneaaaaaaaaacppppkaaaaaaadeaaaaaaabaaciaa
                aaaadeaaaaaadeaaabaaceaaaaaadeaaaaaaaaaaaaaaaaaaakaaaaaaaaaaaaaa
                abacppppfbaaaaafakaaapkaaaaaaadpaaaaaadpaaaaaadpaaaaaadpfbaaaaaf
                alaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadpbpaaaaacaaaaaajaaaaiapka
                bpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaaplaecaaaaadaaaaapia
                aaaaaelaaaaioekaacaaaaadabaaapiaaaaappiaakaaoekaebaaaaababaaapia
                afaaaaadaaaiahiaaaaaceiaabaacelaabaaaaacaaaiaiiaalaaoekappppaaaa"
            }
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                "!!GLSL"
            }
            SubProgram "d3d9 " {
                SetTexture 0 [_MainTex] 2D
                "ps_3_0
def c0, -0.5, 1, 0, 0
dcl_texcoord0 v0.xy
dcl_color v1
dcl_2d s0
texld r0, v0, s0
add r1, r0.w, c0.x
texkill r1
mul r0.xyz, r0, v1
mov r0.w, c0.y
mov oC0, r0
"
            }
        }
    }
}
Fallback Off
}
