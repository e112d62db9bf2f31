// Detail meshes lit with their own normals; their waving amount is 0, so they stand still.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
Properties {
    _MainTex ("Detail atlas", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.375
}
SubShader {
    Tags { "Queue" = "Geometry+200" "RenderType" = "Grass" }
    Cull Off
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "color" Color
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 176
                Vector 0 [_WaveAndDistance]
                Vector 16 [_WavingTint]
                Vector 32 [_CameraPosition]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedoefmbpnnjklnanmabaaegndobkgpngnaabaaaaaaieakaaaaaeaaaaaa
                daaaaaaamaaaaaaafeabaaaagiagaaaaejfdeheoiiaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaahbaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaahiaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaapapaaaahoaaaaaaaaaaaaaaaaaaaaaaadaaaaaaadaaaaaaadadaaaa
                faepfdejfeejepeoaaeoepfcenebemaaedepemepfcaafeeffiedepepfceeaakl
                epfdeheoimaaaaaaaeaaaaaaaiaaaaaagiaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaadamaaaahbaaaaaaaaaaaaaaaaaaaaaaadaaaaaaabaaaaaaapaaaaaa
                hhaaaaaaabaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaaiaaaaaaaaaaaaaaa
                abaaaaaaadaaaaaaadaaaaaaapaaaaaafeeffiedepepfceeaaedepemepfcaafe
                effiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefcamafaaaaeaaaabaa
                edabaaaafjaaaaaeaciacaaaaaaaaaaaadaaaaaafjaaaaaeaciacaaaabaaaaaa
                aeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaaabaaaaaafpaaaaad
                pcbabaaaacaaaaaafpaaaaaddcbabaaaadaaaaaagfaaaaaddccabaaaaaaaaaaa
                gfaaaaadpccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaaghaaaaaepccabaaa
                adaaaaaaabaaaaaagiaaaaacaeaaaaaadgaaaaafhcaabaaaaaaaaaaaegbcbaaa
                aaaaaaaadcaaaaambcaabaaaabaaaaaakgakbaaaaaaaaaaaaceaaaaadddddddp
                dddddddpdddddddpdddddddpagaabaaaaaaaaaaadcaaaabaccaabaaaabaaaaaa
                fgifcaaaaaaaaaaaaaaaaaaaaceaaaaaaaaakaeaaaaakaeaaaaakaeaaaaakaea
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdiaaaaahbcaabaaaabaaaaaa
                agaabaaaabaaaaaafgafbaaaabaaaaaadcaaaaanbcaabaaaabaaaaaaagiacaaa
                aaaaaaaaaaaaaaaaaceaaaaaggggplecggggplecggggplecggggplecagaabaaa
                abaaaaaaenaaaaagbcaabaaaabaaaaaaaanaaaaaagaabaaaabaaaaaadiaaaaai
                ccaabaaaabaaaaaaagaabaaaabaaaaaakgikcaaaaaaaaaaaaaaaaaaadiaaaaak
                ccaabaaaabaaaaaafgafbaaaabaaaaaaaceaaaaamnmmemdnmnmmemdnmnmmemdn
                mnmmemdndiaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaapgbpbaaaacaaaaaa
                aaaaaaahbcaabaaaaaaaaaaaagaabaaaaaaaaaaafgafbaaaabaaaaaadcaaaaam
                ecaabaaaaaaaaaaafgafbaaaabaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpkgakbaaaaaaaaaaadcaaaaapecaabaaaabaaaaaaagaabaaaabaaaaaa
                aceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpaceaaaaaaaaaaadpaaaaaadp
                aaaaaadpaaaaaadpdiaaaaaiecaabaaaabaaaaaakgakbaaaabaaaaaapgipcaaa
                aaaaaaaaabaaaaaadiaaaaahecaabaaaabaaaaaakgakbaaaabaaaaaapgbpbaaa
                acaaaaaadiaaaaaihcaabaaaacaaaaaaegbcbaaaacaaaaaaegiccaaaaaaaaaaa
                abaaaaaadcaaaaanhcaabaaaacaaaaaaegacbaaaacaaaaaaaceaaaaaaaaaaaea
                aaaaaaeaaaaaaaeaaaaaaaeaegbcbaiaebaaaaaaacaaaaaadcaaaaajhccabaaa
                abaaaaaaegacbaaaacaaaaaakgakbaaaabaaaaaaegbcbaaaacaaaaaaaaaaaaaj
                hcaabaaaacaaaaaaegacbaaaaaaaaaaaegiccaiaebaaaaaaaaaaaaaaacaaaaaa
                baaaaaahbcaabaaaacaaaaaaegacbaaaacaaaaaaegacbaaaacaaaaaadcaaaaao
                bcaabaaaacaaaaaaagaabaiaebaaaaaaacaaaaaapgipcaaaaaaaaaaaacaaaaaa
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpaaaaaaahbcaabaaaacaaaaaa
                agaabaaaacaaaaaaagaabaaaacaaaaaadeaaaaakbcaabaaaacaaaaaaagaabaaa
                acaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaddaaaaakiccabaaa
                abaaaaaaagaabaaaacaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                diaaaaaipcaabaaaadaaaaaafgafbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaabaaaaaaaaaaaaaaagaabaaaaaaaaaaa
                egaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaaabaaaaaaacaaaaaa
                kgakbaaaaaaaaaaaegaobaaaadaaaaaaaaaaaaaipcaabaaaadaaaaaaegiocaaa
                abaaaaaaadaaaaaaegaobaaaadaaaaaadgaaaaafdccabaaaaaaaaaaaegbabaaa
                adaaaaaabaaaaaahicaabaaaabaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaa
                eeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaacaaaaaa
                egbcbaaaabaaaaaapgapbaaaabaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaa
                adaaaaaadoaaaaabebgpgodjbeaeaaaabeaeaaaaaaacpoppoaadaaaadeaaaaaa
                abaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaa
                aaaaeaaaabacpoppfbaaaaafebaaapkadddddddpdddddddpdddddddpdddddddp
                fbaaaaafecaaapkaaaaakaeaaaaakaeaaaaakaeaaaaakaeafbaaaaafedaaapka
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpfbaaaaafeeaaapkaggggplecggggplec
                ggggplecggggplecfbaaaaafefaaapkaidpjccdoidpjccdoidpjccdoidpjccdo
                fbaaaaafegaaapkaaaaaaadpaaaaaadpaaaaaadpaaaaaadpfbaaaaafehaaapka
                nlapmjeanlapmjeanlapmjeanlapmjeafbaaaaafeiaaapkanlapejmanlapejma
                nlapejmanlapejmafbaaaaafejaaapkaabannalfgballglhklkkckdlijiiiidj
                fbaaaaafekaaapkaklkkkklmaaaaaaloaaaaiadpaaaaaadpfbaaaaafelaaapka
                mnmmemdnmnmmemdnmnmmemdnmnmmemdnfbaaaaafemaaapkaaaaaaaeaaaaaaaea
                aaaaaaeaaaaaaaeafbaaaaafenaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                bpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabiaabaaahjabpaaaaacafaaacia
                acaaapjabpaaaaacafaaadiaadaaadjaabaaaaacaaaaahiaaaaacejaaeaaaaae
                abaaabiaaaaakkiaebaaoekaaaaaaaiaaeaaaaaeabaaaciaaaaaffkaecaaoeka
                edaaoekaafaaaaadabaaabiaabaaaaiaabaaffiaaeaaaaaeabaaabiaaaaaaaka
                eeaaoekaabaaaaiaaeaaaaaeacaaabiaabaaaaiaefaaoekaegaaoekabdaaaaac
                acaaabiaacaaaaiaaeaaaaaeacaaabiaacaaaaiaehaaoekaeiaaoekacfaaaaae
                abaaaciaacaaaaiaejaaoekaekaaoekaabaaaaacabaaabiaabaaffiaafaaaaad
                abaaaciaabaaaaiaaaaakkkaafaaaaadabaaaciaabaaffiaelaaoekaafaaaaad
                abaaaciaabaaffiaacaappjaacaaaaadaaaaabiaaaaaaaiaabaaffiaaeaaaaae
                aaaaaeiaabaaffiaegaaoekaaaaakkiaaeaaaaaeabaaaeiaabaaaaiaegaaoeka
                egaaoekaafaaaaadabaaaeiaabaakkiaabaappkaafaaaaadabaaaeiaabaakkia
                acaappjaafaaaaadacaaahiaacaacejaabaacekaaeaaaaaeacaaahiaacaaceia
                emaaoekaacaacejbaeaaaaaeabaaahoaacaaceiaabaakkiaacaacejaacaaaaad
                acaaahiaaaaaceiaacaacekbaiaaaaadacaaabiaacaaceiaacaaceiaaeaaaaae
                acaaabiaacaaaaibacaappkaedaaoekaacaaaaadacaaabiaacaaaaiaacaaaaia
                alaaaaadacaaabiaacaaaaiaenaaoekaakaaaaadabaaaioaacaaaaiaedaaoeka
                afaaaaadadaaapiaaaaaffiaabaaoekaaeaaaaaeadaaapiaaaaaoekaaaaaaaia
                adaaoeiaaeaaaaaeadaaapiaacaaoekaaaaakkiaadaaoeiaacaaaaadadaaapia
                adaaoekaadaaoeiaabaaaaacaaaaadoaadaaaejaaiaaaaadabaaaiiaabaaceja
                abaacejaahaaaaacabaaaiiaabaappiaafaaaaadacaaahoaabaacejaabaappia
                aeaaaaaeaaaaadmaadaappiaeaaaoekaadaaoeiaabaaaaacaaaaammaadaaoeia
                ppppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WaveAndDistance;
uniform vec4 _WavingTint;
uniform vec4 _CameraPosition;
uniform vec4 _CameraRight;
uniform vec4 _CameraUp;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
varying vec3 xlv_NORMAL;
// Sways the vertex by its colour's alpha (0 at the foot, 1 at the top), half a wave a second at the default
// strength, and tints it as the wave passes; the alpha it returns fades the instance out towards the view
// distance.
vec4 Wave (inout vec4 pos, vec4 color)
{
    float phase = _WaveAndDistance.x * 125.7 + dot(pos.xz, vec2(1.0, 0.7)) * (1.0 + _WaveAndDistance.y * 5.0);
    float wave = sin(phase);
    float sway = wave * _WaveAndDistance.z * 0.05 * color.a;
    pos.xz += vec2(sway, sway * 0.5);
    float tint = (wave * 0.5 + 0.5) * _WavingTint.a * color.a;
    vec3 rgb = mix(color.rgb, color.rgb * _WavingTint.rgb * 2.0, tint);
    vec3 offset = pos.xyz - _CameraPosition.xyz;
    float fade = clamp(2.0 * (1.0 - dot(offset, offset) * _CameraPosition.w), 0.0, 1.0);
    return vec4(rgb, fade);
}
void main ()
{
    vec4 pos = gl_Vertex;
    xlv_COLOR = Wave(pos, gl_Color);
    gl_Position = gl_ModelViewProjectionMatrix * pos;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
    xlv_NORMAL = normalize(gl_Normal);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _Cutoff;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_COLOR;
varying vec3 xlv_NORMAL;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0);
    // Cut out by the texture's alpha, thinned towards the view distance (xlv_COLOR.a).
    if (albedo.a * xlv_COLOR.a < _Cutoff)
        discard;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz)));
    vec3 ambient = vec3(zelta_SHAr.w, zelta_SHAg.w, zelta_SHAb.w);
    gl_FragColor = vec4(albedo.rgb * xlv_COLOR.rgb * (ambient + _LightColor0.rgb * (diffuse * 2.0)), 1.0);
}
#endif
"
            }
            // Direct3D 9: the same as the OpenGL program, in shader model 3 assembly.
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_WaveAndDistance]
                Vector 5 [_WavingTint]
                Vector 6 [_CameraPosition]
                "vs_3_0
