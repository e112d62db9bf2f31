// Diffuse: a lit, textured surface. Forward passes (base light with the object's spherical harmonics
// (ambient and light probes) and, where a shadow was collected, the main light's shadow; each further
// light added: spot and point lights fall off with the attenuation lookup to nothing at their range, a
// spot light lights its cone through its cookie, cookies shape the others, a spot light that casts reads
// its depth map (four taps when soft) and a point light its shadow cube) and the deferred path's passes
// (world normals, then the material over the light buffer), then a fixed-function vertex-lit subshader
// for devices without programs. Shadows are cast and collected by the fallback's passes. The programs are
// in GLSL, in Direct3D 9 assembly and for Direct3D 11 (DXBC containers in letter form, made and kept
// equal by Runtime/GfxDevice/d3d11/Portable/Tests/DiffuseShaderD3D11Tests.cpp).
Shader "Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}

SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200

    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 176
                Vector 0 [_MainTex_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedanmooioolpdpgoajindbinafkhhbipmfabaaaaaagmaeaaaaaeaaaaaa
                daaaaaaakeaaaaaabmabaaaaciadaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheohaaaaaaaadaaaaaaaiaaaaaafaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaafjaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaagcaaaaaaaaaaaaaaabaaaaaaadaaaaaaacaaaaaaapaaaaaafeeffied
                epepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklfdeieefc
                aeacaaaaeaaaabaaibaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaaghaaaaaepccabaaaacaaaaaaabaaaaaagiaaaaacacaaaaaa
                diaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaa
                kgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaa
                abaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaa
                aaaaaaaaegbabaaaacaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaa
                aaaaaaaabaaaaaaibcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaa
                baaaaaaabaaaaaaiccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaa
                bbaaaaaabaaaaaaiecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaa
                bcaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaa
                eeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaabaaaaaa
                egacbaaaabaaaaaapgapbaaaabaaaaaadgaaaaafpccabaaaacaaaaaaegaobaaa
                aaaaaaaadoaaaaabebgpgodjdmabaaaadmabaaaaaaacpoppaiabaaaadeaaaaaa
                abaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaa
                aaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabiaabaaahja
                bpaaaaacafaaaciaacaaadjaafaaaaadaaaaapiaaaaaffjaabaaoekaaeaaaaae
                aaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapiaacaaoekaaaaakkja
                aaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeiaaeaaaaaeaaaaadoa
                acaaaejaaaaaaekaaaaakokaaiaaaaadabaaabiaabaacejabaaacekaaiaaaaad
                abaaaciaabaacejabbaacekaaiaaaaadabaaaeiaabaacejabcaacekaaiaaaaad
                abaaaiiaabaaceiaabaaceiaahaaaaacabaaaiiaabaappiaafaaaaadabaaahoa
                abaaceiaabaappiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaac
                aaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 176
                Vector 0 [_MainTex_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedamnilhcecfdndhihdolpmhoaefdadbdcabaaaaaaliaeaaaaaeaaaaaa
                daaaaaaakeaaaaaadmabaaaagiadaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheojaaaaaaaaeaaaaaaaiaaaaaagiaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaahbaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaapaaaaaaidaaaaaa
                aaaaaaaaabaaaaaaadaaaaaaadaaaaaaapaaaaaafeeffiedepepfceeaafeeffi
                edepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklfdeieefc
                ceacaaaaeaaaabaaijaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaagfaaaaadpccabaaaacaaaaaaghaaaaaepccabaaaadaaaaaa
                abaaaaaagiaaaaacacaaaaaadiaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaa
                egiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaa
                aaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaa
                egiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaaacaaaaaaegiacaaaaaaaaaaa
                aaaaaaaaogikcaaaaaaaaaaaaaaaaaaabaaaaaaibcaabaaaabaaaaaaegbcbaaa
                abaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaaiccaabaaaabaaaaaaegbcbaaa
                abaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaaiecaabaaaabaaaaaaegbcbaaa
                abaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaa
                abaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaa
                diaaaaahhccabaaaabaaaaaaegacbaaaabaaaaaapgapbaaaabaaaaaadgaaaaaf
                pccabaaaacaaaaaaegaobaaaaaaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaa
                aaaaaaaadoaaaaabebgpgodjeiabaaaaeiabaaaaaaacpoppbeabaaaadeaaaaaa
                abaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaa
                aaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabiaabaaahja
                bpaaaaacafaaaciaacaaadjaafaaaaadaaaaapiaaaaaffjaabaaoekaaeaaaaae
                aaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapiaacaaoekaaaaakkja
                aaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeiaaeaaaaaeaaaaadoa
                acaaaejaaaaaaekaaaaakokaaiaaaaadabaaabiaabaacejabaaacekaaiaaaaad
                abaaaciaabaacejabbaacekaaiaaaaadabaaaeiaabaacejabcaacekaaiaaaaad
                abaaaiiaabaaceiaabaaceiaahaaaaacabaaaiiaabaappiaafaaaaadabaaahoa
                abaaceiaabaappiaabaaaaacacaaapoaaaaaoeiaaeaaaaaeaaaaadmaaaaappia
                eaaaoekaaaaaoeiaabaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's direction is given; the inverse transpose keeps scaled normals upright.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
uniform vec4 zelta_SHBr;
uniform vec4 zelta_SHBg;
uniform vec4 zelta_SHBb;
uniform vec4 zelta_SHC;
// The object's spherical-harmonics light (ambient, light probes, lights folded in) along the normal.
vec3 ShadeSH9 (vec3 n)
{
    vec4 n1 = vec4(n, 1.0);
    vec4 quadratic = n.xyzz * n.yzzx;
    return vec3(dot(zelta_SHAr, n1), dot(zelta_SHAg, n1), dot(zelta_SHAb, n1)) +
           vec3(dot(zelta_SHBr, quadratic), dot(zelta_SHBg, quadratic), dot(zelta_SHBb, quadratic)) +
           zelta_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz)));
    vec3 lit = albedo.rgb * (ShadeSH9(normalize(xlv_NORMAL)) + _LightColor0.rgb * diffuse * 2.0);
    gl_FragColor = vec4(lit, albedo.a);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec4 xlv_SCREEN;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
uniform vec4 zelta_SHBr;
uniform vec4 zelta_SHBg;
uniform vec4 zelta_SHBb;
uniform vec4 zelta_SHC;
// The object's spherical-harmonics light (ambient, light probes, lights folded in) along the normal.
vec3 ShadeSH9 (vec3 n)
{
    vec4 n1 = vec4(n, 1.0);
    vec4 quadratic = n.xyzz * n.yzzx;
    return vec3(dot(zelta_SHAr, n1), dot(zelta_SHAg, n1), dot(zelta_SHAb, n1)) +
           vec3(dot(zelta_SHBr, quadratic), dot(zelta_SHBg, quadratic), dot(zelta_SHBb, quadratic)) +
           zelta_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The main light's shadow, collected into screen space before the scene was drawn.
    float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz)));
    vec3 lit = albedo.rgb * (ShadeSH9(normalize(xlv_NORMAL)) + _LightColor0.rgb * (diffuse * shadow * 2.0));
    gl_FragColor = vec4(lit, albedo.a);
}
#endif
"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_World2Object]
                Vector 8 [_MainTex_ST]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov o0, r0
mad o1.xy, v2, c8, c8.zwzw
mul r1.xyz, c4, v1.x
mad r1.xyz, c5, v1.y, r1
mad r1.xyz, c6, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_World2Object]
                Vector 8 [_MainTex_ST]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov o0, r0
mad o1.xy, v2, c8, c8.zwzw
mul r1.xyz, c4, v1.x
mad r1.xyz, c5, v1.y, r1
mad r1.xyz, c6, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
mov o3, r0
"
            }
        }
        Program "fp" {
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                ConstBuffer "$Globals" 176
                Vector 16 [_Color]
                Vector 32 [_LightColor0]
                Vector 48 [_WorldSpaceLightPos0]
                Vector 64 [zelta_SHAr]
                Vector 80 [zelta_SHAg]
                Vector 96 [zelta_SHAb]
                Vector 112 [zelta_SHBr]
                Vector 128 [zelta_SHBg]
                Vector 144 [zelta_SHBb]
                Vector 160 [zelta_SHC]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                "ps_4_0
                eefiecednnmlehgmdpgjjhodkljdodpachaebeccabaaaaaahmagaaaaaeaaaaaa
                daaaaaaaieaaaaaaliaaaaaaeiaeaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaaebaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaafeeffiedepepfceeaafeeffiedepepfc
                eeaaklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefciiadaaaa
                eaaaaaaaocaaaaaafjaaaaaeaciacaaaaaaaaaaaalaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaa
                gcbaaaadhcbabaaaabaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacafaaaaaa
                efaaaaajpcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaa
                aaaaaaaadiaaaaaipcaabaaaaaaaaaaaegaobaaaaaaaaaaaegiocaaaaaaaaaaa
                abaaaaaabaaaaaahicaabaaaabaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaa
                eeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaahhcaabaaaabaaaaaa
                egbcbaaaabaaaaaapgapbaaaabaaaaaadgaaaaaiicaabaaaabaaaaaaaceaaaaa
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpbbaaaaaibcaabaaaacaaaaaaegiocaaa
                aaaaaaaaaeaaaaaaegaobaaaabaaaaaabbaaaaaiccaabaaaacaaaaaaegiocaaa
                aaaaaaaaafaaaaaaegaobaaaabaaaaaabbaaaaaiecaabaaaacaaaaaaegiocaaa
                aaaaaaaaagaaaaaaegaobaaaabaaaaaadiaaaaahpcaabaaaadaaaaaaegakbaaa
                abaaaaaajgacbaaaabaaaaaabbaaaaaibcaabaaaaeaaaaaaegiocaaaaaaaaaaa
                ahaaaaaaegaobaaaadaaaaaabbaaaaaiccaabaaaaeaaaaaaegiocaaaaaaaaaaa
                aiaaaaaaegaobaaaadaaaaaabbaaaaaiecaabaaaaeaaaaaaegiocaaaaaaaaaaa
                ajaaaaaaegaobaaaadaaaaaaaaaaaaahhcaabaaaacaaaaaaegacbaaaacaaaaaa
                egacbaaaaeaaaaaadiaaaaahbcaabaaaaeaaaaaaagaabaaaabaaaaaaagaabaaa
                abaaaaaadcaaaaakbcaabaaaaeaaaaaafgafbaaaabaaaaaafgafbaiaebaaaaaa
                abaaaaaaagaabaaaaeaaaaaadcaaaaakhcaabaaaacaaaaaaegiccaaaaaaaaaaa
                akaaaaaaagaabaaaaeaaaaaaegacbaaaacaaaaaabaaaaaajicaabaaaadaaaaaa
                egiccaaaaaaaaaaaadaaaaaaegiccaaaaaaaaaaaadaaaaaaeeaaaaaficaabaaa
                adaaaaaapgapbaaaadaaaaaadiaaaaaihcaabaaaadaaaaaaegiccaaaaaaaaaaa
                adaaaaaapgapbaaaadaaaaaabaaaaaahbcaabaaaadaaaaaaegacbaaaabaaaaaa
                egacbaaaadaaaaaadeaaaaakbcaabaaaadaaaaaaagaabaaaadaaaaaaaceaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaahbcaabaaaadaaaaaaagaabaaa
                adaaaaaaagaabaaaadaaaaaadcaaaaakhcaabaaaacaaaaaaegiccaaaaaaaaaaa
                acaaaaaaagaabaaaadaaaaaaegacbaaaacaaaaaadiaaaaahhccabaaaaaaaaaaa
                egacbaaaaaaaaaaaegacbaaaacaaaaaadgaaaaaficcabaaaaaaaaaaapgapbaaa
                aaaaaaaadoaaaaabebgpgodjcmacaaaacmacaaaaaaacpppppiabaaaadeaaaaaa
                abaaciaaaaaadeaaaaaadeaaabaaceaaaaaadeaaaaaaaaaaaaaaaaaaakaaaaaa
                aaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                fbaaaaafalaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabpaaaaacaaaaaaja
                aaaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaahlaecaaaaad
                aaaaapiaaaaaaelaaaaioekaafaaaaadaaaaapiaaaaaoeiaabaaoekaaiaaaaad
                abaaaiiaabaacelaabaacelaahaaaaacabaaaiiaabaappiaafaaaaadabaaahia
                abaacelaabaappiaabaaaaacabaaaiiaakaaoekaajaaaaadacaaabiaaeaaoeka
                abaaoeiaajaaaaadacaaaciaafaaoekaabaaoeiaajaaaaadacaaaeiaagaaoeka
                abaaoeiaafaaaaadadaaapiaabaakeiaabaacjiaajaaaaadaeaaabiaahaaoeka
                adaaoeiaajaaaaadaeaaaciaaiaaoekaadaaoeiaajaaaaadaeaaaeiaajaaoeka
                adaaoeiaacaaaaadacaaahiaacaaceiaaeaaceiaafaaaaadaeaaabiaabaaaaia
                abaaaaiaaeaaaaaeaeaaabiaabaaffiaabaaffibaeaaaaiaaeaaaaaeacaaahia
                akaacekaaeaaaaiaacaaceiaaiaaaaadadaaaiiaadaacekaadaacekaahaaaaac
                adaaaiiaadaappiaafaaaaadadaaahiaadaacekaadaappiaaiaaaaadadaaabia
                abaaceiaadaaceiaalaaaaadadaaabiaadaaaaiaalaaoekaacaaaaadadaaabia
                adaaaaiaadaaaaiaaeaaaaaeacaaahiaacaacekaadaaaaiaacaaceiaafaaaaad
                aaaiahiaaaaaceiaacaaceiaabaaaaacaaaiaiiaaaaappiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                ConstBuffer "$Globals" 192
                Vector 16 [_Color]
                Vector 32 [_LightColor0]
                Vector 48 [_WorldSpaceLightPos0]
                Vector 64 [zelta_SHAr]
                Vector 80 [zelta_SHAg]
                Vector 96 [zelta_SHAb]
                Vector 112 [zelta_SHBr]
                Vector 128 [zelta_SHBg]
                Vector 144 [zelta_SHBb]
                Vector 160 [zelta_SHC]
                Vector 176 [_ProjectionParams]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_ShadowMapTexture] 2D 1
                "ps_4_0
                eefiecedjmahghlbabedflkfppninllicgeigagdabaaaaaaceaiaaaaaeaaaaaa
                daaaaaaakeaaaaaaniaaaaaafmafaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaafjaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagcaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaapapaaaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedepep
                fceeaaklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefchmaeaaaa
                eaaaaaaabpabaaaafjaaaaaeaciacaaaaaaaaaaaamaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaad
                hcbabaaaabaaaaaagcbaaaadpcbabaaaacaaaaaagfaaaaadpccabaaaaaaaaaaa
                giaaaaacafaaaaaaefaaaaajpcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaa
                aaaaaaaaaagabaaaaaaaaaaadiaaaaaipcaabaaaaaaaaaaaegaobaaaaaaaaaaa
                egiocaaaaaaaaaaaabaaaaaabaaaaaahicaabaaaabaaaaaaegbcbaaaabaaaaaa
                egbcbaaaabaaaaaaeeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaah
                hcaabaaaabaaaaaaegbcbaaaabaaaaaapgapbaaaabaaaaaadgaaaaaiicaabaaa
                abaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpbbaaaaaibcaabaaa
                acaaaaaaegiocaaaaaaaaaaaaeaaaaaaegaobaaaabaaaaaabbaaaaaiccaabaaa
                acaaaaaaegiocaaaaaaaaaaaafaaaaaaegaobaaaabaaaaaabbaaaaaiecaabaaa
                acaaaaaaegiocaaaaaaaaaaaagaaaaaaegaobaaaabaaaaaadiaaaaahpcaabaaa
                adaaaaaaegakbaaaabaaaaaajgacbaaaabaaaaaabbaaaaaibcaabaaaaeaaaaaa
                egiocaaaaaaaaaaaahaaaaaaegaobaaaadaaaaaabbaaaaaiccaabaaaaeaaaaaa
                egiocaaaaaaaaaaaaiaaaaaaegaobaaaadaaaaaabbaaaaaiecaabaaaaeaaaaaa
                egiocaaaaaaaaaaaajaaaaaaegaobaaaadaaaaaaaaaaaaahhcaabaaaacaaaaaa
                egacbaaaacaaaaaaegacbaaaaeaaaaaadiaaaaahbcaabaaaaeaaaaaaagaabaaa
                abaaaaaaagaabaaaabaaaaaadcaaaaakbcaabaaaaeaaaaaafgafbaaaabaaaaaa
                fgafbaiaebaaaaaaabaaaaaaagaabaaaaeaaaaaadcaaaaakhcaabaaaacaaaaaa
                egiccaaaaaaaaaaaakaaaaaaagaabaaaaeaaaaaaegacbaaaacaaaaaabaaaaaaj
                icaabaaaadaaaaaaegiccaaaaaaaaaaaadaaaaaaegiccaaaaaaaaaaaadaaaaaa
                eeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaaihcaabaaaadaaaaaa
                egiccaaaaaaaaaaaadaaaaaapgapbaaaadaaaaaabaaaaaahbcaabaaaadaaaaaa
                egacbaaaabaaaaaaegacbaaaadaaaaaadeaaaaakbcaabaaaadaaaaaaagaabaaa
                adaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaibaaaaafbcaabaaa
                aeaaaaaapgbpbaaaacaaaaaadiaaaaahdcaabaaaaeaaaaaaegbabaaaacaaaaaa
                agaabaaaaeaaaaaadiaaaaaiccaabaaaaeaaaaaafgafbaaaaeaaaaaaagiacaaa
                aaaaaaaaalaaaaaadcaaaaapdcaabaaaaeaaaaaaegaabaaaaeaaaaaaaceaaaaa
                aaaaaadpaaaaaadpaaaaaadpaaaaaadpaceaaaaaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpefaaaaajpcaabaaaaeaaaaaaegaabaaaaeaaaaaaeghobaaaabaaaaaa
                aagabaaaabaaaaaadiaaaaahbcaabaaaadaaaaaaagaabaaaadaaaaaaagaabaaa
                aeaaaaaaaaaaaaahbcaabaaaadaaaaaaagaabaaaadaaaaaaagaabaaaadaaaaaa
                dcaaaaakhcaabaaaacaaaaaaegiccaaaaaaaaaaaacaaaaaaagaabaaaadaaaaaa
                egacbaaaacaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaaaaaaaaaaegacbaaa
                acaaaaaadgaaaaaficcabaaaaaaaaaaapgapbaaaaaaaaaaadoaaaaabebgpgodj
                maacaaaamaacaaaaaaacppppiiacaaaadiaaaaaaabaacmaaaaaadiaaaaaadiaa
                acaaceaaaaaadiaaaaaaaaaaabaaabaaaaaaaaaaakaaaaaaaaaaaaaaabacpppp
                fbaaaaafakaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadpfbaaaaafalaaapka
                aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaafamaaapkaaaaaaadpaaaaaadp
                aaaaaadpaaaaaadpbpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaajaabaiapka
                bpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaahlabpaaaaacaaaaaaia
                acaaaplaecaaaaadaaaaapiaaaaaaelaaaaioekaafaaaaadaaaaapiaaaaaoeia
                abaaoekaaiaaaaadabaaaiiaabaacelaabaacelaahaaaaacabaaaiiaabaappia
                afaaaaadabaaahiaabaacelaabaappiaabaaaaacabaaaiiaakaaoekaajaaaaad
                acaaabiaaeaaoekaabaaoeiaajaaaaadacaaaciaafaaoekaabaaoeiaajaaaaad
                acaaaeiaagaaoekaabaaoeiaafaaaaadadaaapiaabaakeiaabaacjiaajaaaaad
                aeaaabiaahaaoekaadaaoeiaajaaaaadaeaaaciaaiaaoekaadaaoeiaajaaaaad
                aeaaaeiaajaaoekaadaaoeiaacaaaaadacaaahiaacaaceiaaeaaceiaafaaaaad
                aeaaabiaabaaaaiaabaaaaiaaeaaaaaeaeaaabiaabaaffiaabaaffibaeaaaaia
                aeaaaaaeacaaahiaakaacekaaeaaaaiaacaaceiaaiaaaaadadaaaiiaadaaceka
                adaacekaahaaaaacadaaaiiaadaappiaafaaaaadadaaahiaadaacekaadaappia
                aiaaaaadadaaabiaabaaceiaadaaceiaalaaaaadadaaabiaadaaaaiaalaaoeka
                agaaaaacaeaaabiaacaapplaafaaaaadaeaaadiaacaaaelaaeaaaaiaafaaaaad
                aeaaaciaaeaaffiaalaaaakaaeaaaaaeaeaaadiaaeaaaeiaamaaoekaamaaoeka
                ecaaaaadaeaaapiaaeaaaeiaabaioekaafaaaaadadaaabiaadaaaaiaaeaaaaia
                acaaaaadadaaabiaadaaaaiaadaaaaiaaeaaaaaeacaaahiaacaacekaadaaaaia
                acaaceiaafaaaaadaaaiahiaaaaaceiaacaaceiaabaaaaacaaaiaiiaaaaappia
                ppppaaaa"
            }
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                Vector 2 [_WorldSpaceLightPos0]
                Vector 3 [zelta_SHAr]
                Vector 4 [zelta_SHAg]
                Vector 5 [zelta_SHAb]
                Vector 6 [zelta_SHBr]
                Vector 7 [zelta_SHBg]
                Vector 8 [zelta_SHBb]
                Vector 9 [zelta_SHC]
                SetTexture 0 [_MainTex] 2D
                "ps_3_0
