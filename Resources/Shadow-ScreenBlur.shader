// Softens the collected screen-space shadow: eight taps of a Poisson disc around each pixel, averaged
// with the pixel, leaving out taps that land on another surface.
Shader "Hidden/Shadow-ScreenBlur" {
Properties {
    _MainTex ("", 2D) = "white" {}
}
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off }
        Program "vp" {
            SubProgram "d3d11 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecednmnpffnddehhfmocebpkbefchcjebcdbabaaaaaanaacaaaaaeaaaaaa
                daaaaaaaieaaaaaanmaaaaaapmabaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaadadaaaafaepfdejfeejepeoaafeeffiedepepfc
                eeaaklklepfdeheofaaaaaaaacaaaaaaaiaaaaaadiaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaebaaaaaaaaaaaaaaabaaaaaaadaaaaaaabaaaaaa
                apaaaaaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklklfdeieefc
                biabaaaaeaaaabaaegaaaaaafjaaaaaeaciacaaaabaaaaaaaeaaaaaafpaaaaad
                pcbabaaaaaaaaaaafpaaaaaddcbabaaaabaaaaaagfaaaaaddccabaaaaaaaaaaa
                ghaaaaaepccabaaaabaaaaaaabaaaaaagiaaaaacabaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadgaaaaafdccabaaaaaaaaaaaegbabaaa
                abaaaaaadgaaaaafpccabaaaabaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodj
                mmaaaaaammaaaaaaaaacpoppjiaaaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaa
                aaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaac
                afaaaaiaaaaaapjabpaaaaacafaaabiaabaaadjaafaaaaadaaaaapiaaaaaffja
                abaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapia
                acaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeia
                abaaaaacaaaaadoaabaaaejaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _BlurOffsets0;
uniform vec4 _BlurOffsets1;
uniform vec4 _BlurOffsets2;
uniform vec4 _BlurOffsets3;
uniform vec4 _BlurOffsets4;
uniform vec4 _BlurOffsets5;
uniform vec4 _BlurOffsets6;
uniform vec4 _BlurOffsets7;
uniform vec4 zelta_ShadowBlurParams;
uniform vec4 _ProjectionParams;
varying vec2 xlv_TEXCOORD0;
// The collected texel: the shadow in r, the view depth over the far plane in g and b.
float Depth(vec4 texel)
{
    return dot(texel.gb, vec2(1.0, 1.0 / 255.0));
}
// A tap across a depth step (another surface, more than 0.2 units away) keeps the pixel's own shadow.
void AddTap(vec2 offset, float depth, float own, inout float sum)
{
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    sum += abs(Depth(texel) - depth) < zelta_ShadowBlurParams.x ? texel.r : own;
}
void main ()
{
    vec4 centre = texture2D(_MainTex, xlv_TEXCOORD0);
    float depth = Depth(centre);
    // The disc narrows with distance, as the softness fades.
    float spread = 1.0 / (1.0 + zelta_ShadowBlurParams.y * depth / _ProjectionParams.w);
    float sum = centre.r;
    AddTap(_BlurOffsets0.xy * spread, depth, centre.r, sum);
    AddTap(_BlurOffsets1.xy * spread, depth, centre.r, sum);
    AddTap(_BlurOffsets2.xy * spread, depth, centre.r, sum);
    AddTap(_BlurOffsets3.xy * spread, depth, centre.r, sum);
    AddTap(_BlurOffsets4.xy * spread, depth, centre.r, sum);
    AddTap(_BlurOffsets5.xy * spread, depth, centre.r, sum);
    AddTap(_BlurOffsets6.xy * spread, depth, centre.r, sum);
    AddTap(_BlurOffsets7.xy * spread, depth, centre.r, sum);
    gl_FragColor = vec4(sum / 9.0, centre.gba);
}
#endif
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/ScreenShadowBlurShadersD3D11Tests.cpp.
        Program "fp" {
            SubProgram "d3d11 " {
                ConstBuffer "$Globals" 160
                Vector 0 [_BlurOffsets0]
                Vector 16 [_BlurOffsets1]
                Vector 32 [_BlurOffsets2]
                Vector 48 [_BlurOffsets3]
                Vector 64 [_BlurOffsets4]
                Vector 80 [_BlurOffsets5]
                Vector 96 [_BlurOffsets6]
                Vector 112 [_BlurOffsets7]
                Vector 128 [zelta_ShadowBlurParams]
                Vector 144 [_ProjectionParams]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                "ps_4_0
                eefiecedbfmncdnmmcjladppeboenijcojeomdaaabaaaaaabebcaaaaaeaaaaaa
                daaaaaaageaaaaaajiaaaaaagmamaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaafeeffiedepepfcee
                aaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcmmalaaaa
                eaaaaaaapdacaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaa
                gfaaaaadpccabaaaaaaaaaaagiaaaaacadaaaaaaefaaaaajpcaabaaaaaaaaaaa
                egbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadcaaaaambcaabaaa
                abaaaaaakgakbaaaaaaaaaaaaceaaaaaibiaiadlibiaiadlibiaiadlibiaiadl
                fgafbaaaaaaaaaaadiaaaaaiccaabaaaabaaaaaafgifcaaaaaaaaaaaaiaaaaaa
                agaabaaaabaaaaaaibaaaaagecaabaaaabaaaaaapgipcaaaaaaaaaaaajaaaaaa
                dcaaaaamccaabaaaabaaaaaafgafbaaaabaaaaaakgakbaaaabaaaaaaaceaaaaa
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpibaaaaafccaabaaaabaaaaaafgafbaaa
                abaaaaaadgaaaaaiecaabaaaabaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaadcaaaaakdcaabaaaacaaaaaaegiacaaaaaaaaaaaaaaaaaaafgafbaaa
                abaaaaaaegbabaaaaaaaaaaaefaaaaajpcaabaaaacaaaaaaegaabaaaacaaaaaa
                eghobaaaaaaaaaaaaagabaaaaaaaaaaadcaaaaamccaabaaaacaaaaaakgakbaaa
                acaaaaaaaceaaaaaibiaiadlibiaiadlibiaiadlibiaiadlfgafbaaaacaaaaaa
                aaaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagaabaiaebaaaaaaabaaaaaa
                deaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaafgafbaiaebaaaaaaacaaaaaa
                dbaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagiacaaaaaaaaaaaaiaaaaaa
                abaaaaakccaabaaaacaaaaaafgafbaaaacaaaaaaaceaaaaaaaaaiadpaaaaiadp
                aaaaiadpaaaaiadpaaaaaaaibcaabaaaacaaaaaaagaabaaaacaaaaaaagaabaia
                ebaaaaaaaaaaaaaadcaaaaajecaabaaaabaaaaaaagaabaaaacaaaaaafgafbaaa
                acaaaaaakgakbaaaabaaaaaadcaaaaakdcaabaaaacaaaaaaegiacaaaaaaaaaaa
                abaaaaaafgafbaaaabaaaaaaegbabaaaaaaaaaaaefaaaaajpcaabaaaacaaaaaa
                egaabaaaacaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadcaaaaamccaabaaa
                acaaaaaakgakbaaaacaaaaaaaceaaaaaibiaiadlibiaiadlibiaiadlibiaiadl
                fgafbaaaacaaaaaaaaaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagaabaia
                ebaaaaaaabaaaaaadeaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaafgafbaia
                ebaaaaaaacaaaaaadbaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagiacaaa
                aaaaaaaaaiaaaaaaabaaaaakccaabaaaacaaaaaafgafbaaaacaaaaaaaceaaaaa
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpaaaaaaaibcaabaaaacaaaaaaagaabaaa
                acaaaaaaagaabaiaebaaaaaaaaaaaaaadcaaaaajecaabaaaabaaaaaaagaabaaa
                acaaaaaafgafbaaaacaaaaaakgakbaaaabaaaaaadcaaaaakdcaabaaaacaaaaaa
                egiacaaaaaaaaaaaacaaaaaafgafbaaaabaaaaaaegbabaaaaaaaaaaaefaaaaaj
                pcaabaaaacaaaaaaegaabaaaacaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaa
                dcaaaaamccaabaaaacaaaaaakgakbaaaacaaaaaaaceaaaaaibiaiadlibiaiadl
                ibiaiadlibiaiadlfgafbaaaacaaaaaaaaaaaaaiccaabaaaacaaaaaafgafbaaa
                acaaaaaaagaabaiaebaaaaaaabaaaaaadeaaaaaiccaabaaaacaaaaaafgafbaaa
                acaaaaaafgafbaiaebaaaaaaacaaaaaadbaaaaaiccaabaaaacaaaaaafgafbaaa
                acaaaaaaagiacaaaaaaaaaaaaiaaaaaaabaaaaakccaabaaaacaaaaaafgafbaaa
                acaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpaaaaaaaibcaabaaa
                acaaaaaaagaabaaaacaaaaaaagaabaiaebaaaaaaaaaaaaaadcaaaaajecaabaaa
                abaaaaaaagaabaaaacaaaaaafgafbaaaacaaaaaakgakbaaaabaaaaaadcaaaaak
                dcaabaaaacaaaaaaegiacaaaaaaaaaaaadaaaaaafgafbaaaabaaaaaaegbabaaa
                aaaaaaaaefaaaaajpcaabaaaacaaaaaaegaabaaaacaaaaaaeghobaaaaaaaaaaa
                aagabaaaaaaaaaaadcaaaaamccaabaaaacaaaaaakgakbaaaacaaaaaaaceaaaaa
                ibiaiadlibiaiadlibiaiadlibiaiadlfgafbaaaacaaaaaaaaaaaaaiccaabaaa
                acaaaaaafgafbaaaacaaaaaaagaabaiaebaaaaaaabaaaaaadeaaaaaiccaabaaa
                acaaaaaafgafbaaaacaaaaaafgafbaiaebaaaaaaacaaaaaadbaaaaaiccaabaaa
                acaaaaaafgafbaaaacaaaaaaagiacaaaaaaaaaaaaiaaaaaaabaaaaakccaabaaa
                acaaaaaafgafbaaaacaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                aaaaaaaibcaabaaaacaaaaaaagaabaaaacaaaaaaagaabaiaebaaaaaaaaaaaaaa
                dcaaaaajecaabaaaabaaaaaaagaabaaaacaaaaaafgafbaaaacaaaaaakgakbaaa
                abaaaaaadcaaaaakdcaabaaaacaaaaaaegiacaaaaaaaaaaaaeaaaaaafgafbaaa
                abaaaaaaegbabaaaaaaaaaaaefaaaaajpcaabaaaacaaaaaaegaabaaaacaaaaaa
                eghobaaaaaaaaaaaaagabaaaaaaaaaaadcaaaaamccaabaaaacaaaaaakgakbaaa
                acaaaaaaaceaaaaaibiaiadlibiaiadlibiaiadlibiaiadlfgafbaaaacaaaaaa
                aaaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagaabaiaebaaaaaaabaaaaaa
                deaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaafgafbaiaebaaaaaaacaaaaaa
                dbaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagiacaaaaaaaaaaaaiaaaaaa
                abaaaaakccaabaaaacaaaaaafgafbaaaacaaaaaaaceaaaaaaaaaiadpaaaaiadp
                aaaaiadpaaaaiadpaaaaaaaibcaabaaaacaaaaaaagaabaaaacaaaaaaagaabaia
                ebaaaaaaaaaaaaaadcaaaaajecaabaaaabaaaaaaagaabaaaacaaaaaafgafbaaa
                acaaaaaakgakbaaaabaaaaaadcaaaaakdcaabaaaacaaaaaaegiacaaaaaaaaaaa
                afaaaaaafgafbaaaabaaaaaaegbabaaaaaaaaaaaefaaaaajpcaabaaaacaaaaaa
                egaabaaaacaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadcaaaaamccaabaaa
                acaaaaaakgakbaaaacaaaaaaaceaaaaaibiaiadlibiaiadlibiaiadlibiaiadl
                fgafbaaaacaaaaaaaaaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagaabaia
                ebaaaaaaabaaaaaadeaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaafgafbaia
                ebaaaaaaacaaaaaadbaaaaaiccaabaaaacaaaaaafgafbaaaacaaaaaaagiacaaa
                aaaaaaaaaiaaaaaaabaaaaakccaabaaaacaaaaaafgafbaaaacaaaaaaaceaaaaa
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpaaaaaaaibcaabaaaacaaaaaaagaabaaa
                acaaaaaaagaabaiaebaaaaaaaaaaaaaadcaaaaajecaabaaaabaaaaaaagaabaaa
                acaaaaaafgafbaaaacaaaaaakgakbaaaabaaaaaadcaaaaakdcaabaaaacaaaaaa
                egiacaaaaaaaaaaaagaaaaaafgafbaaaabaaaaaaegbabaaaaaaaaaaaefaaaaaj
                pcaabaaaacaaaaaaegaabaaaacaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaa
                dcaaaaamccaabaaaacaaaaaakgakbaaaacaaaaaaaceaaaaaibiaiadlibiaiadl
                ibiaiadlibiaiadlfgafbaaaacaaaaaaaaaaaaaiccaabaaaacaaaaaafgafbaaa
                acaaaaaaagaabaiaebaaaaaaabaaaaaadeaaaaaiccaabaaaacaaaaaafgafbaaa
                acaaaaaafgafbaiaebaaaaaaacaaaaaadbaaaaaiccaabaaaacaaaaaafgafbaaa
                acaaaaaaagiacaaaaaaaaaaaaiaaaaaaabaaaaakccaabaaaacaaaaaafgafbaaa
                acaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpaaaaaaaibcaabaaa
                acaaaaaaagaabaaaacaaaaaaagaabaiaebaaaaaaaaaaaaaadcaaaaajecaabaaa
                abaaaaaaagaabaaaacaaaaaafgafbaaaacaaaaaakgakbaaaabaaaaaadcaaaaak
                dcaabaaaacaaaaaaegiacaaaaaaaaaaaahaaaaaafgafbaaaabaaaaaaegbabaaa
                aaaaaaaaefaaaaajpcaabaaaacaaaaaaegaabaaaacaaaaaaeghobaaaaaaaaaaa
                aagabaaaaaaaaaaadcaaaaamccaabaaaacaaaaaakgakbaaaacaaaaaaaceaaaaa
                ibiaiadlibiaiadlibiaiadlibiaiadlfgafbaaaacaaaaaaaaaaaaaiccaabaaa
                acaaaaaafgafbaaaacaaaaaaagaabaiaebaaaaaaabaaaaaadeaaaaaiccaabaaa
                acaaaaaafgafbaaaacaaaaaafgafbaiaebaaaaaaacaaaaaadbaaaaaiccaabaaa
                acaaaaaafgafbaaaacaaaaaaagiacaaaaaaaaaaaaiaaaaaaabaaaaakccaabaaa
                acaaaaaafgafbaaaacaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                aaaaaaaibcaabaaaacaaaaaaagaabaaaacaaaaaaagaabaiaebaaaaaaaaaaaaaa
                dcaaaaajecaabaaaabaaaaaaagaabaaaacaaaaaafgafbaaaacaaaaaakgakbaaa
                abaaaaaadcaaaaambccabaaaaaaaaaaakgakbaaaabaaaaaaaceaaaaadjiooddn
                djiooddndjiooddndjiooddnagaabaaaaaaaaaaadgaaaaafoccabaaaaaaaaaaa
                fgaobaaaaaaaaaaadoaaaaabebgpgodjkaafaaaakaafaaaaaaacppppgmafaaaa
                deaaaaaaabaaciaaaaaadeaaaaaadeaaabaaceaaaaaadeaaaaaaaaaaaaaaaaaa
                akaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaibiaiadlibiaiadlibiaiadl
                ibiaiadlfbaaaaafalaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadpfbaaaaaf
                amaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaafanaaapkadjiooddn
                djiooddndjiooddndjiooddnbpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaaia
                aaaaadlaecaaaaadaaaaapiaaaaaaelaaaaioekaaeaaaaaeabaaabiaaaaakkia
                akaaoekaaaaaffiaafaaaaadabaaaciaaiaaffkaabaaaaiaagaaaaacabaaaeia
                ajaappkaaeaaaaaeabaaaciaabaaffiaabaakkiaalaaoekaagaaaaacabaaacia
                abaaffiaabaaaaacabaaaeiaamaaoekaaeaaaaaeacaaadiaaaaaaekaabaaffia
                aaaaaelaecaaaaadacaaapiaacaaaeiaaaaioekaaeaaaaaeacaaaciaacaakkia
                akaaoekaacaaffiaacaaaaadacaaaciaacaaffiaabaaaaibalaaaaadacaaacia
                acaaffiaacaaffibamaaaaadacaaaciaacaaffiaaiaaaakaacaaaaadacaaabia
                acaaaaiaaaaaaaibaeaaaaaeabaaaeiaacaaaaiaacaaffiaabaakkiaaeaaaaae
                acaaadiaabaaaekaabaaffiaaaaaaelaecaaaaadacaaapiaacaaaeiaaaaioeka
                aeaaaaaeacaaaciaacaakkiaakaaoekaacaaffiaacaaaaadacaaaciaacaaffia
                abaaaaibalaaaaadacaaaciaacaaffiaacaaffibamaaaaadacaaaciaacaaffia
                aiaaaakaacaaaaadacaaabiaacaaaaiaaaaaaaibaeaaaaaeabaaaeiaacaaaaia
                acaaffiaabaakkiaaeaaaaaeacaaadiaacaaaekaabaaffiaaaaaaelaecaaaaad
                acaaapiaacaaaeiaaaaioekaaeaaaaaeacaaaciaacaakkiaakaaoekaacaaffia
                acaaaaadacaaaciaacaaffiaabaaaaibalaaaaadacaaaciaacaaffiaacaaffib
                amaaaaadacaaaciaacaaffiaaiaaaakaacaaaaadacaaabiaacaaaaiaaaaaaaib
                aeaaaaaeabaaaeiaacaaaaiaacaaffiaabaakkiaaeaaaaaeacaaadiaadaaaeka
                abaaffiaaaaaaelaecaaaaadacaaapiaacaaaeiaaaaioekaaeaaaaaeacaaacia
                acaakkiaakaaoekaacaaffiaacaaaaadacaaaciaacaaffiaabaaaaibalaaaaad
                acaaaciaacaaffiaacaaffibamaaaaadacaaaciaacaaffiaaiaaaakaacaaaaad
                acaaabiaacaaaaiaaaaaaaibaeaaaaaeabaaaeiaacaaaaiaacaaffiaabaakkia
                aeaaaaaeacaaadiaaeaaaekaabaaffiaaaaaaelaecaaaaadacaaapiaacaaaeia
                aaaioekaaeaaaaaeacaaaciaacaakkiaakaaoekaacaaffiaacaaaaadacaaacia
                acaaffiaabaaaaibalaaaaadacaaaciaacaaffiaacaaffibamaaaaadacaaacia
                acaaffiaaiaaaakaacaaaaadacaaabiaacaaaaiaaaaaaaibaeaaaaaeabaaaeia
                acaaaaiaacaaffiaabaakkiaaeaaaaaeacaaadiaafaaaekaabaaffiaaaaaaela
                ecaaaaadacaaapiaacaaaeiaaaaioekaaeaaaaaeacaaaciaacaakkiaakaaoeka
                acaaffiaacaaaaadacaaaciaacaaffiaabaaaaibalaaaaadacaaaciaacaaffia
                acaaffibamaaaaadacaaaciaacaaffiaaiaaaakaacaaaaadacaaabiaacaaaaia
                aaaaaaibaeaaaaaeabaaaeiaacaaaaiaacaaffiaabaakkiaaeaaaaaeacaaadia
                agaaaekaabaaffiaaaaaaelaecaaaaadacaaapiaacaaaeiaaaaioekaaeaaaaae
                acaaaciaacaakkiaakaaoekaacaaffiaacaaaaadacaaaciaacaaffiaabaaaaib
                alaaaaadacaaaciaacaaffiaacaaffibamaaaaadacaaaciaacaaffiaaiaaaaka
                acaaaaadacaaabiaacaaaaiaaaaaaaibaeaaaaaeabaaaeiaacaaaaiaacaaffia
                abaakkiaaeaaaaaeacaaadiaahaaaekaabaaffiaaaaaaelaecaaaaadacaaapia
                acaaaeiaaaaioekaaeaaaaaeacaaaciaacaakkiaakaaoekaacaaffiaacaaaaad
                acaaaciaacaaffiaabaaaaibalaaaaadacaaaciaacaaffiaacaaffibamaaaaad
                acaaaciaacaaffiaaiaaaakaacaaaaadacaaabiaacaaaaiaaaaaaaibaeaaaaae
                abaaaeiaacaaaaiaacaaffiaabaakkiaaeaaaaaeaaaiabiaabaakkiaanaaoeka
                aaaaaaiaabaaaaacaaaiaoiaaaaaofiappppaaaa"
            }
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                "!!GLSL"
            }
        }
    }
}
Fallback Off
}