def c9, 125.7, 0.7, 5, 0.05
def c10, 0.5, 2, 1, 0
def c11, 0.159154943, 0.5, 6.28318531, -3.14159265
dcl_position v0
dcl_normal v1
dcl_color v2
dcl_texcoord0 v3
dcl_position o0
dcl_texcoord0 o1
dcl_color o2
dcl_texcoord1 o3
mov r0, v0
mad r1.x, r0.z, c9.y, r0.x
mad r1.y, c4.y, c9.z, c10.z
mul r1.x, r1.x, r1.y
mad r1.x, c4.x, c9.x, r1.x
mad r1.x, r1.x, c11.x, c11.y
frc r1.x, r1.x
mad r1.x, r1.x, c11.z, c11.w
sincos r2.xy, r1.x
mul r1.z, r2.y, c4.z
mul r1.z, r1.z, c9.w
mul r1.z, r1.z, v2.w
add r0.x, r0.x, r1.z
mad r0.z, r1.z, c10.x, r0.z
mad r1.w, r2.y, c10.x, c10.x
mul r1.w, r1.w, c5.w
mul r1.w, r1.w, v2.w
mul r3.xyz, v2, c5
mul r3.xyz, r3, c10.y
lrp r4.xyz, r1.w, r3, v2
add r5.xyz, r0, -c6
dp3 r5.x, r5, r5
mad r5.x, -r5.x, c6.w, c10.z
mul r5.x, r5.x, c10.y
max r5.x, r5.x, c10.w
min r4.w, r5.x, c10.z
mov o2, r4
dp4 o0.x, r0, c0
dp4 o0.y, r0, c1
dp4 o0.z, r0, c2
dp4 o0.w, r0, c3
mov o1.xy, v3
nrm r6.xyz, v1
mov o3.xyz, r6
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/TerrainDetailShadersD3D11Tests.cpp.
        Program "fp" {
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                ConstBuffer "$Globals" 176
                Vector 80 [_LightColor0]
                Float 96 [_Cutoff]
                Vector 112 [_WorldSpaceLightPos0]
                Vector 128 [zelta_SHAr]
                Vector 144 [zelta_SHAg]
                Vector 160 [zelta_SHAb]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                "ps_4_0
                eefiecedchnheechaekalaeieakkifkpedcdlhlcabaaaaaaemafaaaaaeaaaaaa
                daaaaaaakaaaaaaaneaaaaaaieadaaaaejfdeheogiaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaapapaaaafpaaaaaaabaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaafeeffiedepepfceeaaedepemepfcaafeeffiedepepfceeaa
                epfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefckiacaaaaeaaaaaaa
                kkaaaaaafjaaaaaeaciacaaaaaaaaaaaalaaaaaafkaaaaadaagabaaaaaaaaaaa
                fibiaaaeaahabaaaaaaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaad
                pcbabaaaabaaaaaagcbaaaadhcbabaaaacaaaaaagfaaaaadpccabaaaaaaaaaaa
                giaaaaacaeaaaaaaefaaaaajpcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaa
                aaaaaaaaaagabaaaaaaaaaaadiaaaaahbcaabaaaabaaaaaapgapbaaaaaaaaaaa
                pgbpbaaaabaaaaaadbaaaaaibcaabaaaabaaaaaaagaabaaaabaaaaaaagiacaaa
                aaaaaaaaagaaaaaaanaaaeadagaabaaaabaaaaaabaaaaaahicaabaaaacaaaaaa
                egbcbaaaacaaaaaaegbcbaaaacaaaaaaeeaaaaaficaabaaaacaaaaaapgapbaaa
                acaaaaaadiaaaaahhcaabaaaacaaaaaaegbcbaaaacaaaaaapgapbaaaacaaaaaa
                baaaaaajicaabaaaadaaaaaaegiccaaaaaaaaaaaahaaaaaaegiccaaaaaaaaaaa
                ahaaaaaaeeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaaihcaabaaa
                adaaaaaaegiccaaaaaaaaaaaahaaaaaapgapbaaaadaaaaaabaaaaaahbcaabaaa
                acaaaaaaegacbaaaacaaaaaaegacbaaaadaaaaaadeaaaaakbcaabaaaacaaaaaa
                agaabaaaacaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaah
                bcaabaaaacaaaaaaagaabaaaacaaaaaaagaabaaaacaaaaaadgaaaaagbcaabaaa
                adaaaaaapgipcaaaaaaaaaaaaiaaaaaadgaaaaagccaabaaaadaaaaaapgipcaaa
                aaaaaaaaajaaaaaadgaaaaagecaabaaaadaaaaaapgipcaaaaaaaaaaaakaaaaaa
                dcaaaaakhcaabaaaadaaaaaaegiccaaaaaaaaaaaafaaaaaaagaabaaaacaaaaaa
                egacbaaaadaaaaaadiaaaaahhcaabaaaaaaaaaaaegacbaaaaaaaaaaaegbcbaaa
                abaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaaaaaaaaaaegacbaaaadaaaaaa
                dgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                doaaaaabebgpgodjmaabaaaamaabaaaaaaacppppimabaaaadeaaaaaaabaaciaa
                aaaadeaaaaaadeaaabaaceaaaaaadeaaaaaaaaaaaaaaaaaaakaaaaaaaaaaaaaa
                abacppppfbaaaaafakaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaaf
                alaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadpbpaaaaacaaaaaajaaaaiapka
                bpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaaplabpaaaaacaaaaaaia
                acaaahlaecaaaaadaaaaapiaaaaaaelaaaaioekaafaaaaadabaaabiaaaaappia
                abaapplaacaaaaadabaaapiaabaaaaiaagaaaakbebaaaaababaaapiaaiaaaaad
                acaaaiiaacaacelaacaacelaahaaaaacacaaaiiaacaappiaafaaaaadacaaahia
                acaacelaacaappiaaiaaaaadadaaaiiaahaacekaahaacekaahaaaaacadaaaiia
                adaappiaafaaaaadadaaahiaahaacekaadaappiaaiaaaaadacaaabiaacaaceia
                adaaceiaalaaaaadacaaabiaacaaaaiaakaaoekaacaaaaadacaaabiaacaaaaia
                acaaaaiaabaaaaacadaaabiaaiaappkaabaaaaacadaaaciaajaappkaabaaaaac
                adaaaeiaakaappkaaeaaaaaeadaaahiaafaacekaacaaaaiaadaaceiaafaaaaad
                aaaaahiaaaaaceiaabaacelaafaaaaadaaaiahiaaaaaceiaadaaceiaabaaaaac
                aaaiaiiaalaaoekappppaaaa"
            }
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" }
                Vector 0 [_LightColor0]
                Float 1 [_Cutoff]
                Vector 2 [_WorldSpaceLightPos0]
                Vector 3 [zelta_SHAr]
                Vector 4 [zelta_SHAg]
                Vector 5 [zelta_SHAb]
                SetTexture 0 [_MainTex] 2D
                "ps_3_0
def c6, 0, 2, 1, 0
dcl_texcoord0 v0.xy
dcl_color v1
dcl_texcoord1 v2.xyz
dcl_2d s0
texld r0, v0, s0
mul r1.x, r0.w, v1.w
add r1, r1.x, -c1.x
texkill r1
nrm r2.xyz, v2
mov r3.xyz, c2
nrm r4.xyz, r3
dp3 r2.x, r2, r4
max r2.x, r2.x, c6.x
mul r2.x, r2.x, c6.y
mov r3.x, c3.w
mov r3.y, c4.w
mov r3.z, c5.w
mad r3.xyz, c0, r2.x, r3
mul r0.xyz, r0, v1
mul r0.xyz, r0, r3
mov r0.w, c6.z
mov oC0, r0
"
            }
        }
    }
}
Fallback Off
}