def c10, 0, 2, 1, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_2d s0
texld r0, v0, s0
mul r0, r0, c0
nrm r1.xyz, v1
mov r1.w, c10.z
dp4 r2.x, c3, r1
dp4 r2.y, c4, r1
dp4 r2.z, c5, r1
mul r3, r1.xyzz, r1.yzzx
dp4 r4.x, c6, r3
dp4 r4.y, c7, r3
dp4 r4.z, c8, r3
add r2.xyz, r2, r4
mul r5.x, r1.x, r1.x
mad r5.x, r1.y, -r1.y, r5.x
mad r2.xyz, c9, r5.x, r2
mov r6.xyz, c2
nrm r7.xyz, r6
dp3 r5.y, r1, r7
max r5.y, r5.y, c10.x
mul r5.y, r5.y, c10.y
mad r2.xyz, c1, r5.y, r2
mul r0.xyz, r0, r2
mov oC0, r0
"
            }
            // The collected shadow is read at the pixel's screen position. Render textures are drawn with the
            // projection inverted on this device, so their rows run as OpenGL's: while one is the target the
            // position's y comes upside down, and _ProjectionParams.x (-1 then, else 1) turns it back. Pixel
            // centres lie on whole coordinates here, so the lookup moves half a texel in: (position +
            // _ScreenParams.zw) / 2, zw being 1 plus one texel of the screen-sized texture.
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                Vector 2 [_WorldSpaceLightPos0]
                Vector 3 [zelta_SHAr]
                Vector 4 [zelta_SHAg]
                Vector 5 [zelta_SHAb]
                Vector 6 [zelta_SHBr]
                Vector 7 [zelta_SHBg]
                Vector 8 [zelta_SHBb]
                Vector 9 [zelta_SHC]
                Vector 12 [_ScreenParams]
                Vector 13 [_ProjectionParams]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_ShadowMapTexture] 2D
                "ps_3_0
def c10, 0, 2, 1, 0
def c11, 0.5, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2
dcl_2d s0
dcl_2d s1
texld r0, v0, s0
mul r0, r0, c0
nrm r1.xyz, v1
mov r1.w, c10.z
dp4 r2.x, c3, r1
dp4 r2.y, c4, r1
dp4 r2.z, c5, r1
mul r3, r1.xyzz, r1.yzzx
dp4 r4.x, c6, r3
dp4 r4.y, c7, r3
dp4 r4.z, c8, r3
add r2.xyz, r2, r4
mul r5.x, r1.x, r1.x
mad r5.x, r1.y, -r1.y, r5.x
mad r2.xyz, c9, r5.x, r2
mov r6.xyz, c2
nrm r7.xyz, r6
dp3 r5.y, r1, r7
max r5.y, r5.y, c10.x
mul r5.y, r5.y, c10.y
rcp r8.x, v2.w
mul r8.xy, v2, r8.x
mul r8.y, r8.y, c13.x
add r8.xy, r8, c12.zwzw
mul r8.xy, r8, c11.x
texld r8, r8, s1
mul r5.y, r5.y, r8.x
mad r2.xyz, c1, r5.y, r2
mul r0.xyz, r0, r2
mov oC0, r0
"
            }
        }
    }

    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardAdd" }
        ZWrite Off Blend One One Fog { Color (0, 0, 0, 0) }
        Program "vp" {
            SubProgram "d3d11 " {
                Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefieceddljndcagmncnndlfhkfiembgnacemhblabaaaaaapaagaaaaaeaaaaaa
                daaaaaaakeaaaaaafmabaaaapeaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheolaaaaaaaafaaaaaaaiaaaaaaiaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaijaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaajlaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaakeaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaeaaaaaaapaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeef
                fiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefc
                jaadaaaaeaaaabaaoeaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaaadaaaaaa
                ghaaaaaepccabaaaaeaaaaaaabaaaaaagiaaaaacaeaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                acaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaabaaaaaai
                bcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaai
                ccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaai
                ecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaah
                icaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaa
                abaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaabaaaaaaegacbaaaabaaaaaa
                pgapbaaaabaaaaaadiaaaaaipcaabaaaacaaaaaaegiocaaaabaaaaaaanaaaaaa
                fgbfbaaaaaaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaamaaaaaa
                agbabaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaa
                abaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaamhccabaaaacaaaaaaegacbaiaebaaaaaaacaaaaaapgipcaaaaaaaaaaa
                abaaaaaaegiccaaaaaaaaaaaabaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaa
                aaaaaaaaahaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaagaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaa
                adaaaaaaegiocaaaaaaaaaaaaiaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaajaaaaaapgapbaaaacaaaaaa
                egaobaaaadaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaaadaaaaaadgaaaaaf
                pccabaaaaeaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjpeabaaaapeabaaaa
                aaacpoppmaabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapja
                bpaaaaacafaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabia
                abaacejabaaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeia
                abaacejabcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiia
                abaappiaafaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoeka
                aaaaffjaaeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapia
                aoaaoekaaaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeia
                aeaaaaaeacaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoeka
                acaaffiaaeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapia
                aiaaoekaacaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeia
                abaaaaacadaaapoaadaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefieceddljndcagmncnndlfhkfiembgnacemhblabaaaaaapaagaaaaaeaaaaaa
                daaaaaaakeaaaaaafmabaaaapeaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheolaaaaaaaafaaaaaaaiaaaaaaiaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaijaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaajlaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaakeaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaeaaaaaaapaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeef
                fiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefc
                jaadaaaaeaaaabaaoeaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaaadaaaaaa
                ghaaaaaepccabaaaaeaaaaaaabaaaaaagiaaaaacaeaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                acaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaabaaaaaai
                bcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaai
                ccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaai
                ecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaah
                icaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaa
                abaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaabaaaaaaegacbaaaabaaaaaa
                pgapbaaaabaaaaaadiaaaaaipcaabaaaacaaaaaaegiocaaaabaaaaaaanaaaaaa
                fgbfbaaaaaaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaamaaaaaa
                agbabaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaa
                abaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaamhccabaaaacaaaaaaegacbaiaebaaaaaaacaaaaaapgipcaaaaaaaaaaa
                abaaaaaaegiccaaaaaaaaaaaabaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaa
                aaaaaaaaahaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaagaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaa
                adaaaaaaegiocaaaaaaaaaaaaiaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaajaaaaaapgapbaaaacaaaaaa
                egaobaaaadaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaaadaaaaaadgaaaaaf
                pccabaaaaeaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjpeabaaaapeabaaaa
                aaacpoppmaabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapja
                bpaaaaacafaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabia
                abaacejabaaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeia
                abaacejabcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiia
                abaappiaafaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoeka
                aaaaffjaaeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapia
                aoaaoekaaaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeia
                aeaaaaaeacaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoeka
                acaaffiaaeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapia
                aiaaoekaacaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeia
                abaaaaacadaaapoaadaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SPOT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefieceddljndcagmncnndlfhkfiembgnacemhblabaaaaaapaagaaaaaeaaaaaa
                daaaaaaakeaaaaaafmabaaaapeaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheolaaaaaaaafaaaaaaaiaaaaaaiaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaijaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaajlaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaakeaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaeaaaaaaapaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeef
                fiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefc
                jaadaaaaeaaaabaaoeaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaaadaaaaaa
                ghaaaaaepccabaaaaeaaaaaaabaaaaaagiaaaaacaeaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                acaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaabaaaaaai
                bcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaai
                ccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaai
                ecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaah
                icaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaa
                abaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaabaaaaaaegacbaaaabaaaaaa
                pgapbaaaabaaaaaadiaaaaaipcaabaaaacaaaaaaegiocaaaabaaaaaaanaaaaaa
                fgbfbaaaaaaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaamaaaaaa
                agbabaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaa
                abaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaamhccabaaaacaaaaaaegacbaiaebaaaaaaacaaaaaapgipcaaaaaaaaaaa
                abaaaaaaegiccaaaaaaaaaaaabaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaa
                aaaaaaaaahaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaagaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaa
                adaaaaaaegiocaaaaaaaaaaaaiaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaajaaaaaapgapbaaaacaaaaaa
                egaobaaaadaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaaadaaaaaadgaaaaaf
                pccabaaaaeaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjpeabaaaapeabaaaa
                aaacpoppmaabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapja
                bpaaaaacafaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabia
                abaacejabaaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeia
                abaacejabcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiia
                abaappiaafaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoeka
                aaaaffjaaeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapia
                aoaaoekaaaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeia
                aeaaaaaeacaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoeka
                acaaffiaaeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapia
                aiaaoekaacaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeia
                abaaaaacadaaapoaadaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "POINT_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefieceddljndcagmncnndlfhkfiembgnacemhblabaaaaaapaagaaaaaeaaaaaa
                daaaaaaakeaaaaaafmabaaaapeaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheolaaaaaaaafaaaaaaaiaaaaaaiaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaijaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaajlaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaakeaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaeaaaaaaapaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeef
                fiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefc
                jaadaaaaeaaaabaaoeaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaaadaaaaaa
                ghaaaaaepccabaaaaeaaaaaaabaaaaaagiaaaaacaeaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                acaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaabaaaaaai
                bcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaai
                ccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaai
                ecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaah
                icaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaa
                abaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaabaaaaaaegacbaaaabaaaaaa
                pgapbaaaabaaaaaadiaaaaaipcaabaaaacaaaaaaegiocaaaabaaaaaaanaaaaaa
                fgbfbaaaaaaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaamaaaaaa
                agbabaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaa
                abaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaamhccabaaaacaaaaaaegacbaiaebaaaaaaacaaaaaapgipcaaaaaaaaaaa
                abaaaaaaegiccaaaaaaaaaaaabaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaa
                aaaaaaaaahaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaagaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaa
                adaaaaaaegiocaaaaaaaaaaaaiaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaajaaaaaapgapbaaaacaaaaaa
                egaobaaaadaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaaadaaaaaadgaaaaaf
                pccabaaaaeaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjpeabaaaapeabaaaa
                aaacpoppmaabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapja
                bpaaaaacafaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabia
                abaacejabaaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeia
                abaacejabcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiia
                abaappiaafaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoeka
                aaaaffjaaeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapia
                aoaaoekaaaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeia
                aeaaaaaeacaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoeka
                acaaffiaaeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapia
                aiaaoekaacaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeia
                abaaaaacadaaapoaadaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefieceddljndcagmncnndlfhkfiembgnacemhblabaaaaaapaagaaaaaeaaaaaa
                daaaaaaakeaaaaaafmabaaaapeaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheolaaaaaaaafaaaaaaaiaaaaaaiaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaijaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaajlaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaakeaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaeaaaaaaapaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeef
                fiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefc
                jaadaaaaeaaaabaaoeaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaaadaaaaaa
                ghaaaaaepccabaaaaeaaaaaaabaaaaaagiaaaaacaeaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                acaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaabaaaaaai
                bcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaai
                ccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaai
                ecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaah
                icaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaa
                abaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaabaaaaaaegacbaaaabaaaaaa
                pgapbaaaabaaaaaadiaaaaaipcaabaaaacaaaaaaegiocaaaabaaaaaaanaaaaaa
                fgbfbaaaaaaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaamaaaaaa
                agbabaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaa
                abaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaamhccabaaaacaaaaaaegacbaiaebaaaaaaacaaaaaapgipcaaaaaaaaaaa
                abaaaaaaegiccaaaaaaaaaaaabaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaa
                aaaaaaaaahaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaagaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaa
                adaaaaaaegiocaaaaaaaaaaaaiaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaajaaaaaapgapbaaaacaaaaaa
                egaobaaaadaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaaadaaaaaadgaaaaaf
                pccabaaaaeaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjpeabaaaapeabaaaa
                aaacpoppmaabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapja
                bpaaaaacafaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabia
                abaacejabaaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeia
                abaacejabcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiia
                abaappiaafaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoeka
                aaaaffjaaeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapia
                aoaaoekaaaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeia
                aeaaaaaeacaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoeka
                acaaffiaaeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapia
                aiaaoekaacaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeia
                abaaaaacadaaapoaadaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefieceddljndcagmncnndlfhkfiembgnacemhblabaaaaaapaagaaaaaeaaaaaa
                daaaaaaakeaaaaaafmabaaaapeaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheolaaaaaaaafaaaaaaaiaaaaaaiaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaijaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaajlaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaakeaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaeaaaaaaapaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeef
                fiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefc
                jaadaaaaeaaaabaaoeaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                hccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaaadaaaaaa
                ghaaaaaepccabaaaaeaaaaaaabaaaaaagiaaaaacaeaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                acaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaabaaaaaai
                bcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaai
                ccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaai
                ecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaah
                icaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaa
                abaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaabaaaaaaegacbaaaabaaaaaa
                pgapbaaaabaaaaaadiaaaaaipcaabaaaacaaaaaaegiocaaaabaaaaaaanaaaaaa
                fgbfbaaaaaaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaamaaaaaa
                agbabaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaa
                abaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaamhccabaaaacaaaaaaegacbaiaebaaaaaaacaaaaaapgipcaaaaaaaaaaa
                abaaaaaaegiccaaaaaaaaaaaabaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaa
                aaaaaaaaahaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaagaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaa
                adaaaaaaegiocaaaaaaaaaaaaiaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaajaaaaaapgapbaaaacaaaaaa
                egaobaaaadaaaaaadgaaaaafpccabaaaadaaaaaaegaobaaaadaaaaaadgaaaaaf
                pccabaaaaeaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjpeabaaaapeabaaaa
                aaacpoppmaabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapja
                bpaaaaacafaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabia
                abaacejabaaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeia
                abaacejabcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiia
                abaappiaafaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoeka
                aaaaffjaaeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapia
                aoaaoekaaaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeia
                aeaaaaaeacaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoeka
                acaaffiaaeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapia
                aiaaoekaacaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeia
                abaaaaacadaaapoaadaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 288
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                Matrix 160 [_World2Shadow] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedhdljmdgjicnlgkohnghejdplmmgheaababaaaaaaceaiaaaaaeaaaaaa
                daaaaaaakeaaaaaaiaabaaaanaafaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheoneaaaaaaagaaaaaaaiaaaaaajiaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaakbaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaakkaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaaldaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaalmaaaaaaaeaaaaaaaaaaaaaa
                adaaaaaaaeaaaaaaapaaaaaamfaaaaaaaaaaaaaaabaaaaaaadaaaaaaafaaaaaa
                apaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafe
                effiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklkl
                fdeieefceiaeaaaaeaaaabaabcabaaaafjaaaaaeaciacaaaaaaaaaaaaoaaaaaa
                fjaaaaaeaciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaad
                hcbabaaaabaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaa
                gfaaaaadhccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaa
                adaaaaaagfaaaaadpccabaaaaeaaaaaaghaaaaaepccabaaaafaaaaaaabaaaaaa
                giaaaaacaeaaaaaadiaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaa
                abaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaaaaaaaaa
                agbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaa
                abaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaaldccabaaaaaaaaaaaegbabaaaacaaaaaaegiacaaaaaaaaaaaaaaaaaaa
                ogikcaaaaaaaaaaaaaaaaaaabaaaaaaibcaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabaaaaaaabaaaaaaiccaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabbaaaaaabaaaaaaiecaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabcaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaaabaaaaaa
                egacbaaaabaaaaaaeeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaah
                hccabaaaabaaaaaaegacbaaaabaaaaaapgapbaaaabaaaaaadiaaaaaipcaabaaa
                acaaaaaaegiocaaaabaaaaaaanaaaaaafgbfbaaaaaaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaamaaaaaaagbabaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaaoaaaaaakgbkbaaaaaaaaaaa
                egaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaapaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaamhccabaaaacaaaaaaegacbaia
                ebaaaaaaacaaaaaapgipcaaaaaaaaaaaabaaaaaaegiccaaaaaaaaaaaabaaaaaa
                diaaaaaipcaabaaaadaaaaaaegiocaaaaaaaaaaaahaaaaaafgafbaaaacaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaagaaaaaaagaabaaaacaaaaaa
                egaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaaiaaaaaa
                kgakbaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaajaaaaaapgapbaaaacaaaaaaegaobaaaadaaaaaadgaaaaafpccabaaa
                adaaaaaaegaobaaaadaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaaaaaaaaaa
                alaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaa
                akaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaa
                egiocaaaaaaaaaaaamaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaadcaaaaak
                pcaabaaaadaaaaaaegiocaaaaaaaaaaaanaaaaaapgapbaaaacaaaaaaegaobaaa
                adaaaaaadgaaaaafpccabaaaaeaaaaaaegaobaaaadaaaaaadgaaaaafpccabaaa
                afaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjemacaaaaemacaaaaaaacpopp
                biacaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaa
                dpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaac
                afaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapiaaaaaffja
                abaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapia
                acaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeia
                aeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabiaabaaceja
                baaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeiaabaaceja
                bcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiiaabaappia
                afaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoekaaaaaffja
                aeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapiaaoaaoeka
                aaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeiaaeaaaaae
                acaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoekaacaaffia
                aeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapiaaiaaoeka
                acaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeiaabaaaaac
                adaaapoaadaaoeiaafaaaaadadaaapiaalaaoekaacaaffiaaeaaaaaeadaaapia
                akaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapiaamaaoekaacaakkiaadaaoeia
                aeaaaaaeadaaapiaanaaoekaacaappiaadaaoeiaabaaaaacaeaaapoaadaaoeia
                aeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaammaaaaaoeia
                ppppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 288
                Vector 0 [_MainTex_ST]
                Vector 16 [_WorldSpaceLightPos0]
                Matrix 96 [_LightMatrix0] 4
                Matrix 160 [_World2Shadow] 4
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedhdljmdgjicnlgkohnghejdplmmgheaababaaaaaaceaiaaaaaeaaaaaa
                daaaaaaakeaaaaaaiaabaaaanaafaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheoneaaaaaaagaaaaaaaiaaaaaajiaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaakbaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                ahaiaaaakkaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaahaiaaaaldaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaapaaaaaalmaaaaaaaeaaaaaaaaaaaaaa
                adaaaaaaaeaaaaaaapaaaaaamfaaaaaaaaaaaaaaabaaaaaaadaaaaaaafaaaaaa
                apaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafe
                effiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklkl
                fdeieefceiaeaaaaeaaaabaabcabaaaafjaaaaaeaciacaaaaaaaaaaaaoaaaaaa
                fjaaaaaeaciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaad
                hcbabaaaabaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaa
                gfaaaaadhccabaaaabaaaaaagfaaaaadhccabaaaacaaaaaagfaaaaadpccabaaa
                adaaaaaagfaaaaadpccabaaaaeaaaaaaghaaaaaepccabaaaafaaaaaaabaaaaaa
                giaaaaacaeaaaaaadiaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaa
                abaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaaaaaaaaa
                agbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaa
                abaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaaldccabaaaaaaaaaaaegbabaaaacaaaaaaegiacaaaaaaaaaaaaaaaaaaa
                ogikcaaaaaaaaaaaaaaaaaaabaaaaaaibcaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabaaaaaaabaaaaaaiccaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabbaaaaaabaaaaaaiecaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabcaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaaabaaaaaa
                egacbaaaabaaaaaaeeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaah
                hccabaaaabaaaaaaegacbaaaabaaaaaapgapbaaaabaaaaaadiaaaaaipcaabaaa
                acaaaaaaegiocaaaabaaaaaaanaaaaaafgbfbaaaaaaaaaaadcaaaaakpcaabaaa
                acaaaaaaegiocaaaabaaaaaaamaaaaaaagbabaaaaaaaaaaaegaobaaaacaaaaaa
                dcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaaoaaaaaakgbkbaaaaaaaaaaa
                egaobaaaacaaaaaadcaaaaakpcaabaaaacaaaaaaegiocaaaabaaaaaaapaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaacaaaaaadcaaaaamhccabaaaacaaaaaaegacbaia
                ebaaaaaaacaaaaaapgipcaaaaaaaaaaaabaaaaaaegiccaaaaaaaaaaaabaaaaaa
                diaaaaaipcaabaaaadaaaaaaegiocaaaaaaaaaaaahaaaaaafgafbaaaacaaaaaa
                dcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaagaaaaaaagaabaaaacaaaaaa
                egaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaaaiaaaaaa
                kgakbaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaa
                aaaaaaaaajaaaaaapgapbaaaacaaaaaaegaobaaaadaaaaaadgaaaaafpccabaaa
                adaaaaaaegaobaaaadaaaaaadiaaaaaipcaabaaaadaaaaaaegiocaaaaaaaaaaa
                alaaaaaafgafbaaaacaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaaaaaaaaaa
                akaaaaaaagaabaaaacaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaa
                egiocaaaaaaaaaaaamaaaaaakgakbaaaacaaaaaaegaobaaaadaaaaaadcaaaaak
                pcaabaaaadaaaaaaegiocaaaaaaaaaaaanaaaaaapgapbaaaacaaaaaaegaobaaa
                adaaaaaadgaaaaafpccabaaaaeaaaaaaegaobaaaadaaaaaadgaaaaafpccabaaa
                afaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjemacaaaaemacaaaaaaacpopp
                biacaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaa
                dpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaac
                afaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapiaaaaaffja
                abaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapia
                acaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeia
                aeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaiaaaaadabaaabiaabaaceja
                baaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeiaabaaceja
                bcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiiaabaappia
                afaaaaadabaaahoaabaaceiaabaappiaafaaaaadacaaapiaanaaoekaaaaaffja
                aeaaaaaeacaaapiaamaaoekaaaaaaajaacaaoeiaaeaaaaaeacaaapiaaoaaoeka
                aaaakkjaacaaoeiaaeaaaaaeacaaapiaapaaoekaaaaappjaacaaoeiaaeaaaaae
                acaaahoaacaaceibabaappkaabaacekaafaaaaadadaaapiaahaaoekaacaaffia
                aeaaaaaeadaaapiaagaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapiaaiaaoeka
                acaakkiaadaaoeiaaeaaaaaeadaaapiaajaaoekaacaappiaadaaoeiaabaaaaac
                adaaapoaadaaoeiaafaaaaadadaaapiaalaaoekaacaaffiaaeaaaaaeadaaapia
                akaaoekaacaaaaiaadaaoeiaaeaaaaaeadaaapiaamaaoekaacaakkiaadaaoeia
                aeaaaaaeadaaapiaanaaoekaacaappiaadaaoeiaabaaaaacaeaaapoaadaaoeia
                aeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaammaaaaaoeia
                ppppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "POINT" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The light's coordinate is the position over the range; its texture is the attenuation lookup.
    float attenuation = LightAttenuation(_LightTexture0, dot(xlv_LIGHTCOORD, xlv_LIGHTCOORD));
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform samplerCube _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _LightPositionRange;
uniform vec4 _LightShadowData;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The light's coordinate is the position over the range; its texture is the attenuation lookup.
    float attenuation = LightAttenuation(_LightTexture0, dot(xlv_LIGHTCOORD, xlv_LIGHTCOORD));
    // The nearest caster's distance towards this point, against the point's own; 3 % closer counts as
    // the same surface.
    float caster = dot(textureCube(_ShadowMapTexture, -xlv_LIGHTDIR),
                       vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    float own = length(xlv_LIGHTDIR) * _LightPositionRange.w;
    attenuation *= caster < own * 0.97 ? _LightShadowData.x : 1.0;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = _LightMatrix0 * world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The cookie over the cone's square at the light coordinate's projection (w grows with z, the
    // distance along the light), only ahead of the light; the range on the position over the range.
    vec4 coord = xlv_LIGHTCOORD;
    float cookie = coord.z > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w + 0.5).a : 0.0;
    float attenuation = cookie * LightAttenuation(_LightTextureB0, dot(coord.xyz, coord.xyz));
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT_COOKIE" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    float attenuation = textureCube(_LightTexture0, xlv_LIGHTCOORD).a *
                        LightAttenuation(_LightTextureB0, dot(xlv_LIGHTCOORD, xlv_LIGHTCOORD));
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    float attenuation = 1.0;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL_COOKIE" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec2 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec2 xlv_LIGHTCOORD;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The cookie tiles the plane across the light, one tile per cookie size.
    float attenuation = texture2D(_LightTexture0, xlv_LIGHTCOORD).a;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = _LightMatrix0 * world;
    xlv_WORLD = world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _LightShadowData;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The cookie over the cone's square at the light coordinate's projection (w grows with z, the
    // distance along the light), only ahead of the light; the range on the position over the range.
    vec4 coord = xlv_LIGHTCOORD;
    float cookie = coord.z > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w + 0.5).a : 0.0;
    float attenuation = cookie * LightAttenuation(_LightTextureB0, dot(coord.xyz, coord.xyz));
    // The light's depth map at this point's place in it: a nearer depth there is a caster's.
    vec4 shadowCoord = _World2Shadow * xlv_WORLD;
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    attenuation *= texture2D(_ShadowMapTexture, inMap.xy).r < inMap.z ? _LightShadowData.x : 1.0;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = _LightMatrix0 * world;
    xlv_WORLD = world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The cookie over the cone's square at the light coordinate's projection (w grows with z, the
    // distance along the light), only ahead of the light; the range on the position over the range.
    vec4 coord = xlv_LIGHTCOORD;
    float cookie = coord.z > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w + 0.5).a : 0.0;
    float attenuation = cookie * LightAttenuation(_LightTextureB0, dot(coord.xyz, coord.xyz));
    // The light's depth map at four places around this point's in it, half a texel off each way: the
    // share of them that holds a caster's nearer depth is in shadow.
    vec4 shadowCoord = _World2Shadow * xlv_WORLD;
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    vec4 casters = vec4(texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets0.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets1.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets2.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets3.xy).r);
    float shadowed = dot(vec4(lessThan(casters, vec4(inMap.z))), vec4(0.25));
    attenuation *= mix(1.0, _LightShadowData.x, shadowed);
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "d3d9 " {
                Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
"
            }
            SubProgram "d3d9 " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
"
            }
            SubProgram "d3d9 " {
                Keywords { "SPOT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
"
            }
            SubProgram "d3d9 " {
                Keywords { "POINT_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
"
            }
            SubProgram "d3d9 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                Matrix 18 [_World2Shadow]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dcl_texcoord4 o5
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
dp4 o5.x, r3, c18
dp4 o5.y, r3, c19
dp4 o5.z, r3, c20
dp4 o5.w, r3, c21
"
            }
            SubProgram "d3d9 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_World2Object]
                Vector 12 [_MainTex_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Matrix 14 [_LightMatrix0]
                Matrix 18 [_World2Shadow]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dcl_texcoord4 o5
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mad o1.xy, v2, c12, c12.zwzw
mul r1.xyz, c8, v1.x
mad r1.xyz, c9, v1.y, r1
mad r1.xyz, c10, v1.z, r1
nrm r2.xyz, r1
mov o2.xyz, r2
dp4 r3.x, v0, c4
dp4 r3.y, v0, c5
dp4 r3.z, v0, c6
dp4 r3.w, v0, c7
mad o3.xyz, -r3, c13.w, c13
dp4 o4.x, r3, c14
dp4 o4.y, r3, c15
dp4 o4.z, r3, c16
dp4 o4.w, r3, c17
dp4 o5.x, r3, c18
dp4 o5.y, r3, c19
dp4 o5.z, r3, c20
dp4 o5.w, r3, c21
"
            }
        }
        Program "fp" {
            SubProgram "d3d11 " {
                Keywords { "POINT" }
                ConstBuffer "$Globals" 160
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                "ps_4_0
                eefiecedapklamneclnaodadlfjmfpnklijgcolfabaaaaaapiagaaaaaeaaaaaa
                daaaaaaameaaaaaapiaaaaaajaaeaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaahbaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaaidaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                feeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedep
                epfceeaaepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcjaadaaaa
                eaaaaaaaoeaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaad
                hcbabaaaabaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaaadaaaaaa
                gfaaaaadpccabaaaaaaaaaaagiaaaaacagaaaaaaefaaaaajpcaabaaaaaaaaaaa
                egbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadiaaaaaihcaabaaa
                aaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaadgaaaaaibcaabaaa
                abaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpbaaaaaahbcaabaaa
                aeaaaaaaegbcbaaaadaaaaaaegbcbaaaadaaaaaadbaaaaakbcaabaaaafaaaaaa
                agaabaaaaeaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpabaaaaak
                bcaabaaaafaaaaaaagaabaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadp
                aaaaiadpdcaaaaapbcaabaaaaeaaaaaaagaabaaaaeaaaaaaaceaaaaaaamahpdp
                aamahpdpaamahpdpaamahpdpaceaaaaaaaaaaadkaaaaaadkaaaaaadkaaaaaadk
                dgaaaaaiccaabaaaaeaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadp
                efaaaaajpcaabaaaaeaaaaaaegaabaaaaeaaaaaaeghobaaaabaaaaaaaagabaaa
                abaaaaaadiaaaaahbcaabaaaaeaaaaaaagaabaaaaeaaaaaaagaabaaaafaaaaaa
                diaaaaahbcaabaaaabaaaaaaagaabaaaabaaaaaaagaabaaaaeaaaaaabaaaaaah
                icaabaaaacaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaaeeaaaaaficaabaaa
                acaaaaaapgapbaaaacaaaaaadiaaaaahhcaabaaaacaaaaaaegbcbaaaabaaaaaa
                pgapbaaaacaaaaaabaaaaaahicaabaaaadaaaaaaegbcbaaaacaaaaaaegbcbaaa
                acaaaaaaeeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaa
                adaaaaaaegbcbaaaacaaaaaapgapbaaaadaaaaaabaaaaaahccaabaaaabaaaaaa
                egacbaaaacaaaaaaegacbaaaadaaaaaadeaaaaakccaabaaaabaaaaaafgafbaaa
                abaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadiaaaaahccaabaaa
                abaaaaaafgafbaaaabaaaaaaagaabaaaabaaaaaaaaaaaaahccaabaaaabaaaaaa
                fgafbaaaabaaaaaafgafbaaaabaaaaaadiaaaaaihcaabaaaaaaaaaaaegacbaaa
                aaaaaaaaegiccaaaaaaaaaaaadaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaa
                aaaaaaaafgafbaaaabaaaaaadgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjgaacaaaagaacaaaaaaacpppp
                ciacaaaadiaaaaaaabaacmaaaaaadiaaaaaadiaaacaaceaaaaaadiaaaaaaaaaa
                abaaabaaaaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadp
                aaaaiadpaaaaiadpaaaaiadpfbaaaaafalaaapkaaamahpdpaamahpdpaamahpdp
                aamahpdpfbaaaaafamaaapkaaaaaaadkaaaaaadkaaaaaadkaaaaaadkfbaaaaaf
                anaaapkaaaaaaadpaaaaaadpaaaaaadpaaaaaadpfbaaaaafaoaaapkaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaabpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaaja
                abaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaahlabpaaaaac
                aaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaaplaecaaaaadaaaaapiaaaaaaela
                aaaioekaafaaaaadaaaaahiaaaaaceiaacaacekaabaaaaacabaaabiaakaaoeka
                aiaaaaadaeaaabiaadaacelaadaacelaamaaaaadafaaabiaaeaaaaiaakaaoeka
                aeaaaaaeaeaaabiaaeaaaaiaalaaoekaamaaoekaabaaaaacaeaaaciaanaaoeka
                ecaaaaadaeaaapiaaeaaaeiaabaioekaafaaaaadaeaaabiaaeaaaaiaafaaaaia
                afaaaaadabaaabiaabaaaaiaaeaaaaiaaiaaaaadacaaaiiaabaacelaabaacela
                ahaaaaacacaaaiiaacaappiaafaaaaadacaaahiaabaacelaacaappiaaiaaaaad
                adaaaiiaacaacelaacaacelaahaaaaacadaaaiiaadaappiaafaaaaadadaaahia
                acaacelaadaappiaaiaaaaadabaaaciaacaaceiaadaaceiaalaaaaadabaaacia
                abaaffiaaoaaoekaafaaaaadabaaaciaabaaffiaabaaaaiaacaaaaadabaaacia
                abaaffiaabaaffiaafaaaaadaaaaahiaaaaaceiaadaacekaafaaaaadaaaiahia
                aaaaceiaabaaffiaabaaaaacaaaiaiiaaoaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                ConstBuffer "$Globals" 160
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                Vector 64 [_LightPositionRange]
                Vector 80 [_LightShadowData]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                SetTexture 2 [_ShadowMapTexture] CUBE 2
                "ps_4_0
                eefieceddfingahbkodhdeomenomknelompbchgbabaaaaaanaajaaaaaeaaaaaa
                daaaaaaameaaaaaapiaaaaaafiagaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaahbaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaaidaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                feeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedep
                epfceeaaepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcfiafaaaa
                eaaaaaaafgabaaaafjaaaaaeaciacaaaaaaaaaaaagaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaafkaaaaadaagabaaaacaaaaaafidaaaae
                aahabaaaacaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaadhcbabaaa
                abaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaaadaaaaaagfaaaaad
                pccabaaaaaaaaaaagiaaaaacagaaaaaaefaaaaajpcaabaaaaaaaaaaaegbabaaa
                aaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadiaaaaaihcaabaaaaaaaaaaa
                egacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaadgaaaaaibcaabaaaabaaaaaa
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpbaaaaaahbcaabaaaaeaaaaaa
                egbcbaaaadaaaaaaegbcbaaaadaaaaaadbaaaaakbcaabaaaafaaaaaaagaabaaa
                aeaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpabaaaaakbcaabaaa
                afaaaaaaagaabaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                dcaaaaapbcaabaaaaeaaaaaaagaabaaaaeaaaaaaaceaaaaaaamahpdpaamahpdp
                aamahpdpaamahpdpaceaaaaaaaaaaadkaaaaaadkaaaaaadkaaaaaadkdgaaaaai
                ccaabaaaaeaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpefaaaaaj
                pcaabaaaaeaaaaaaegaabaaaaeaaaaaaeghobaaaabaaaaaaaagabaaaabaaaaaa
                diaaaaahbcaabaaaaeaaaaaaagaabaaaaeaaaaaaagaabaaaafaaaaaadiaaaaah
                bcaabaaaabaaaaaaagaabaaaabaaaaaaagaabaaaaeaaaaaabaaaaaahicaabaaa
                acaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaaeeaaaaaficaabaaaacaaaaaa
                pgapbaaaacaaaaaadiaaaaahhcaabaaaacaaaaaaegbcbaaaabaaaaaapgapbaaa
                acaaaaaabaaaaaahicaabaaaadaaaaaaegbcbaaaacaaaaaaegbcbaaaacaaaaaa
                eeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaaadaaaaaa
                egbcbaaaacaaaaaapgapbaaaadaaaaaabaaaaaahccaabaaaabaaaaaaegacbaaa
                acaaaaaaegacbaaaadaaaaaadeaaaaakccaabaaaabaaaaaafgafbaaaabaaaaaa
                aceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadiaaaaahccaabaaaabaaaaaa
                fgafbaaaabaaaaaaagaabaaaabaaaaaadgaaaaaghcaabaaaaeaaaaaaegbcbaia
                ebaaaaaaacaaaaaaefaaaaajpcaabaaaaeaaaaaaegacbaaaaeaaaaaaeghobaaa
                acaaaaaaaagabaaaacaaaaaabbaaaaakbcaabaaaaeaaaaaaegaobaaaaeaaaaaa
                aceaaaaaaaaaiadpibiaiadlicabibdhafidibddbaaaaaahbcaabaaaafaaaaaa
                egbcbaaaacaaaaaaegbcbaaaacaaaaaaeeaaaaafbcaabaaaafaaaaaaagaabaaa
                afaaaaaaibaaaaafbcaabaaaafaaaaaaagaabaaaafaaaaaadiaaaaaibcaabaaa
                afaaaaaaagaabaaaafaaaaaapgipcaaaaaaaaaaaaeaaaaaadiaaaaakbcaabaaa
                afaaaaaaagaabaaaafaaaaaaaceaaaaaomfbhidpomfbhidpomfbhidpomfbhidp
                dbaaaaahbcaabaaaafaaaaaaagaabaaaaeaaaaaaagaabaaaafaaaaaaabaaaaak
                bcaabaaaafaaaaaaagaabaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadp
                aaaaiadpaaaaaaalccaabaaaafaaaaaaagiacaaaaaaaaaaaafaaaaaaaceaaaaa
                aaaaialpaaaaialpaaaaialpaaaaialpdcaaaaambcaabaaaafaaaaaaagaabaaa
                afaaaaaafgafbaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                diaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaaagaabaaaafaaaaaaaaaaaaah
                ccaabaaaabaaaaaafgafbaaaabaaaaaafgafbaaaabaaaaaadiaaaaaihcaabaaa
                aaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaadaaaaaadiaaaaahhccabaaa
                aaaaaaaaegacbaaaaaaaaaaafgafbaaaabaaaaaadgaaaaaiiccabaaaaaaaaaaa
                aceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjhaadaaaa
                haadaaaaaaacppppdeadaaaadmaaaaaaabaadaaaaaaadmaaaaaadmaaadaaceaa
                aaaadmaaaaaaaaaaabaaabaaacaaacaaaaaaaaaaakaaaaaaaaaaaaaaabacpppp
                fbaaaaafakaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadpfbaaaaafalaaapka
                aamahpdpaamahpdpaamahpdpaamahpdpfbaaaaafamaaapkaaaaaaadkaaaaaadk
                aaaaaadkaaaaaadkfbaaaaafanaaapkaaaaaaadpaaaaaadpaaaaaadpaaaaaadp
                fbaaaaafaoaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaafapaaapka
                aaaaiadpibiaiadlicabibdhafidibddfbaaaaafbaaaapkaomfbhidpomfbhidp
                omfbhidpomfbhidpfbaaaaafbbaaapkaaaaaialpaaaaialpaaaaialpaaaaialp
                bpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaajaabaiapkabpaaaaacaaaaaaji
                acaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaahlabpaaaaac
                aaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaaplaecaaaaadaaaaapiaaaaaaela
                aaaioekaafaaaaadaaaaahiaaaaaceiaacaacekaabaaaaacabaaabiaakaaoeka
                aiaaaaadaeaaabiaadaacelaadaacelaamaaaaadafaaabiaaeaaaaiaakaaoeka
                aeaaaaaeaeaaabiaaeaaaaiaalaaoekaamaaoekaabaaaaacaeaaaciaanaaoeka
                ecaaaaadaeaaapiaaeaaaeiaabaioekaafaaaaadaeaaabiaaeaaaaiaafaaaaia
                afaaaaadabaaabiaabaaaaiaaeaaaaiaaiaaaaadacaaaiiaabaacelaabaacela
                ahaaaaacacaaaiiaacaappiaafaaaaadacaaahiaabaacelaacaappiaaiaaaaad
                adaaaiiaacaacelaacaacelaahaaaaacadaaaiiaadaappiaafaaaaadadaaahia
                acaacelaadaappiaaiaaaaadabaaaciaacaaceiaadaaceiaalaaaaadabaaacia
                abaaffiaaoaaoekaafaaaaadabaaaciaabaaffiaabaaaaiaabaaaaacaeaaahia
                acaacelbecaaaaadaeaaapiaaeaaceiaacaioekaajaaaaadaeaaabiaaeaaoeia
                apaaoekaaiaaaaadafaaabiaacaacelaacaacelaahaaaaacafaaabiaafaaaaia
                agaaaaacafaaabiaafaaaaiaafaaaaadafaaabiaafaaaaiaaeaappkaafaaaaad
                afaaabiaafaaaaiabaaaoekaamaaaaadafaaabiaaeaaaaiaafaaaaiaacaaaaad
                afaaaciaafaaaakabbaaoekaaeaaaaaeafaaabiaafaaaaiaafaaffiaakaaoeka
                afaaaaadabaaaciaabaaffiaafaaaaiaacaaaaadabaaaciaabaaffiaabaaffia
                afaaaaadaaaaahiaaaaaceiaadaacekaafaaaaadaaaiahiaaaaaceiaabaaffia
                abaaaaacaaaiaiiaaoaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SPOT" }
                ConstBuffer "$Globals" 160
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                "ps_4_0
                eefiecedncchibhecpfaaiofbdifapkgnnbilbnfabaaaaaaeiaiaaaaaeaaaaaa
                daaaaaaameaaaaaapiaaaaaaiaafaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaahbaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaaidaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                feeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedep
                epfceeaaepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefciaaeaaaa
                eaaaaaaacaabaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaafkaaaaadaagabaaaacaaaaaafibiaaae
                aahabaaaacaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaadhcbabaaa
                abaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaaadaaaaaagfaaaaad
                pccabaaaaaaaaaaagiaaaaacagaaaaaaefaaaaajpcaabaaaaaaaaaaaegbabaaa
                aaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadiaaaaaihcaabaaaaaaaaaaa
                egacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaadgaaaaaibcaabaaaabaaaaaa
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpibaaaaafbcaabaaaaeaaaaaa
                pgbpbaaaadaaaaaadcaaaaamdcaabaaaaeaaaaaaegbabaaaadaaaaaaagaabaaa
                aeaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpefaaaaajpcaabaaa
                aeaaaaaaegaabaaaaeaaaaaaeghobaaaabaaaaaaaagabaaaabaaaaaadbaaaaak
                bcaabaaaafaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaakgbkbaaa
                adaaaaaaabaaaaakbcaabaaaafaaaaaaagaabaaaafaaaaaaaceaaaaaaaaaiadp
                aaaaiadpaaaaiadpaaaaiadpdiaaaaahbcaabaaaabaaaaaapgapbaaaaeaaaaaa
                agaabaaaafaaaaaabaaaaaahbcaabaaaaeaaaaaaegbcbaaaadaaaaaaegbcbaaa
                adaaaaaadbaaaaakbcaabaaaafaaaaaaagaabaaaaeaaaaaaaceaaaaaaaaaiadp
                aaaaiadpaaaaiadpaaaaiadpabaaaaakbcaabaaaafaaaaaaagaabaaaafaaaaaa
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdcaaaaapbcaabaaaaeaaaaaa
                agaabaaaaeaaaaaaaceaaaaaaamahpdpaamahpdpaamahpdpaamahpdpaceaaaaa
                aaaaaadkaaaaaadkaaaaaadkaaaaaadkdgaaaaaiccaabaaaaeaaaaaaaceaaaaa
                aaaaaadpaaaaaadpaaaaaadpaaaaaadpefaaaaajpcaabaaaaeaaaaaaegaabaaa
                aeaaaaaaeghobaaaacaaaaaaaagabaaaacaaaaaadiaaaaahbcaabaaaaeaaaaaa
                agaabaaaaeaaaaaaagaabaaaafaaaaaadiaaaaahbcaabaaaabaaaaaaagaabaaa
                abaaaaaaagaabaaaaeaaaaaabaaaaaahicaabaaaacaaaaaaegbcbaaaabaaaaaa
                egbcbaaaabaaaaaaeeaaaaaficaabaaaacaaaaaapgapbaaaacaaaaaadiaaaaah
                hcaabaaaacaaaaaaegbcbaaaabaaaaaapgapbaaaacaaaaaabaaaaaahicaabaaa
                adaaaaaaegbcbaaaacaaaaaaegbcbaaaacaaaaaaeeaaaaaficaabaaaadaaaaaa
                pgapbaaaadaaaaaadiaaaaahhcaabaaaadaaaaaaegbcbaaaacaaaaaapgapbaaa
                adaaaaaabaaaaaahccaabaaaabaaaaaaegacbaaaacaaaaaaegacbaaaadaaaaaa
                deaaaaakccaabaaaabaaaaaafgafbaaaabaaaaaaaceaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaadiaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaaagaabaaa
                abaaaaaaaaaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaafgafbaaaabaaaaaa
                diaaaaaihcaabaaaaaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaadaaaaaa
                diaaaaahhccabaaaaaaaaaaaegacbaaaaaaaaaaafgafbaaaabaaaaaadgaaaaai
                iccabaaaaaaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadoaaaaab
                ebgpgodjmaacaaaamaacaaaaaaacppppieacaaaadmaaaaaaabaadaaaaaaadmaa
                aaaadmaaadaaceaaaaaadmaaaaaaaaaaabaaabaaacaaacaaaaaaaaaaakaaaaaa
                aaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                fbaaaaafalaaapkaaaaaaadpaaaaaadpaaaaaadpaaaaaadpfbaaaaafamaaapka
                aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaafanaaapkaaamahpdpaamahpdp
                aamahpdpaamahpdpfbaaaaafaoaaapkaaaaaaadkaaaaaadkaaaaaadkaaaaaadk
                bpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaajaabaiapkabpaaaaacaaaaaaja
                acaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaahlabpaaaaac
                aaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaaplaecaaaaadaaaaapiaaaaaaela
                aaaioekaafaaaaadaaaaahiaaaaaceiaacaacekaabaaaaacabaaabiaakaaoeka
                agaaaaacaeaaabiaadaapplaaeaaaaaeaeaaadiaadaaaelaaeaaaaiaalaaoeka
                ecaaaaadaeaaapiaaeaaaeiaabaioekaamaaaaadafaaabiaamaaoekaadaakkla
                afaaaaadabaaabiaaeaappiaafaaaaiaaiaaaaadaeaaabiaadaacelaadaacela
                amaaaaadafaaabiaaeaaaaiaakaaoekaaeaaaaaeaeaaabiaaeaaaaiaanaaoeka
                aoaaoekaabaaaaacaeaaaciaalaaoekaecaaaaadaeaaapiaaeaaaeiaacaioeka
                afaaaaadaeaaabiaaeaaaaiaafaaaaiaafaaaaadabaaabiaabaaaaiaaeaaaaia
                aiaaaaadacaaaiiaabaacelaabaacelaahaaaaacacaaaiiaacaappiaafaaaaad
                acaaahiaabaacelaacaappiaaiaaaaadadaaaiiaacaacelaacaacelaahaaaaac
                adaaaiiaadaappiaafaaaaadadaaahiaacaacelaadaappiaaiaaaaadabaaacia
                acaaceiaadaaceiaalaaaaadabaaaciaabaaffiaamaaoekaafaaaaadabaaacia
                abaaffiaabaaaaiaacaaaaadabaaaciaabaaffiaabaaffiaafaaaaadaaaaahia
                aaaaceiaadaacekaafaaaaadaaaiahiaaaaaceiaabaaffiaabaaaaacaaaiaiia
                amaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "POINT_COOKIE" }
                ConstBuffer "$Globals" 160
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] CUBE 1
                SetTexture 2 [_LightTextureB0] 2D 2
                "ps_4_0
                eefiecedfcbiiaainhebdligbcblhakpomcnmhofabaaaaaahiahaaaaaeaaaaaa
                daaaaaaameaaaaaapiaaaaaaoeaeaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaahbaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaaidaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                feeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedep
                epfceeaaepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcoeadaaaa
                eaaaaaaapjaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fidaaaaeaahabaaaabaaaaaaffffaaaafkaaaaadaagabaaaacaaaaaafibiaaae
                aahabaaaacaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaadhcbabaaa
                abaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaaadaaaaaagfaaaaad
                pccabaaaaaaaaaaagiaaaaacagaaaaaaefaaaaajpcaabaaaaaaaaaaaegbabaaa
                aaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadiaaaaaihcaabaaaaaaaaaaa
                egacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaadgaaaaaibcaabaaaabaaaaaa
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpefaaaaajpcaabaaaaeaaaaaa
                egbcbaaaadaaaaaaeghobaaaabaaaaaaaagabaaaabaaaaaadgaaaaafbcaabaaa
                abaaaaaapgapbaaaaeaaaaaabaaaaaahbcaabaaaaeaaaaaaegbcbaaaadaaaaaa
                egbcbaaaadaaaaaadbaaaaakbcaabaaaafaaaaaaagaabaaaaeaaaaaaaceaaaaa
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpabaaaaakbcaabaaaafaaaaaaagaabaaa
                afaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdcaaaaapbcaabaaa
                aeaaaaaaagaabaaaaeaaaaaaaceaaaaaaamahpdpaamahpdpaamahpdpaamahpdp
                aceaaaaaaaaaaadkaaaaaadkaaaaaadkaaaaaadkdgaaaaaiccaabaaaaeaaaaaa
                aceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpefaaaaajpcaabaaaaeaaaaaa
                egaabaaaaeaaaaaaeghobaaaacaaaaaaaagabaaaacaaaaaadiaaaaahbcaabaaa
                aeaaaaaaagaabaaaaeaaaaaaagaabaaaafaaaaaadiaaaaahbcaabaaaabaaaaaa
                agaabaaaabaaaaaaagaabaaaaeaaaaaabaaaaaahicaabaaaacaaaaaaegbcbaaa
                abaaaaaaegbcbaaaabaaaaaaeeaaaaaficaabaaaacaaaaaapgapbaaaacaaaaaa
                diaaaaahhcaabaaaacaaaaaaegbcbaaaabaaaaaapgapbaaaacaaaaaabaaaaaah
                icaabaaaadaaaaaaegbcbaaaacaaaaaaegbcbaaaacaaaaaaeeaaaaaficaabaaa
                adaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaaadaaaaaaegbcbaaaacaaaaaa
                pgapbaaaadaaaaaabaaaaaahccaabaaaabaaaaaaegacbaaaacaaaaaaegacbaaa
                adaaaaaadeaaaaakccaabaaaabaaaaaafgafbaaaabaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaadiaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaa
                agaabaaaabaaaaaaaaaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaafgafbaaa
                abaaaaaadiaaaaaihcaabaaaaaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaa
                adaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaaaaaaaaaafgafbaaaabaaaaaa
                dgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                doaaaaabebgpgodjimacaaaaimacaaaaaaacppppfaacaaaadmaaaaaaabaadaaa
                aaaadmaaaaaadmaaadaaceaaaaaadmaaaaaaaaaaabaaabaaacaaacaaaaaaaaaa
                akaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaiadpaaaaiadp
                aaaaiadpfbaaaaafalaaapkaaamahpdpaamahpdpaamahpdpaamahpdpfbaaaaaf
                amaaapkaaaaaaadkaaaaaadkaaaaaadkaaaaaadkfbaaaaafanaaapkaaaaaaadp
                aaaaaadpaaaaaadpaaaaaadpfbaaaaafaoaaapkaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaabpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaajiabaiapkabpaaaaac
                aaaaaajaacaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaahla
                bpaaaaacaaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaaplaecaaaaadaaaaapia
                aaaaaelaaaaioekaafaaaaadaaaaahiaaaaaceiaacaacekaabaaaaacabaaabia
                akaaoekaecaaaaadaeaaapiaadaacelaabaioekaabaaaaacabaaabiaaeaappia
                aiaaaaadaeaaabiaadaacelaadaacelaamaaaaadafaaabiaaeaaaaiaakaaoeka
                aeaaaaaeaeaaabiaaeaaaaiaalaaoekaamaaoekaabaaaaacaeaaaciaanaaoeka
                ecaaaaadaeaaapiaaeaaaeiaacaioekaafaaaaadaeaaabiaaeaaaaiaafaaaaia
                afaaaaadabaaabiaabaaaaiaaeaaaaiaaiaaaaadacaaaiiaabaacelaabaacela
                ahaaaaacacaaaiiaacaappiaafaaaaadacaaahiaabaacelaacaappiaaiaaaaad
                adaaaiiaacaacelaacaacelaahaaaaacadaaaiiaadaappiaafaaaaadadaaahia
                acaacelaadaappiaaiaaaaadabaaaciaacaaceiaadaaceiaalaaaaadabaaacia
                abaaffiaaoaaoekaafaaaaadabaaaciaabaaffiaabaaaaiaacaaaaadabaaacia
                abaaffiaabaaffiaafaaaaadaaaaahiaaaaaceiaadaacekaafaaaaadaaaiahia
                aaaaceiaabaaffiaabaaaaacaaaiaiiaaoaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                ConstBuffer "$Globals" 160
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                "ps_4_0
                eefiecedomedoofdmgekkjdagmfdleckhdkjpcpbabaaaaaapaaeaaaaaeaaaaaa
                daaaaaaameaaaaaapiaaaaaafaadaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaahbaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaaidaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                feeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedep
                epfceeaaepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcfaacaaaa
                eaaaaaaajeaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaa
                gcbaaaadhcbabaaaabaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaa
                adaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacaeaaaaaaefaaaaajpcaabaaa
                aaaaaaaaegbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadiaaaaai
                hcaabaaaaaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaadgaaaaai
                bcaabaaaabaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpbaaaaaah
                icaabaaaacaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaaeeaaaaaficaabaaa
                acaaaaaapgapbaaaacaaaaaadiaaaaahhcaabaaaacaaaaaaegbcbaaaabaaaaaa
                pgapbaaaacaaaaaabaaaaaahicaabaaaadaaaaaaegbcbaaaacaaaaaaegbcbaaa
                acaaaaaaeeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaa
                adaaaaaaegbcbaaaacaaaaaapgapbaaaadaaaaaabaaaaaahccaabaaaabaaaaaa
                egacbaaaacaaaaaaegacbaaaadaaaaaadeaaaaakccaabaaaabaaaaaafgafbaaa
                abaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadiaaaaahccaabaaa
                abaaaaaafgafbaaaabaaaaaaagaabaaaabaaaaaaaaaaaaahccaabaaaabaaaaaa
                fgafbaaaabaaaaaafgafbaaaabaaaaaadiaaaaaihcaabaaaaaaaaaaaegacbaaa
                aaaaaaaaegiccaaaaaaaaaaaadaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaa
                aaaaaaaafgafbaaaabaaaaaadgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjjiabaaaajiabaaaaaaacpppp
                geabaaaadeaaaaaaabaaciaaaaaadeaaaaaadeaaabaaceaaaaaadeaaaaaaaaaa
                aaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaiadp
                aaaaiadpaaaaiadpfbaaaaafalaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                bpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaia
                abaaahlabpaaaaacaaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaaplaecaaaaad
                aaaaapiaaaaaaelaaaaioekaafaaaaadaaaaahiaaaaaceiaacaacekaabaaaaac
                abaaabiaakaaoekaaiaaaaadacaaaiiaabaacelaabaacelaahaaaaacacaaaiia
                acaappiaafaaaaadacaaahiaabaacelaacaappiaaiaaaaadadaaaiiaacaacela
                acaacelaahaaaaacadaaaiiaadaappiaafaaaaadadaaahiaacaacelaadaappia
                aiaaaaadabaaaciaacaaceiaadaaceiaalaaaaadabaaaciaabaaffiaalaaoeka
                afaaaaadabaaaciaabaaffiaabaaaaiaacaaaaadabaaaciaabaaffiaabaaffia
                afaaaaadaaaaahiaaaaaceiaadaacekaafaaaaadaaaiahiaaaaaceiaabaaffia
                abaaaaacaaaiaiiaalaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL_COOKIE" }
                ConstBuffer "$Globals" 160
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                "ps_4_0
                eefiecedbmanjiagpmfenmbdjpchpcaigdmbpneoabaaaaaahaafaaaaaeaaaaaa
                daaaaaaameaaaaaapiaaaaaakeadaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaahbaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaaidaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                feeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedep
                epfceeaaepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefckeacaaaa
                eaaaaaaakjaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaad
                hcbabaaaabaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaaadaaaaaa
                gfaaaaadpccabaaaaaaaaaaagiaaaaacafaaaaaaefaaaaajpcaabaaaaaaaaaaa
                egbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadiaaaaaihcaabaaa
                aaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaadgaaaaaibcaabaaa
                abaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpefaaaaajpcaabaaa
                aeaaaaaaegbabaaaadaaaaaaeghobaaaabaaaaaaaagabaaaabaaaaaadgaaaaaf
                bcaabaaaabaaaaaapgapbaaaaeaaaaaabaaaaaahicaabaaaacaaaaaaegbcbaaa
                abaaaaaaegbcbaaaabaaaaaaeeaaaaaficaabaaaacaaaaaapgapbaaaacaaaaaa
                diaaaaahhcaabaaaacaaaaaaegbcbaaaabaaaaaapgapbaaaacaaaaaabaaaaaah
                icaabaaaadaaaaaaegbcbaaaacaaaaaaegbcbaaaacaaaaaaeeaaaaaficaabaaa
                adaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaaadaaaaaaegbcbaaaacaaaaaa
                pgapbaaaadaaaaaabaaaaaahccaabaaaabaaaaaaegacbaaaacaaaaaaegacbaaa
                adaaaaaadeaaaaakccaabaaaabaaaaaafgafbaaaabaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaadiaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaa
                agaabaaaabaaaaaaaaaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaafgafbaaa
                abaaaaaadiaaaaaihcaabaaaaaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaa
                adaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaaaaaaaaaafgafbaaaabaaaaaa
                dgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                doaaaaabebgpgodjmeabaaaameabaaaaaaacppppimabaaaadiaaaaaaabaacmaa
                aaaadiaaaaaadiaaacaaceaaaaaadiaaaaaaaaaaabaaabaaaaaaaaaaakaaaaaa
                aaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                fbaaaaafalaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaabpaaaaacaaaaaaja
                aaaiapkabpaaaaacaaaaaajaabaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaac
                aaaaaaiaabaaahlabpaaaaacaaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaapla
                ecaaaaadaaaaapiaaaaaaelaaaaioekaafaaaaadaaaaahiaaaaaceiaacaaceka
                abaaaaacabaaabiaakaaoekaecaaaaadaeaaapiaadaaaelaabaioekaabaaaaac
                abaaabiaaeaappiaaiaaaaadacaaaiiaabaacelaabaacelaahaaaaacacaaaiia
                acaappiaafaaaaadacaaahiaabaacelaacaappiaaiaaaaadadaaaiiaacaacela
                acaacelaahaaaaacadaaaiiaadaappiaafaaaaadadaaahiaacaacelaadaappia
                aiaaaaadabaaaciaacaaceiaadaaceiaalaaaaadabaaaciaabaaffiaalaaoeka
                afaaaaadabaaaciaabaaffiaabaaaaiaacaaaaadabaaaciaabaaffiaabaaffia
                afaaaaadaaaaahiaaaaaceiaadaacekaafaaaaadaaaiahiaaaaaceiaabaaffia
                abaaaaacaaaiaiiaalaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                ConstBuffer "$Globals" 288
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                Vector 80 [_LightShadowData]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_ShadowMapTexture] 2D 3
                "ps_4_0
                eefiecedmccmadlpcoddicnecifbmjhpcohofefiabaaaaaabaakaaaaaeaaaaaa
                daaaaaaaoiaaaaaabmabaaaalaagaaaaejfdeheolaaaaaaaafaaaaaaaiaaaaaa
                iaaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaaijaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaajlaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                keaaaaaaaeaaaaaaaaaaaaaaadaaaaaaaeaaaaaaapapaaaafeeffiedepepfcee
                aafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffied
                epepfceeaaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefc
                imafaaaaeaaaaaaagdabaaaafjaaaaaeaciacaaaaaaaaaaaagaaaaaafkaaaaad
                aagabaaaaaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaa
                abaaaaaafibiaaaeaahabaaaabaaaaaaffffaaaafkaaaaadaagabaaaacaaaaaa
                fibiaaaeaahabaaaacaaaaaaffffaaaafkaiaaadaagabaaaadaaaaaafibiaaae
                aahabaaaadaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaadhcbabaaa
                abaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaaadaaaaaagcbaaaad
                pcbabaaaaeaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacahaaaaaaefaaaaaj
                pcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaa
                diaaaaaihcaabaaaaaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaa
                dgaaaaaibcaabaaaabaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                ibaaaaafbcaabaaaaeaaaaaapgbpbaaaadaaaaaadcaaaaamdcaabaaaaeaaaaaa
                egbabaaaadaaaaaaagaabaaaaeaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpefaaaaajpcaabaaaaeaaaaaaegaabaaaaeaaaaaaeghobaaaabaaaaaa
                aagabaaaabaaaaaadbaaaaakbcaabaaaafaaaaaaaceaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaakgbkbaaaadaaaaaaabaaaaakbcaabaaaafaaaaaaagaabaaa
                afaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdiaaaaahbcaabaaa
                abaaaaaapgapbaaaaeaaaaaaagaabaaaafaaaaaabaaaaaahbcaabaaaaeaaaaaa
                egbcbaaaadaaaaaaegbcbaaaadaaaaaadbaaaaakbcaabaaaafaaaaaaagaabaaa
                aeaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpabaaaaakbcaabaaa
                afaaaaaaagaabaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                dcaaaaapbcaabaaaaeaaaaaaagaabaaaaeaaaaaaaceaaaaaaamahpdpaamahpdp
                aamahpdpaamahpdpaceaaaaaaaaaaadkaaaaaadkaaaaaadkaaaaaadkdgaaaaai
                ccaabaaaaeaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpefaaaaaj
                pcaabaaaaeaaaaaaegaabaaaaeaaaaaaeghobaaaacaaaaaaaagabaaaacaaaaaa
                diaaaaahbcaabaaaaeaaaaaaagaabaaaaeaaaaaaagaabaaaafaaaaaadiaaaaah
                bcaabaaaabaaaaaaagaabaaaabaaaaaaagaabaaaaeaaaaaabaaaaaahicaabaaa
                acaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaaeeaaaaaficaabaaaacaaaaaa
                pgapbaaaacaaaaaadiaaaaahhcaabaaaacaaaaaaegbcbaaaabaaaaaapgapbaaa
                acaaaaaabaaaaaahicaabaaaadaaaaaaegbcbaaaacaaaaaaegbcbaaaacaaaaaa
                eeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaaadaaaaaa
                egbcbaaaacaaaaaapgapbaaaadaaaaaabaaaaaahccaabaaaabaaaaaaegacbaaa
                acaaaaaaegacbaaaadaaaaaadeaaaaakccaabaaaabaaaaaafgafbaaaabaaaaaa
                aceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadiaaaaahccaabaaaabaaaaaa
                fgafbaaaabaaaaaaagaabaaaabaaaaaaibaaaaaficaabaaaafaaaaaapgbpbaaa
                aeaaaaaadiaaaaahhcaabaaaafaaaaaaegbcbaaaaeaaaaaapgapbaaaafaaaaaa
                ehaaaaalbcaabaaaagaaaaaaegaabaaaafaaaaaaeghobaaaadaaaaaaaagabaaa
                adaaaaaakgakbaaaafaaaaaadgaaaaafccaabaaaagaaaaaaagaabaaaagaaaaaa
                aaaaaaamecaabaaaagaaaaaaagiacaiaebaaaaaaaaaaaaaaafaaaaaaaceaaaaa
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpdcaaaaakbcaabaaaagaaaaaafgafbaaa
                agaaaaaakgakbaaaagaaaaaaagiacaaaaaaaaaaaafaaaaaadiaaaaahccaabaaa
                abaaaaaafgafbaaaabaaaaaaagaabaaaagaaaaaaaaaaaaahccaabaaaabaaaaaa
                fgafbaaaabaaaaaafgafbaaaabaaaaaadiaaaaaihcaabaaaaaaaaaaaegacbaaa
                aaaaaaaaegiccaaaaaaaaaaaadaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaa
                aaaaaaaafgafbaaaabaaaaaadgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjfiadaaaafiadaaaaaaacpppp
                biadaaaaeaaaaaaaabaadeaaaaaaeaaaaaaaeaaaaeaaceaaaaaaeaaaaaaaaaaa
                abaaabaaacaaacaaadaaadaaaaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaaf
                akaaapkaaaaaiadpaaaaiadpaaaaiadpaaaaiadpfbaaaaafalaaapkaaaaaaadp
                aaaaaadpaaaaaadpaaaaaadpfbaaaaafamaaapkaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaafbaaaaafanaaapkaaamahpdpaamahpdpaamahpdpaamahpdpfbaaaaaf
                aoaaapkaaaaaaadkaaaaaadkaaaaaadkaaaaaadkbpaaaaacaaaaaajaaaaiapka
                bpaaaaacaaaaaajaabaiapkabpaaaaacaaaaaajaacaiapkabpaaaaacaaaaaaja
                adaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaahlabpaaaaac
                aaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaaplabpaaaaacaaaaaaiaaeaaapla
                ecaaaaadaaaaapiaaaaaaelaaaaioekaafaaaaadaaaaahiaaaaaceiaacaaceka
                abaaaaacabaaabiaakaaoekaagaaaaacaeaaabiaadaapplaaeaaaaaeaeaaadia
                adaaaelaaeaaaaiaalaaoekaecaaaaadaeaaapiaaeaaaeiaabaioekaamaaaaad
                afaaabiaamaaoekaadaakklaafaaaaadabaaabiaaeaappiaafaaaaiaaiaaaaad
                aeaaabiaadaacelaadaacelaamaaaaadafaaabiaaeaaaaiaakaaoekaaeaaaaae
                aeaaabiaaeaaaaiaanaaoekaaoaaoekaabaaaaacaeaaaciaalaaoekaecaaaaad
                aeaaapiaaeaaaeiaacaioekaafaaaaadaeaaabiaaeaaaaiaafaaaaiaafaaaaad
                abaaabiaabaaaaiaaeaaaaiaaiaaaaadacaaaiiaabaacelaabaacelaahaaaaac
                acaaaiiaacaappiaafaaaaadacaaahiaabaacelaacaappiaaiaaaaadadaaaiia
                acaacelaacaacelaahaaaaacadaaaiiaadaappiaafaaaaadadaaahiaacaacela
                adaappiaaiaaaaadabaaaciaacaaceiaadaaceiaalaaaaadabaaaciaabaaffia
                amaaoekaafaaaaadabaaaciaabaaffiaabaaaaiaagaaaaacafaaaiiaaeaappla
                afaaaaadafaaahiaaeaacelaafaappiaecaaaaadagaaapiaafaaaeiaadaioeka
                amaaaaadagaaabiaafaakkiaagaaaaiaabaaaaacagaaaciaagaaaaiaacaaaaad
                agaaaeiaafaaaakbakaaoekaaeaaaaaeagaaabiaagaaffiaagaakkiaafaaaaka
                afaaaaadabaaaciaabaaffiaagaaaaiaacaaaaadabaaaciaabaaffiaabaaffia
                afaaaaadaaaaahiaaaaaceiaadaacekaafaaaaadaaaiahiaaaaaceiaabaaffia
                abaaaaacaaaiaiiaamaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                ConstBuffer "$Globals" 288
                Vector 32 [_Color]
                Vector 48 [_LightColor0]
                Vector 80 [_LightShadowData]
                Vector 224 [_ShadowOffsets0]
                Vector 240 [_ShadowOffsets1]
                Vector 256 [_ShadowOffsets2]
                Vector 272 [_ShadowOffsets3]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_ShadowMapTexture] 2D 3
                "ps_4_0
                eefiecedpjhdcdlkincpmpilhaccojlkdhepagkkabaaaaaaoiamaaaaaeaaaaaa
                daaaaaaaoiaaaaaabmabaaaaiaaiaaaaejfdeheolaaaaaaaafaaaaaaaiaaaaaa
                iaaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaaijaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaahahaaaajlaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaapapaaaa
                keaaaaaaaeaaaaaaaaaaaaaaadaaaaaaaeaaaaaaapapaaaafeeffiedepepfcee
                aafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffied
                epepfceeaaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefc
                fmahaaaaeaaaaaaanhabaaaafjaaaaaeaciacaaaaaaaaaaabcaaaaaafkaaaaad
                aagabaaaaaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaa
                abaaaaaafibiaaaeaahabaaaabaaaaaaffffaaaafkaaaaadaagabaaaacaaaaaa
                fibiaaaeaahabaaaacaaaaaaffffaaaafkaiaaadaagabaaaadaaaaaafibiaaae
                aahabaaaadaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaadhcbabaaa
                abaaaaaagcbaaaadhcbabaaaacaaaaaagcbaaaadpcbabaaaadaaaaaagcbaaaad
                pcbabaaaaeaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacaiaaaaaaefaaaaaj
                pcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaa
                diaaaaaihcaabaaaaaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaacaaaaaa
                dgaaaaaibcaabaaaabaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                ibaaaaafbcaabaaaaeaaaaaapgbpbaaaadaaaaaadcaaaaamdcaabaaaaeaaaaaa
                egbabaaaadaaaaaaagaabaaaaeaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpefaaaaajpcaabaaaaeaaaaaaegaabaaaaeaaaaaaeghobaaaabaaaaaa
                aagabaaaabaaaaaadbaaaaakbcaabaaaafaaaaaaaceaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaakgbkbaaaadaaaaaaabaaaaakbcaabaaaafaaaaaaagaabaaa
                afaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdiaaaaahbcaabaaa
                abaaaaaapgapbaaaaeaaaaaaagaabaaaafaaaaaabaaaaaahbcaabaaaaeaaaaaa
                egbcbaaaadaaaaaaegbcbaaaadaaaaaadbaaaaakbcaabaaaafaaaaaaagaabaaa
                aeaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpabaaaaakbcaabaaa
                afaaaaaaagaabaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                dcaaaaapbcaabaaaaeaaaaaaagaabaaaaeaaaaaaaceaaaaaaamahpdpaamahpdp
                aamahpdpaamahpdpaceaaaaaaaaaaadkaaaaaadkaaaaaadkaaaaaadkdgaaaaai
                ccaabaaaaeaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpefaaaaaj
                pcaabaaaaeaaaaaaegaabaaaaeaaaaaaeghobaaaacaaaaaaaagabaaaacaaaaaa
                diaaaaahbcaabaaaaeaaaaaaagaabaaaaeaaaaaaagaabaaaafaaaaaadiaaaaah
                bcaabaaaabaaaaaaagaabaaaabaaaaaaagaabaaaaeaaaaaabaaaaaahicaabaaa
                acaaaaaaegbcbaaaabaaaaaaegbcbaaaabaaaaaaeeaaaaaficaabaaaacaaaaaa
                pgapbaaaacaaaaaadiaaaaahhcaabaaaacaaaaaaegbcbaaaabaaaaaapgapbaaa
                acaaaaaabaaaaaahicaabaaaadaaaaaaegbcbaaaacaaaaaaegbcbaaaacaaaaaa
                eeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaaadaaaaaa
                egbcbaaaacaaaaaapgapbaaaadaaaaaabaaaaaahccaabaaaabaaaaaaegacbaaa
                acaaaaaaegacbaaaadaaaaaadeaaaaakccaabaaaabaaaaaafgafbaaaabaaaaaa
                aceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadiaaaaahccaabaaaabaaaaaa
                fgafbaaaabaaaaaaagaabaaaabaaaaaaibaaaaaficaabaaaafaaaaaapgbpbaaa
                aeaaaaaadiaaaaahhcaabaaaafaaaaaaegbcbaaaaeaaaaaapgapbaaaafaaaaaa
                dgaaaaaiccaabaaaagaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaidcaabaaaahaaaaaaegaabaaaafaaaaaaegiacaaaaaaaaaaaaoaaaaaa
                ehaaaaalbcaabaaaagaaaaaaegaabaaaahaaaaaaeghobaaaadaaaaaaaagabaaa
                adaaaaaakgakbaaaafaaaaaadcaaaaamccaabaaaagaaaaaaagaabaaaagaaaaaa
                aceaaaaaaaaaiadoaaaaiadoaaaaiadoaaaaiadofgafbaaaagaaaaaaaaaaaaai
                dcaabaaaahaaaaaaegaabaaaafaaaaaaegiacaaaaaaaaaaaapaaaaaaehaaaaal
                bcaabaaaagaaaaaaegaabaaaahaaaaaaeghobaaaadaaaaaaaagabaaaadaaaaaa
                kgakbaaaafaaaaaadcaaaaamccaabaaaagaaaaaaagaabaaaagaaaaaaaceaaaaa
                aaaaiadoaaaaiadoaaaaiadoaaaaiadofgafbaaaagaaaaaaaaaaaaaidcaabaaa
                ahaaaaaaegaabaaaafaaaaaaegiacaaaaaaaaaaabaaaaaaaehaaaaalbcaabaaa
                agaaaaaaegaabaaaahaaaaaaeghobaaaadaaaaaaaagabaaaadaaaaaakgakbaaa
                afaaaaaadcaaaaamccaabaaaagaaaaaaagaabaaaagaaaaaaaceaaaaaaaaaiado
                aaaaiadoaaaaiadoaaaaiadofgafbaaaagaaaaaaaaaaaaaidcaabaaaahaaaaaa
                egaabaaaafaaaaaaegiacaaaaaaaaaaabbaaaaaaehaaaaalbcaabaaaagaaaaaa
                egaabaaaahaaaaaaeghobaaaadaaaaaaaagabaaaadaaaaaakgakbaaaafaaaaaa
                dcaaaaamccaabaaaagaaaaaaagaabaaaagaaaaaaaceaaaaaaaaaiadoaaaaiado
                aaaaiadoaaaaiadofgafbaaaagaaaaaaaaaaaaamecaabaaaagaaaaaaagiacaia
                ebaaaaaaaaaaaaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                dcaaaaakbcaabaaaagaaaaaafgafbaaaagaaaaaakgakbaaaagaaaaaaagiacaaa
                aaaaaaaaafaaaaaadiaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaaagaabaaa
                agaaaaaaaaaaaaahccaabaaaabaaaaaafgafbaaaabaaaaaafgafbaaaabaaaaaa
                diaaaaaihcaabaaaaaaaaaaaegacbaaaaaaaaaaaegiccaaaaaaaaaaaadaaaaaa
                diaaaaahhccabaaaaaaaaaaaegacbaaaaaaaaaaafgafbaaaabaaaaaadgaaaaai
                iccabaaaaaaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadoaaaaab
                ebgpgodjgaaeaaaagaaeaaaaaaacppppcaaeaaaaeaaaaaaaabaadeaaaaaaeaaa
                aaaaeaaaaeaaceaaaaaaeaaaaaaaaaaaabaaabaaacaaacaaadaaadaaaaaaaaaa
                akaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaiadpaaaaiadpaaaaiadp
                aaaaiadpfbaaaaafalaaapkaaaaaaadpaaaaaadpaaaaaadpaaaaaadpfbaaaaaf
                amaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaafanaaapkaaamahpdp
                aamahpdpaamahpdpaamahpdpfbaaaaafaoaaapkaaaaaaadkaaaaaadkaaaaaadk
                aaaaaadkfbaaaaafapaaapkaaaaaiadoaaaaiadoaaaaiadoaaaaiadobpaaaaac
                aaaaaajaaaaiapkabpaaaaacaaaaaajaabaiapkabpaaaaacaaaaaajaacaiapka
                bpaaaaacaaaaaajaadaiapkabpaaaaacaaaaaaiaaaaaadlabpaaaaacaaaaaaia
                abaaahlabpaaaaacaaaaaaiaacaaahlabpaaaaacaaaaaaiaadaaaplabpaaaaac
                aaaaaaiaaeaaaplaecaaaaadaaaaapiaaaaaaelaaaaioekaafaaaaadaaaaahia
                aaaaceiaacaacekaabaaaaacabaaabiaakaaoekaagaaaaacaeaaabiaadaappla
                aeaaaaaeaeaaadiaadaaaelaaeaaaaiaalaaoekaecaaaaadaeaaapiaaeaaaeia
                abaioekaamaaaaadafaaabiaamaaoekaadaakklaafaaaaadabaaabiaaeaappia
                afaaaaiaaiaaaaadaeaaabiaadaacelaadaacelaamaaaaadafaaabiaaeaaaaia
                akaaoekaaeaaaaaeaeaaabiaaeaaaaiaanaaoekaaoaaoekaabaaaaacaeaaacia
                alaaoekaecaaaaadaeaaapiaaeaaaeiaacaioekaafaaaaadaeaaabiaaeaaaaia
                afaaaaiaafaaaaadabaaabiaabaaaaiaaeaaaaiaaiaaaaadacaaaiiaabaacela
                abaacelaahaaaaacacaaaiiaacaappiaafaaaaadacaaahiaabaacelaacaappia
                aiaaaaadadaaaiiaacaacelaacaacelaahaaaaacadaaaiiaadaappiaafaaaaad
                adaaahiaacaacelaadaappiaaiaaaaadabaaaciaacaaceiaadaaceiaalaaaaad
                abaaaciaabaaffiaamaaoekaafaaaaadabaaaciaabaaffiaabaaaaiaagaaaaac
                afaaaiiaaeaapplaafaaaaadafaaahiaaeaacelaafaappiaabaaaaacagaaacia
                amaaoekaacaaaaadahaaadiaafaaaeiaaoaaaekaecaaaaadagaaapiaahaaaeia
                adaioekaamaaaaadagaaabiaafaakkiaagaaaaiaaeaaaaaeagaaaciaagaaaaia
                apaaoekaagaaffiaacaaaaadahaaadiaafaaaeiaapaaaekaecaaaaadagaaapia
                ahaaaeiaadaioekaamaaaaadagaaabiaafaakkiaagaaaaiaaeaaaaaeagaaacia
                agaaaaiaapaaoekaagaaffiaacaaaaadahaaadiaafaaaeiabaaaaekaecaaaaad
                agaaapiaahaaaeiaadaioekaamaaaaadagaaabiaafaakkiaagaaaaiaaeaaaaae
                agaaaciaagaaaaiaapaaoekaagaaffiaacaaaaadahaaadiaafaaaeiabbaaaeka
                ecaaaaadagaaapiaahaaaeiaadaioekaamaaaaadagaaabiaafaakkiaagaaaaia
                aeaaaaaeagaaaciaagaaaaiaapaaoekaagaaffiaacaaaaadagaaaeiaafaaaakb
                akaaoekaaeaaaaaeagaaabiaagaaffiaagaakkiaafaaaakaafaaaaadabaaacia
                abaaffiaagaaaaiaacaaaaadabaaaciaabaaffiaabaaffiaafaaaaadaaaaahia
                aaaaceiaadaacekaafaaaaadaaaiahiaaaaaceiaabaaffiaabaaaaacaaaiaiia
                amaaoekappppaaaa"
            }
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                Keywords { "POINT" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "POINT_COOKIE" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL_COOKIE" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                "!!GLSL"
            }
            // The attenuation lookup is a 16-bit luminance texture on this device: its value is in red,
            // and alpha reads 1.
            SubProgram "d3d9 " {
                Keywords { "POINT" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightTexture0] 2D
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c6, 0.999023438, 0.000488281250, 0.5, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_2d s0
dcl_2d s1
texld r0, v0, s0
mul r0, r0, c0
dp3 r4.x, v3, v3
mad r5.x, r4.x, c6.x, c6.y
mov r5.y, c6.z
texld r5, r5, s1
add r4.x, r4.x, -c4.z
cmp r4.x, r4.x, c4.x, r5.x
mov r1.x, r4.x
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                Vector 2 [_LightPositionRange]
                Vector 3 [_LightShadowData]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightTexture0] 2D
                SetTexture 2 [_ShadowMapTexture] CUBE
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c5, 1, 0.00392156863, 0.0000153787005, 0.0000000603086294
def c6, 0.999023438, 0.000488281250, 0.5, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_2d s0
dcl_2d s1
dcl_cube s2
texld r0, v0, s0
mul r0, r0, c0
dp3 r4.x, v3, v3
mad r5.x, r4.x, c6.x, c6.y
mov r5.y, c6.z
texld r5, r5, s1
add r4.x, r4.x, -c4.z
cmp r4.x, r4.x, c4.x, r5.x
mov r1.x, r4.x
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
mov r5.xyz, -v2
texld r4, r5, s2
dp4 r4.x, r4, c5
dp3 r6.x, v2, v2
rsq r6.x, r6.x
rcp r6.x, r6.x
mul r6.x, r6.x, c2.w
mul r6.x, r6.x, c4.w
add r6.x, r4.x, -r6.x
cmp r6.x, r6.x, c4.z, c3.x
mul r1.y, r1.y, r6.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "SPOT" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightTexture0] 2D
                SetTexture 2 [_LightTextureB0] 2D
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c6, 0.999023438, 0.000488281250, 0.5, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_2d s0
dcl_2d s1
dcl_2d s2
texld r0, v0, s0
mul r0, r0, c0
rcp r4.x, v3.w
mad r4.xy, v3, r4.x, c6.z
texld r4, r4, s1
cmp r1.x, -v3.z, c4.x, r4.w
dp3 r4.x, v3, v3
mad r5.x, r4.x, c6.x, c6.y
mov r5.y, c6.z
texld r5, r5, s2
add r4.x, r4.x, -c4.z
cmp r4.x, r4.x, c4.x, r5.x
mul r1.x, r1.x, r4.x
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "POINT_COOKIE" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightTexture0] CUBE
                SetTexture 2 [_LightTextureB0] 2D
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c6, 0.999023438, 0.000488281250, 0.5, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_2d s0
dcl_cube s1
dcl_2d s2
texld r0, v0, s0
mul r0, r0, c0
texld r4, v3, s1
mov r1.x, r4.w
dp3 r4.x, v3, v3
mad r5.x, r4.x, c6.x, c6.y
mov r5.y, c6.z
texld r5, r5, s2
add r4.x, r4.x, -c4.z
cmp r4.x, r4.x, c4.x, r5.x
mul r1.x, r1.x, r4.x
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                SetTexture 0 [_MainTex] 2D
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c6, 0.999023438, 0.000488281250, 0.5, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_2d s0
texld r0, v0, s0
mul r0, r0, c0
mov r1.x, c4.z
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL_COOKIE" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightTexture0] 2D
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c6, 0.999023438, 0.000488281250, 0.5, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_2d s0
dcl_2d s1
texld r0, v0, s0
mul r0, r0, c0
texld r4, v3, s1
mov r1.x, r4.w
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                Vector 3 [_LightShadowData]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightTexture0] 2D
                SetTexture 2 [_LightTextureB0] 2D
                SetTexture 3 [_ShadowMapTexture] 2D
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c6, 0.999023438, 0.000488281250, 0.5, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_texcoord4 v4
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
texld r0, v0, s0
mul r0, r0, c0
rcp r4.x, v3.w
mad r4.xy, v3, r4.x, c6.z
texld r4, r4, s1
cmp r1.x, -v3.z, c4.x, r4.w
dp3 r4.x, v3, v3
mad r5.x, r4.x, c6.x, c6.y
mov r5.y, c6.z
texld r5, r5, s2
add r4.x, r4.x, -c4.z
cmp r4.x, r4.x, c4.x, r5.x
mul r1.x, r1.x, r4.x
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
texldp r6, v4, s3
add r6.z, -c3.x, c4.z
mad r6.x, r6.x, r6.z, c3.x
mul r1.y, r1.y, r6.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                Vector 0 [_Color]
                Vector 1 [_LightColor0]
                Vector 3 [_LightShadowData]
                Vector 7 [_ShadowOffsets0]
                Vector 8 [_ShadowOffsets1]
                Vector 9 [_ShadowOffsets2]
                Vector 10 [_ShadowOffsets3]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightTexture0] 2D
                SetTexture 2 [_LightTextureB0] 2D
                SetTexture 3 [_ShadowMapTexture] 2D
                "ps_3_0
def c4, 0, 2, 1, 0.97
def c6, 0.999023438, 0.000488281250, 0.5, 0
def c11, 0.25, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_texcoord3 v3
dcl_texcoord4 v4
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
texld r0, v0, s0
mul r0, r0, c0
rcp r4.x, v3.w
mad r4.xy, v3, r4.x, c6.z
texld r4, r4, s1
cmp r1.x, -v3.z, c4.x, r4.w
dp3 r4.x, v3, v3
mad r5.x, r4.x, c6.x, c6.y
mov r5.y, c6.z
texld r5, r5, s2
add r4.x, r4.x, -c4.z
cmp r4.x, r4.x, c4.x, r5.x
mul r1.x, r1.x, r4.x
nrm r2.xyz, v1
nrm r3.xyz, v2
dp3 r1.y, r2, r3
max r1.y, r1.y, c4.x
mul r1.y, r1.y, r1.x
mov r6.y, c4.x
mad r7, c7, v4.w, v4
texldp r8, r7, s3
mad r6.y, r8.x, c11.x, r6.y
mad r7, c8, v4.w, v4
texldp r8, r7, s3
mad r6.y, r8.x, c11.x, r6.y
mad r7, c9, v4.w, v4
texldp r8, r7, s3
mad r6.y, r8.x, c11.x, r6.y
mad r7, c10, v4.w, v4
texldp r8, r7, s3
mad r6.y, r8.x, c11.x, r6.y
add r6.z, -c3.x, c4.z
mad r6.x, r6.y, r6.z, c3.x
mul r1.y, r1.y, r6.x
mul r1.y, r1.y, c4.y
mul r0.xyz, r0, c1
mul r0.xyz, r0, r1.y
mov r0.w, c4.x
mov oC0, r0
"
            }
        }
    }
    Pass {
        Name "PREPASS"
        Tags { "LightMode" = "PrePassBase" }
        Fog { Mode Off }
        Program "vp" {
            SubProgram "d3d11 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 256 [_World2Object] 4
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefieceddilncbgdmaalabllbpmepebikpagccmoabaaaaaaleadaaaaaeaaaaaa
                daaaaaaaiaaaaaaaniaaaaaajaacaaaaejfdeheoeiaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaafaepfdejfeejepeoaaeoepfcenebemaa
                epfdeheofaaaaaaaacaaaaaaaiaaaaaadiaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaahaiaaaaebaaaaaaaaaaaaaaabaaaaaaadaaaaaaabaaaaaaapaaaaaa
                feeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklklfdeieefclaabaaaa
                eaaaabaagmaaaaaafjaaaaaeaciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaa
                aaaaaaaafpaaaaadhcbabaaaabaaaaaagfaaaaadhccabaaaaaaaaaaaghaaaaae
                pccabaaaabaaaaaaabaaaaaagiaaaaacacaaaaaadiaaaaaipcaabaaaaaaaaaaa
                fgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaa
                egiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaa
                aaaaaaaaegaobaaaaaaaaaaabaaaaaaibcaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabaaaaaaabaaaaaaiccaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabbaaaaaabaaaaaaiecaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabcaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaaabaaaaaa
                egacbaaaabaaaaaaeeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaah
                hccabaaaaaaaaaaaegacbaaaabaaaaaapgapbaaaabaaaaaadgaaaaafpccabaaa
                abaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjbmabaaaabmabaaaaaaacpopp
                oiaaaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaa
                dpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaac
                afaaabiaabaaahjaafaaaaadaaaaapiaaaaaffjaabaaoekaaeaaaaaeaaaaapia
                aaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapiaacaaoekaaaaakkjaaaaaoeia
                aeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeiaaiaaaaadabaaabiaabaaceja
                baaacekaaiaaaaadabaaaciaabaacejabbaacekaaiaaaaadabaaaeiaabaaceja
                bcaacekaaiaaaaadabaaaiiaabaaceiaabaaceiaahaaaaacabaaaiiaabaappia
                afaaaaadaaaaahoaabaaceiaabaappiaaeaaaaaeaaaaadmaaaaappiaeaaaoeka
                aaaaoeiaabaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform mat4 _World2Object;
varying vec3 xlv_NORMAL;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_NORMAL;
void main ()
{
    // The world normal for the light pass; no specular power.
    gl_FragColor = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0);
}
#endif
"
            }
            SubProgram "d3d9 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_World2Object]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_texcoord0 o1
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
mul r1.xyz, c4, v1.x
mad r1.xyz, c5, v1.y, r1
mad r1.xyz, c6, v1.z, r1
nrm r2.xyz, r1
mov o1.xyz, r2
"
            }
        }
        Program "fp" {
            SubProgram "d3d11 " {
                "ps_4_0
                eefiecedgacdoheedcdhcmimahifejiongnecailabaaaaaadmacaaaaaeaaaaaa
                daaaaaaageaaaaaajiaaaaaaheabaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaahahaaaafeeffiedepepfcee
                aaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcneaaaaaa
                eaaaaaaadfaaaaaagcbaaaadhcbabaaaaaaaaaaagfaaaaadpccabaaaaaaaaaaa
                giaaaaacabaaaaaabaaaaaahicaabaaaaaaaaaaaegbcbaaaaaaaaaaaegbcbaaa
                aaaaaaaaeeaaaaaficaabaaaaaaaaaaapgapbaaaaaaaaaaadiaaaaahhcaabaaa
                aaaaaaaaegbcbaaaaaaaaaaapgapbaaaaaaaaaaadcaaaaaphccabaaaaaaaaaaa
                egacbaaaaaaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpaceaaaaa
                aaaaaadpaaaaaadpaaaaaadpaaaaaadpdgaaaaaiiccabaaaaaaaaaaaaceaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjmaaaaaaamaaaaaaa
                aaacppppjaaaaaaadaaaaaaaabaaceaaaaaadaaaaaaadaaaaaaaceaaaaaadaaa
                aaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaaadpaaaaaadp
                aaaaaadpaaaaaadpfbaaaaafalaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                bpaaaaacaaaaaaiaaaaaahlaaiaaaaadaaaaaiiaaaaacelaaaaacelaahaaaaac
                aaaaaiiaaaaappiaafaaaaadaaaaahiaaaaacelaaaaappiaaeaaaaaeaaaiahia
                aaaaceiaakaaoekaakaaoekaabaaaaacaaaiaiiaalaaoekappppaaaa"
            }
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                "!!GLSL"
            }
            SubProgram "d3d9 " {
                "ps_3_0
def c0, 0.5, 0, 0, 0
dcl_texcoord0 v0.xyz
nrm r0.xyz, v0
mad r0.xyz, r0, c0.x, c0.x
mov r0.w, c0.y
mov oC0, r0
"
            }
        }
    }

    Pass {
        Name "PREPASS"
        Tags { "LightMode" = "PrePassFinal" }
        ZWrite Off
        Program "vp" {
            SubProgram "d3d11 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 80
                Vector 0 [_MainTex_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedfncjodahbhpjhkbffbkjpcbjmikilcmnabaaaaaaemadaaaaaeaaaaaa
                daaaaaaaieaaaaaapmaaaaaageacaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaadadaaaafaepfdejfeejepeoaafeeffiedepepfc
                eeaaklklepfdeheohaaaaaaaadaaaaaaaiaaaaaafaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaafjaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                apaaaaaagcaaaaaaaaaaaaaaabaaaaaaadaaaaaaacaaaaaaapaaaaaafeeffied
                epepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklfdeieefc
                gaabaaaaeaaaabaafiaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaafjaaaaae
                aciacaaaabaaaaaaaeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaaddcbabaaa
                abaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaadpccabaaaabaaaaaaghaaaaae
                pccabaaaacaaaaaaabaaaaaagiaaaaacabaaaaaadiaaaaaipcaabaaaaaaaaaaa
                fgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaa
                egiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaa
                aaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaaabaaaaaa
                egiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaadgaaaaafpccabaaa
                abaaaaaaegaobaaaaaaaaaaadgaaaaafpccabaaaacaaaaaaegaobaaaaaaaaaaa
                doaaaaabebgpgodjoaaaaaaaoaaaaaaaaaacpoppkmaaaaaadeaaaaaaabaaceaa
                aaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaaaaaaeaaa
                abacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabiaabaaadjaafaaaaad
                aaaaapiaaaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeia
                aeaaaaaeaaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoeka
                aaaappjaaaaaoeiaaeaaaaaeaaaaadoaabaaaejaaaaaaekaaaaakokaabaaaaac
                abaaapoaaaaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaac
                aaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 80
                Vector 0 [_MainTex_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedfncjodahbhpjhkbffbkjpcbjmikilcmnabaaaaaaemadaaaaaeaaaaaa
                daaaaaaaieaaaaaapmaaaaaageacaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaadadaaaafaepfdejfeejepeoaafeeffiedepepfc
                eeaaklklepfdeheohaaaaaaaadaaaaaaaiaaaaaafaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaafjaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                apaaaaaagcaaaaaaaaaaaaaaabaaaaaaadaaaaaaacaaaaaaapaaaaaafeeffied
                epepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklfdeieefc
                gaabaaaaeaaaabaafiaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaafjaaaaae
                aciacaaaabaaaaaaaeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaaddcbabaaa
                abaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaadpccabaaaabaaaaaaghaaaaae
                pccabaaaacaaaaaaabaaaaaagiaaaaacabaaaaaadiaaaaaipcaabaaaaaaaaaaa
                fgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaa
                egiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaa
                aaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaaabaaaaaa
                egiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaadgaaaaafpccabaaa
                abaaaaaaegaobaaaaaaaaaaadgaaaaafpccabaaaacaaaaaaegaobaaaaaaaaaaa
                doaaaaabebgpgodjoaaaaaaaoaaaaaaaaaacpoppkmaaaaaadeaaaaaaabaaceaa
                aaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaaaaaaeaaa
                abacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabiaabaaadjaafaaaaad
                aaaaapiaaaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeia
                aeaaaaaeaaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoeka
                aaaappjaaaaaoeiaaeaaaaaeaaaaadoaabaaaejaaaaaaekaaaaakokaabaaaaac
                abaaapoaaaaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaac
                aaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform vec4 _Color;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The light buffer holds 2^-light; the constant SH term is the ambient light.
    vec3 light = -log2(texture2D(_LightBuffer, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).rgb);
    vec3 ambient = vec3(zelta_SHAr.w, zelta_SHAg.w, zelta_SHAb.w);
    gl_FragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform vec4 _Color;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 light = texture2D(_LightBuffer, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).rgb;
    vec3 ambient = vec3(zelta_SHAr.w, zelta_SHAg.w, zelta_SHAb.w);
    gl_FragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
}
#endif
"
            }
            SubProgram "d3d9 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                "vs_3_0
dcl_position v0
dcl_texcoord0 v1
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov o0, r0
mad o1.xy, v1, c4, c4.zwzw
mov o2, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                "vs_3_0
dcl_position v0
dcl_texcoord0 v1
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov o0, r0
mad o1.xy, v1, c4, c4.zwzw
mov o2, r0
"
            }
        }
        Program "fp" {
            SubProgram "d3d11 " {
                ConstBuffer "$Globals" 96
                Vector 16 [_Color]
                Vector 32 [zelta_SHAr]
                Vector 48 [zelta_SHAg]
                Vector 64 [zelta_SHAb]
                Vector 80 [_ProjectionParams]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightBuffer] 2D 1
                "ps_4_0
                eefiecedilihlhpdjlookpjdfpdchakfchhodheaabaaaaaahmaeaaaaaeaaaaaa
                daaaaaaaieaaaaaaliaaaaaaaiadaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaaebaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaapapaaaafeeffiedepepfceeaafeeffiedepepfc
                eeaaklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefceiacaaaa
                eaaaaaaajcaaaaaafjaaaaaeaciacaaaaaaaaaaaagaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaad
                pcbabaaaabaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacaeaaaaaaefaaaaaj
                pcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaa
                diaaaaaipcaabaaaaaaaaaaaegaobaaaaaaaaaaaegiocaaaaaaaaaaaabaaaaaa
                ibaaaaafbcaabaaaabaaaaaapgbpbaaaabaaaaaadiaaaaahdcaabaaaabaaaaaa
                egbabaaaabaaaaaaagaabaaaabaaaaaadiaaaaaiccaabaaaabaaaaaafgafbaaa
                abaaaaaaagiacaaaaaaaaaaaafaaaaaadcaaaaapdcaabaaaabaaaaaaegaabaaa
                abaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpaceaaaaaaaaaaadp
                aaaaaadpaaaaaadpaaaaaadpefaaaaajpcaabaaaabaaaaaaegaabaaaabaaaaaa
                eghobaaaabaaaaaaaagabaaaabaaaaaacpaaaaafbcaabaaaacaaaaaaagaabaaa
                abaaaaaacpaaaaafccaabaaaacaaaaaafgafbaaaabaaaaaacpaaaaafecaabaaa
                acaaaaaakgakbaaaabaaaaaadgaaaaagbcaabaaaadaaaaaapgipcaaaaaaaaaaa
                acaaaaaadgaaaaagccaabaaaadaaaaaapgipcaaaaaaaaaaaadaaaaaadgaaaaag
                ecaabaaaadaaaaaapgipcaaaaaaaaaaaaeaaaaaaaaaaaaaihcaabaaaadaaaaaa
                egacbaaaadaaaaaaegacbaiaebaaaaaaacaaaaaadiaaaaahhccabaaaaaaaaaaa
                egacbaaaaaaaaaaaegacbaaaadaaaaaadgaaaaaficcabaaaaaaaaaaapgapbaaa
                aaaaaaaadoaaaaabebgpgodjgmabaaaagmabaaaaaaacppppdeabaaaadiaaaaaa
                abaacmaaaaaadiaaaaaadiaaacaaceaaaaaadiaaaaaaaaaaabaaabaaaaaaaaaa
                akaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpbpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaajaabaiapkabpaaaaac
                aaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaaplaecaaaaadaaaaapiaaaaaaela
                aaaioekaafaaaaadaaaaapiaaaaaoeiaabaaoekaagaaaaacabaaabiaabaappla
                afaaaaadabaaadiaabaaaelaabaaaaiaafaaaaadabaaaciaabaaffiaafaaaaka
                aeaaaaaeabaaadiaabaaaeiaakaaoekaakaaoekaecaaaaadabaaapiaabaaaeia
                abaioekaapaaaaacacaaabiaabaaaaiaapaaaaacacaaaciaabaaffiaapaaaaac
                acaaaeiaabaakkiaabaaaaacadaaabiaacaappkaabaaaaacadaaaciaadaappka
                abaaaaacadaaaeiaaeaappkaacaaaaadadaaahiaadaaceiaacaaceibafaaaaad
                aaaiahiaaaaaceiaadaaceiaabaaaaacaaaiaiiaaaaappiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                ConstBuffer "$Globals" 96
                Vector 16 [_Color]
                Vector 32 [zelta_SHAr]
                Vector 48 [zelta_SHAg]
                Vector 64 [zelta_SHAb]
                Vector 80 [_ProjectionParams]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightBuffer] 2D 1
                "ps_4_0
                eefiecedmgkjecconaampchabomjpibejhgcjdnaabaaaaaabiaeaaaaaeaaaaaa
                daaaaaaaieaaaaaaliaaaaaamiacaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaaebaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaapapaaaafeeffiedepepfceeaafeeffiedepepfc
                eeaaklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcaiacaaaa
                eaaaaaaaicaaaaaafjaaaaaeaciacaaaaaaaaaaaagaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaad
                pcbabaaaabaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacaeaaaaaaefaaaaaj
                pcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaa
                diaaaaaipcaabaaaaaaaaaaaegaobaaaaaaaaaaaegiocaaaaaaaaaaaabaaaaaa
                ibaaaaafbcaabaaaabaaaaaapgbpbaaaabaaaaaadiaaaaahdcaabaaaabaaaaaa
                egbabaaaabaaaaaaagaabaaaabaaaaaadiaaaaaiccaabaaaabaaaaaafgafbaaa
                abaaaaaaagiacaaaaaaaaaaaafaaaaaadcaaaaapdcaabaaaabaaaaaaegaabaaa
                abaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadpaceaaaaaaaaaaadp
                aaaaaadpaaaaaadpaaaaaadpefaaaaajpcaabaaaabaaaaaaegaabaaaabaaaaaa
                eghobaaaabaaaaaaaagabaaaabaaaaaadgaaaaagbcaabaaaadaaaaaapgipcaaa
                aaaaaaaaacaaaaaadgaaaaagccaabaaaadaaaaaapgipcaaaaaaaaaaaadaaaaaa
                dgaaaaagecaabaaaadaaaaaapgipcaaaaaaaaaaaaeaaaaaaaaaaaaahhcaabaaa
                adaaaaaaegacbaaaadaaaaaaegacbaaaabaaaaaadiaaaaahhccabaaaaaaaaaaa
                egacbaaaaaaaaaaaegacbaaaadaaaaaadgaaaaaficcabaaaaaaaaaaapgapbaaa
                aaaaaaaadoaaaaabebgpgodjeiabaaaaeiabaaaaaaacppppbaabaaaadiaaaaaa
                abaacmaaaaaadiaaaaaadiaaacaaceaaaaaadiaaaaaaaaaaabaaabaaaaaaaaaa
                akaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpbpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaajaabaiapkabpaaaaac
                aaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaaplaecaaaaadaaaaapiaaaaaaela
                aaaioekaafaaaaadaaaaapiaaaaaoeiaabaaoekaagaaaaacabaaabiaabaappla
                afaaaaadabaaadiaabaaaelaabaaaaiaafaaaaadabaaaciaabaaffiaafaaaaka
                aeaaaaaeabaaadiaabaaaeiaakaaoekaakaaoekaecaaaaadabaaapiaabaaaeia
                abaioekaabaaaaacadaaabiaacaappkaabaaaaacadaaaciaadaappkaabaaaaac
                adaaaeiaaeaappkaacaaaaadadaaahiaadaaceiaabaaceiaafaaaaadaaaiahia
                aaaaceiaadaaceiaabaaaaacaaaiaiiaaaaappiappppaaaa"
            }
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                "!!GLSL"
            }
            // The light buffer is read at the pixel's screen position, as the shadow above.
            SubProgram "d3d9 " {
                Vector 0 [_Color]
                Vector 1 [zelta_SHAr]
                Vector 2 [zelta_SHAg]
                Vector 3 [zelta_SHAb]
                Vector 5 [_ScreenParams]
                Vector 6 [_ProjectionParams]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightBuffer] 2D
                "ps_3_0
def c4, 0.5, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1
dcl_2d s0
dcl_2d s1
texld r0, v0, s0
mul r0, r0, c0
rcp r1.x, v1.w
mul r1.xy, v1, r1.x
mul r1.y, r1.y, c6.x
add r1.xy, r1, c5.zwzw
mul r1.xy, r1, c4.x
texld r1, r1, s1
log r2.x, r1.x
log r2.y, r1.y
log r2.z, r1.z
mov r3.x, c1.w
mov r3.y, c2.w
mov r3.z, c3.w
add r3.xyz, r3, -r2
mul r0.xyz, r0, r3
mov oC0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                Vector 0 [_Color]
                Vector 1 [zelta_SHAr]
                Vector 2 [zelta_SHAg]
                Vector 3 [zelta_SHAb]
                Vector 5 [_ScreenParams]
                Vector 6 [_ProjectionParams]
                SetTexture 0 [_MainTex] 2D
                SetTexture 1 [_LightBuffer] 2D
                "ps_3_0
def c4, 0.5, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1
dcl_2d s0
dcl_2d s1
texld r0, v0, s0
mul r0, r0, c0
rcp r1.x, v1.w
mul r1.xy, v1, r1.x
mul r1.y, r1.y, c6.x
add r1.xy, r1, c5.zwzw
mul r1.xy, r1, c4.x
texld r1, r1, s1
mov r2.xyz, r1
mov r3.x, c1.w
mov r3.y, c2.w
mov r3.z, c3.w
add r3.xyz, r3, r2
mul r0.xyz, r0, r3
mov oC0, r0
"
            }
        }
    }
}

SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] }
        Lighting On
        SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
    }
}

Fallback "VertexLit"
}
