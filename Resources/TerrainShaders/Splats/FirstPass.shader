// The first splat pass of a terrain patch: four splat textures blended by the channels of the control
// texture, lit by the main directional light (its screen-space shadow received) and the ambient light.
// Further groups of four splats are added by the add pass; distant patches draw the base map with
// "Diffuse".
Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
Properties {
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    // The base map, which the terrain sets on every pass material that has it.
    _MainTex ("BaseMap (RGB)", 2D) = "white" {}
    // Read only by the "Diffuse" fallback's fixed-function pass (devices without these programs): a
    // fallback brings none of its own properties, and without it the ground would be lit black.
    _Color ("Main Color", Color) = (1,1,1,1)
}

SubShader {
    Tags { "SplatCount" = "4" "Queue" = "Geometry-100" "RenderType" = "Opaque" }
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_Control_ST]
                Vector 16 [_Splat0_ST]
                Vector 32 [_Splat1_ST]
                Vector 48 [_Splat2_ST]
                Vector 64 [_Splat3_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedapeigminbneagojdoieopffmbjdapbniabaaaaaameafaaaaaeaaaaaa
                daaaaaaakeaaaaaafmabaaaadaaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheolaaaaaaaafaaaaaaaiaaaaaaiaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaijaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                apaaaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaapaaaaaajlaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaahaiaaaakeaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaeaaaaaaapaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeef
                fiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaafdeieefc
                mmacaaaaeaaaabaaldaaaaaafjaaaaaeaciacaaaaaaaaaaaafaaaaaafjaaaaae
                aciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaa
                abaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaagfaaaaad
                pccabaaaabaaaaaagfaaaaadpccabaaaacaaaaaagfaaaaadhccabaaaadaaaaaa
                ghaaaaaepccabaaaaeaaaaaaabaaaaaagiaaaaacacaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                acaaaaaaegiacaaaaaaaaaaaaaaaaaaaogikcaaaaaaaaaaaaaaaaaaadcaaaaal
                dccabaaaabaaaaaaegbabaaaacaaaaaaegiacaaaaaaaaaaaabaaaaaaogikcaaa
                aaaaaaaaabaaaaaadcaaaaalmccabaaaabaaaaaaagbebaaaacaaaaaaagiecaaa
                aaaaaaaaacaaaaaaagiocaaaaaaaaaaaacaaaaaadcaaaaaldccabaaaacaaaaaa
                egbabaaaacaaaaaaegiacaaaaaaaaaaaadaaaaaaogikcaaaaaaaaaaaadaaaaaa
                dcaaaaalmccabaaaacaaaaaaagbebaaaacaaaaaaagiecaaaaaaaaaaaaeaaaaaa
                agiocaaaaaaaaaaaaeaaaaaabaaaaaaibcaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabaaaaaaabaaaaaaiccaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabbaaaaaabaaaaaaiecaabaaaabaaaaaaegbcbaaaabaaaaaa
                egiccaaaabaaaaaabcaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaaabaaaaaa
                egacbaaaabaaaaaaeeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaah
                hccabaaaadaaaaaaegacbaaaabaaaaaapgapbaaaabaaaaaadgaaaaafpccabaaa
                aeaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjimabaaaaimabaaaaaaacpopp
                fiabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaa
                dpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaac
                afaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapiaaaaaffja
                abaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapia
                acaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeia
                aeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaeaaaaaeabaaadoaacaaaeja
                abaaaekaabaakokaaeaaaaaeabaaamoaacaaeajaacaaeakaacaaoakaaeaaaaae
                acaaadoaacaaaejaadaaaekaadaakokaaeaaaaaeacaaamoaacaaeajaaeaaeaka
                aeaaoakaaiaaaaadabaaabiaabaacejabaaacekaaiaaaaadabaaaciaabaaceja
                bbaacekaaiaaaaadabaaaeiaabaacejabcaacekaaiaaaaadabaaaiiaabaaceia
                abaaceiaahaaaaacabaaaiiaabaappiaafaaaaadadaaahoaabaaceiaabaappia
                aeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaammaaaaaoeia
                ppppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 160
                Vector 0 [_Control_ST]
                Vector 16 [_Splat0_ST]
                Vector 32 [_Splat1_ST]
                Vector 48 [_Splat2_ST]
                Vector 64 [_Splat3_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 256 [_World2Object] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedjdfkebcchgigahcahgpdbdfoapbkceppabaaaaaabeagaaaaaeaaaaaa
                daaaaaaakeaaaaaaiaabaaaaheaeaaaaejfdeheogmaaaaaaadaaaaaaaiaaaaaa
                faaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafjaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaagaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaadadaaaafaepfdejfeejepeoaaeoepfcenebemaafeeffiedepepfcee
                aaklklklepfdeheoneaaaaaaagaaaaaaaiaaaaaajiaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaakbaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                apaaaaaakkaaaaaaacaaaaaaaaaaaaaaadaaaaaaacaaaaaaapaaaaaaldaaaaaa
                adaaaaaaaaaaaaaaadaaaaaaadaaaaaaahaiaaaalmaaaaaaaeaaaaaaaaaaaaaa
                adaaaaaaaeaaaaaaapaaaaaamfaaaaaaaaaaaaaaabaaaaaaadaaaaaaafaaaaaa
                apaaaaaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafe
                effiedepepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklkl
                fdeieefcomacaaaaeaaaabaallaaaaaafjaaaaaeaciacaaaaaaaaaaaafaaaaaa
                fjaaaaaeaciacaaaabaaaaaabeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaad
                hcbabaaaabaaaaaafpaaaaaddcbabaaaacaaaaaagfaaaaaddccabaaaaaaaaaaa
                gfaaaaadpccabaaaabaaaaaagfaaaaadpccabaaaacaaaaaagfaaaaadhccabaaa
                adaaaaaagfaaaaadpccabaaaaeaaaaaaghaaaaaepccabaaaafaaaaaaabaaaaaa
                giaaaaacacaaaaaadiaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaa
                abaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaaaaaaaaa
                agbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaa
                abaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaaldccabaaaaaaaaaaaegbabaaaacaaaaaaegiacaaaaaaaaaaaaaaaaaaa
                ogikcaaaaaaaaaaaaaaaaaaadcaaaaaldccabaaaabaaaaaaegbabaaaacaaaaaa
                egiacaaaaaaaaaaaabaaaaaaogikcaaaaaaaaaaaabaaaaaadcaaaaalmccabaaa
                abaaaaaaagbebaaaacaaaaaaagiecaaaaaaaaaaaacaaaaaaagiocaaaaaaaaaaa
                acaaaaaadcaaaaaldccabaaaacaaaaaaegbabaaaacaaaaaaegiacaaaaaaaaaaa
                adaaaaaaogikcaaaaaaaaaaaadaaaaaadcaaaaalmccabaaaacaaaaaaagbebaaa
                acaaaaaaagiecaaaaaaaaaaaaeaaaaaaagiocaaaaaaaaaaaaeaaaaaabaaaaaai
                bcaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabaaaaaaabaaaaaai
                ccaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabbaaaaaabaaaaaai
                ecaabaaaabaaaaaaegbcbaaaabaaaaaaegiccaaaabaaaaaabcaaaaaabaaaaaah
                icaabaaaabaaaaaaegacbaaaabaaaaaaegacbaaaabaaaaaaeeaaaaaficaabaaa
                abaaaaaapgapbaaaabaaaaaadiaaaaahhccabaaaadaaaaaaegacbaaaabaaaaaa
                pgapbaaaabaaaaaadgaaaaafpccabaaaaeaaaaaaegaobaaaaaaaaaaadgaaaaaf
                pccabaaaafaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjjiabaaaajiabaaaa
                aaacpoppgeabaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapja
                bpaaaaacafaaabiaabaaahjabpaaaaacafaaaciaacaaadjaafaaaaadaaaaapia
                aaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaae
                aaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappja
                aaaaoeiaaeaaaaaeaaaaadoaacaaaejaaaaaaekaaaaakokaaeaaaaaeabaaadoa
                acaaaejaabaaaekaabaakokaaeaaaaaeabaaamoaacaaeajaacaaeakaacaaoaka
                aeaaaaaeacaaadoaacaaaejaadaaaekaadaakokaaeaaaaaeacaaamoaacaaeaja
                aeaaeakaaeaaoakaaiaaaaadabaaabiaabaacejabaaacekaaiaaaaadabaaacia
                abaacejabbaacekaaiaaaaadabaaaeiaabaacejabcaacekaaiaaaaadabaaaiia
                abaaceiaabaaceiaahaaaaacabaaaiiaabaappiaafaaaaadadaaahoaabaaceia
                abaappiaabaaaaacaeaaapoaaaaaoeiaaeaaaaaeaaaaadmaaaaappiaeaaaoeka
                aaaaoeiaabaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _Control_ST;
uniform vec4 _Splat0_ST;
uniform vec4 _Splat1_ST;
uniform vec4 _Splat2_ST;
uniform vec4 _Splat3_ST;
uniform mat4 _World2Object;
varying vec2 xlv_CONTROL;
varying vec4 xlv_SPLAT01;
varying vec4 xlv_SPLAT23;
varying vec3 xlv_NORMAL;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    // The patch's texture coordinates run 0..1 across the whole terrain: the control texture covers it
    // once, each splat repeats by its own tiling.
    vec2 uv = gl_MultiTexCoord0.xy;
    xlv_CONTROL = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_SPLAT01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_SPLAT23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
varying vec2 xlv_CONTROL;
varying vec4 xlv_SPLAT01;
varying vec4 xlv_SPLAT23;
varying vec3 xlv_NORMAL;
void main ()
{
    // Each channel of the control texture weighs one of this pass's four splats.
    vec4 control = texture2D(_Control, xlv_CONTROL);
    vec3 albedo = control.r * texture2D(_Splat0, xlv_SPLAT01.xy).rgb +
                  control.g * texture2D(_Splat1, xlv_SPLAT01.zw).rgb +
                  control.b * texture2D(_Splat2, xlv_SPLAT23.xy).rgb +
                  control.a * texture2D(_Splat3, xlv_SPLAT23.zw).rgb;
    float shadow = 1.0;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz)));
    vec3 ambient = vec3(zelta_SHAr.w, zelta_SHAg.w, zelta_SHAb.w);
    gl_FragColor = vec4(albedo * (ambient + _LightColor0.rgb * (diffuse * shadow * 2.0)), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _Control_ST;
uniform vec4 _Splat0_ST;
uniform vec4 _Splat1_ST;
uniform vec4 _Splat2_ST;
uniform vec4 _Splat3_ST;
uniform mat4 _World2Object;
varying vec2 xlv_CONTROL;
varying vec4 xlv_SPLAT01;
varying vec4 xlv_SPLAT23;
varying vec3 xlv_NORMAL;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    // The patch's texture coordinates run 0..1 across the whole terrain: the control texture covers it
    // once, each splat repeats by its own tiling.
    vec2 uv = gl_MultiTexCoord0.xy;
    xlv_CONTROL = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_SPLAT01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_SPLAT23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
varying vec2 xlv_CONTROL;
varying vec4 xlv_SPLAT01;
varying vec4 xlv_SPLAT23;
varying vec3 xlv_NORMAL;
varying vec4 xlv_SCREEN;
void main ()
{
    // Each channel of the control texture weighs one of this pass's four splats.
    vec4 control = texture2D(_Control, xlv_CONTROL);
    vec3 albedo = control.r * texture2D(_Splat0, xlv_SPLAT01.xy).rgb +
                  control.g * texture2D(_Splat1, xlv_SPLAT01.zw).rgb +
                  control.b * texture2D(_Splat2, xlv_SPLAT23.xy).rgb +
                  control.a * texture2D(_Splat3, xlv_SPLAT23.zw).rgb;
    // The main light's shadow, collected into screen space before the scene was drawn.
    float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz)));
    vec3 ambient = vec3(zelta_SHAr.w, zelta_SHAg.w, zelta_SHAb.w);
    gl_FragColor = vec4(albedo * (ambient + _LightColor0.rgb * (diffuse * shadow * 2.0)), 0.0);
}
#endif
"
            }
            // Direct3D 9: the same as the OpenGL programs, in shader model 3 assembly.
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_World2Object]
                Vector 8 [_Control_ST]
                Vector 9 [_Splat0_ST]
                Vector 10 [_Splat1_ST]
                Vector 11 [_Splat2_ST]
                Vector 12 [_Splat3_ST]
                "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dcl_texcoord3 o4
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov o0, r0
mad o1.xy, v2, c8, c8.zwzw
mad o2.xy, v2, c9, c9.zwzw
mad o2.zw, v2.xyxy, c10.xyxy, c10
mad o3.xy, v2, c11, c11.zwzw
mad o3.zw, v2.xyxy, c12.xyxy, c12
mul r1.xyz, c4, v1.x
mad r1.xyz, c5, v1.y, r1
mad r1.xyz, c6, v1.z, r1
nrm r2.xyz, r1
mov o4.xyz, r2
"
            }
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_World2Object]
                Vector 8 [_Control_ST]
                Vector 9 [_Splat0_ST]
                Vector 10 [_Splat1_ST]
                Vector 11 [_Splat2_ST]
                Vector 12 [_Splat3_ST]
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
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov o0, r0
mad o1.xy, v2, c8, c8.zwzw
mad o2.xy, v2, c9, c9.zwzw
mad o2.zw, v2.xyxy, c10.xyxy, c10
mad o3.xy, v2, c11, c11.zwzw
mad o3.zw, v2.xyxy, c12.xyxy, c12
mul r1.xyz, c4, v1.x
mad r1.xyz, c5, v1.y, r1
mad r1.xyz, c6, v1.z, r1
nrm r2.xyz, r1
mov o4.xyz, r2
mov o5, r0
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/TerrainAndTreeShadersD3D11Tests.cpp.
        Program "fp" {
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" }
                ConstBuffer "$Globals" 160
                Vector 80 [_LightColor0]
                Vector 96 [_WorldSpaceLightPos0]
                Vector 112 [zelta_SHAr]
                Vector 128 [zelta_SHAg]
                Vector 144 [zelta_SHAb]
                BindCB "$Globals" 0
                SetTexture 0 [_Control] 2D 0
                SetTexture 1 [_Splat0] 2D 1
                SetTexture 2 [_Splat1] 2D 2
                SetTexture 3 [_Splat2] 2D 3
                SetTexture 4 [_Splat3] 2D 4
                "ps_4_0
                eefiecedhncdkekfpgjkpjjjbicbjfbgoocmhkfoabaaaaaaciahaaaaaeaaaaaa
                daaaaaaameaaaaaapiaaaaaaniaeaaaaejfdeheoimaaaaaaaeaaaaaaaiaaaaaa
                giaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaahbaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaapapaaaahkaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaapapaaaaidaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaahahaaaa
                feeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedep
                epfceeaaepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcniadaaaa
                eaaaaaaapgaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaaabaaaaaa
                fibiaaaeaahabaaaabaaaaaaffffaaaafkaaaaadaagabaaaacaaaaaafibiaaae
                aahabaaaacaaaaaaffffaaaafkaaaaadaagabaaaadaaaaaafibiaaaeaahabaaa
                adaaaaaaffffaaaafkaaaaadaagabaaaaeaaaaaafibiaaaeaahabaaaaeaaaaaa
                ffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaadpcbabaaaabaaaaaagcbaaaad
                pcbabaaaacaaaaaagcbaaaadhcbabaaaadaaaaaagfaaaaadpccabaaaaaaaaaaa
                giaaaaacafaaaaaaefaaaaajpcaabaaaaaaaaaaaegbabaaaaaaaaaaaeghobaaa
                aaaaaaaaaagabaaaaaaaaaaaefaaaaajpcaabaaaabaaaaaaegbabaaaabaaaaaa
                eghobaaaabaaaaaaaagabaaaabaaaaaadiaaaaahhcaabaaaabaaaaaaegacbaaa
                abaaaaaaagaabaaaaaaaaaaaefaaaaajpcaabaaaacaaaaaaogbkbaaaabaaaaaa
                eghobaaaacaaaaaaaagabaaaacaaaaaadcaaaaajhcaabaaaabaaaaaaegacbaaa
                acaaaaaafgafbaaaaaaaaaaaegacbaaaabaaaaaaefaaaaajpcaabaaaacaaaaaa
                egbabaaaacaaaaaaeghobaaaadaaaaaaaagabaaaadaaaaaadcaaaaajhcaabaaa
                abaaaaaaegacbaaaacaaaaaakgakbaaaaaaaaaaaegacbaaaabaaaaaaefaaaaaj
                pcaabaaaacaaaaaaogbkbaaaacaaaaaaeghobaaaaeaaaaaaaagabaaaaeaaaaaa
                dcaaaaajhcaabaaaabaaaaaaegacbaaaacaaaaaapgapbaaaaaaaaaaaegacbaaa
                abaaaaaabaaaaaahicaabaaaadaaaaaaegbcbaaaadaaaaaaegbcbaaaadaaaaaa
                eeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaadiaaaaahhcaabaaaadaaaaaa
                egbcbaaaadaaaaaapgapbaaaadaaaaaabaaaaaajicaabaaaaeaaaaaaegiccaaa
                aaaaaaaaagaaaaaaegiccaaaaaaaaaaaagaaaaaaeeaaaaaficaabaaaaeaaaaaa
                pgapbaaaaeaaaaaadiaaaaaihcaabaaaaeaaaaaaegiccaaaaaaaaaaaagaaaaaa
                pgapbaaaaeaaaaaabaaaaaahbcaabaaaadaaaaaaegacbaaaadaaaaaaegacbaaa
                aeaaaaaadeaaaaakbcaabaaaadaaaaaaagaabaaaadaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaahbcaabaaaadaaaaaaagaabaaaadaaaaaa
                agaabaaaadaaaaaadgaaaaagbcaabaaaaeaaaaaapgipcaaaaaaaaaaaahaaaaaa
                dgaaaaagccaabaaaaeaaaaaapgipcaaaaaaaaaaaaiaaaaaadgaaaaagecaabaaa
                aeaaaaaapgipcaaaaaaaaaaaajaaaaaadcaaaaakhcaabaaaadaaaaaaegiccaaa
                aaaaaaaaafaaaaaaagaabaaaadaaaaaaegacbaaaaeaaaaaadiaaaaahhccabaaa
                aaaaaaaaegacbaaaabaaaaaaegacbaaaadaaaaaadgaaaaaiiccabaaaaaaaaaaa
                aceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjeiacaaaa
                eiacaaaaaaacppppaeacaaaaeeaaaaaaabaadiaaaaaaeeaaaaaaeeaaafaaceaa
                aaaaeeaaaaaaaaaaabaaabaaacaaacaaadaaadaaaeaaaeaaaaaaaaaaakaaaaaa
                aaaaaaaaabacppppfbaaaaafakaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                bpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaajaabaiapkabpaaaaacaaaaaaja
                acaiapkabpaaaaacaaaaaajaadaiapkabpaaaaacaaaaaajaaeaiapkabpaaaaac
                aaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaaplabpaaaaacaaaaaaiaacaaapla
                bpaaaaacaaaaaaiaadaaahlaecaaaaadaaaaapiaaaaaaelaaaaioekaecaaaaad
                abaaapiaabaaaelaabaioekaafaaaaadabaaahiaabaaceiaaaaaaaiaecaaaaad
                acaaapiaabaakolaacaioekaaeaaaaaeabaaahiaacaaceiaaaaaffiaabaaceia
                ecaaaaadacaaapiaacaaaelaadaioekaaeaaaaaeabaaahiaacaaceiaaaaakkia
                abaaceiaecaaaaadacaaapiaacaakolaaeaioekaaeaaaaaeabaaahiaacaaceia
                aaaappiaabaaceiaaiaaaaadadaaaiiaadaacelaadaacelaahaaaaacadaaaiia
                adaappiaafaaaaadadaaahiaadaacelaadaappiaaiaaaaadaeaaaiiaagaaceka
                agaacekaahaaaaacaeaaaiiaaeaappiaafaaaaadaeaaahiaagaacekaaeaappia
                aiaaaaadadaaabiaadaaceiaaeaaceiaalaaaaadadaaabiaadaaaaiaakaaoeka
                acaaaaadadaaabiaadaaaaiaadaaaaiaabaaaaacaeaaabiaahaappkaabaaaaac
                aeaaaciaaiaappkaabaaaaacaeaaaeiaajaappkaaeaaaaaeadaaahiaafaaceka
                adaaaaiaaeaaceiaafaaaaadaaaiahiaabaaceiaadaaceiaabaaaaacaaaiaiia
                akaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                ConstBuffer "$Globals" 176
                Vector 80 [_LightColor0]
                Vector 96 [_WorldSpaceLightPos0]
                Vector 112 [zelta_SHAr]
                Vector 128 [zelta_SHAg]
                Vector 144 [zelta_SHAb]
                Vector 160 [_ProjectionParams]
                BindCB "$Globals" 0
                SetTexture 0 [_Control] 2D 0
                SetTexture 1 [_Splat0] 2D 1
                SetTexture 2 [_Splat1] 2D 2
                SetTexture 3 [_Splat2] 2D 3
                SetTexture 4 [_Splat3] 2D 4
                SetTexture 5 [_ShadowMapTexture] 2D 5
                "ps_4_0
                eefiecedpdgcmgnkiigokiaibkcfimafnljpgpajabaaaaaaneaiaaaaaeaaaaaa
                daaaaaaaoiaaaaaabmabaaaapaafaaaaejfdeheolaaaaaaaafaaaaaaaiaaaaaa
                iaaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaaijaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaapapaaaajcaaaaaaacaaaaaaaaaaaaaaadaaaaaa
                acaaaaaaapapaaaajlaaaaaaadaaaaaaaaaaaaaaadaaaaaaadaaaaaaahahaaaa
                keaaaaaaaeaaaaaaaaaaaaaaadaaaaaaaeaaaaaaapapaaaafeeffiedepepfcee
                aafeeffiedepepfceeaafeeffiedepepfceeaafeeffiedepepfceeaafeeffied
                epepfceeaaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefc
                mmaeaaaaeaaaaaaaddabaaaafjaaaaaeaciacaaaaaaaaaaaalaaaaaafkaaaaad
                aagabaaaaaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaafkaaaaadaagabaaa
                abaaaaaafibiaaaeaahabaaaabaaaaaaffffaaaafkaaaaadaagabaaaacaaaaaa
                fibiaaaeaahabaaaacaaaaaaffffaaaafkaaaaadaagabaaaadaaaaaafibiaaae
                aahabaaaadaaaaaaffffaaaafkaaaaadaagabaaaaeaaaaaafibiaaaeaahabaaa
                aeaaaaaaffffaaaafkaaaaadaagabaaaafaaaaaafibiaaaeaahabaaaafaaaaaa
                ffffaaaagcbaaaaddcbabaaaaaaaaaaagcbaaaadpcbabaaaabaaaaaagcbaaaad
                pcbabaaaacaaaaaagcbaaaadhcbabaaaadaaaaaagcbaaaadpcbabaaaaeaaaaaa
                gfaaaaadpccabaaaaaaaaaaagiaaaaacagaaaaaaefaaaaajpcaabaaaaaaaaaaa
                egbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaaefaaaaajpcaabaaa
                abaaaaaaegbabaaaabaaaaaaeghobaaaabaaaaaaaagabaaaabaaaaaadiaaaaah
                hcaabaaaabaaaaaaegacbaaaabaaaaaaagaabaaaaaaaaaaaefaaaaajpcaabaaa
                acaaaaaaogbkbaaaabaaaaaaeghobaaaacaaaaaaaagabaaaacaaaaaadcaaaaaj
                hcaabaaaabaaaaaaegacbaaaacaaaaaafgafbaaaaaaaaaaaegacbaaaabaaaaaa
                efaaaaajpcaabaaaacaaaaaaegbabaaaacaaaaaaeghobaaaadaaaaaaaagabaaa
                adaaaaaadcaaaaajhcaabaaaabaaaaaaegacbaaaacaaaaaakgakbaaaaaaaaaaa
                egacbaaaabaaaaaaefaaaaajpcaabaaaacaaaaaaogbkbaaaacaaaaaaeghobaaa
                aeaaaaaaaagabaaaaeaaaaaadcaaaaajhcaabaaaabaaaaaaegacbaaaacaaaaaa
                pgapbaaaaaaaaaaaegacbaaaabaaaaaabaaaaaahicaabaaaadaaaaaaegbcbaaa
                adaaaaaaegbcbaaaadaaaaaaeeaaaaaficaabaaaadaaaaaapgapbaaaadaaaaaa
                diaaaaahhcaabaaaadaaaaaaegbcbaaaadaaaaaapgapbaaaadaaaaaabaaaaaaj
                icaabaaaaeaaaaaaegiccaaaaaaaaaaaagaaaaaaegiccaaaaaaaaaaaagaaaaaa
                eeaaaaaficaabaaaaeaaaaaapgapbaaaaeaaaaaadiaaaaaihcaabaaaaeaaaaaa
                egiccaaaaaaaaaaaagaaaaaapgapbaaaaeaaaaaabaaaaaahbcaabaaaadaaaaaa
                egacbaaaadaaaaaaegacbaaaaeaaaaaadeaaaaakbcaabaaaadaaaaaaagaabaaa
                adaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaibaaaaafbcaabaaa
                afaaaaaapgbpbaaaaeaaaaaadiaaaaahdcaabaaaafaaaaaaegbabaaaaeaaaaaa
                agaabaaaafaaaaaadiaaaaaiccaabaaaafaaaaaafgafbaaaafaaaaaaagiacaaa
                aaaaaaaaakaaaaaadcaaaaapdcaabaaaafaaaaaaegaabaaaafaaaaaaaceaaaaa
                aaaaaadpaaaaaadpaaaaaadpaaaaaadpaceaaaaaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpefaaaaajpcaabaaaafaaaaaaegaabaaaafaaaaaaeghobaaaafaaaaaa
                aagabaaaafaaaaaadiaaaaahbcaabaaaadaaaaaaagaabaaaadaaaaaaagaabaaa
                afaaaaaaaaaaaaahbcaabaaaadaaaaaaagaabaaaadaaaaaaagaabaaaadaaaaaa
                dgaaaaagbcaabaaaaeaaaaaapgipcaaaaaaaaaaaahaaaaaadgaaaaagccaabaaa
                aeaaaaaapgipcaaaaaaaaaaaaiaaaaaadgaaaaagecaabaaaaeaaaaaapgipcaaa
                aaaaaaaaajaaaaaadcaaaaakhcaabaaaadaaaaaaegiccaaaaaaaaaaaafaaaaaa
                agaabaaaadaaaaaaegacbaaaaeaaaaaadiaaaaahhccabaaaaaaaaaaaegacbaaa
                abaaaaaaegacbaaaadaaaaaadgaaaaaiiccabaaaaaaaaaaaaceaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjnmacaaaanmacaaaaaaacpppp
                jeacaaaaeiaaaaaaabaadmaaaaaaeiaaaaaaeiaaagaaceaaaaaaeiaaaaaaaaaa
                abaaabaaacaaacaaadaaadaaaeaaaeaaafaaafaaaaaaaaaaakaaaaaaaaaaaaaa
                abacppppfbaaaaafakaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaafbaaaaaf
                alaaapkaaaaaaadpaaaaaadpaaaaaadpaaaaaadpbpaaaaacaaaaaajaaaaiapka
                bpaaaaacaaaaaajaabaiapkabpaaaaacaaaaaajaacaiapkabpaaaaacaaaaaaja
                adaiapkabpaaaaacaaaaaajaaeaiapkabpaaaaacaaaaaajaafaiapkabpaaaaac
                aaaaaaiaaaaaadlabpaaaaacaaaaaaiaabaaaplabpaaaaacaaaaaaiaacaaapla
                bpaaaaacaaaaaaiaadaaahlabpaaaaacaaaaaaiaaeaaaplaecaaaaadaaaaapia
                aaaaaelaaaaioekaecaaaaadabaaapiaabaaaelaabaioekaafaaaaadabaaahia
                abaaceiaaaaaaaiaecaaaaadacaaapiaabaakolaacaioekaaeaaaaaeabaaahia
                acaaceiaaaaaffiaabaaceiaecaaaaadacaaapiaacaaaelaadaioekaaeaaaaae
                abaaahiaacaaceiaaaaakkiaabaaceiaecaaaaadacaaapiaacaakolaaeaioeka
                aeaaaaaeabaaahiaacaaceiaaaaappiaabaaceiaaiaaaaadadaaaiiaadaacela
                adaacelaahaaaaacadaaaiiaadaappiaafaaaaadadaaahiaadaacelaadaappia
                aiaaaaadaeaaaiiaagaacekaagaacekaahaaaaacaeaaaiiaaeaappiaafaaaaad
                aeaaahiaagaacekaaeaappiaaiaaaaadadaaabiaadaaceiaaeaaceiaalaaaaad
                adaaabiaadaaaaiaakaaoekaagaaaaacafaaabiaaeaapplaafaaaaadafaaadia
                aeaaaelaafaaaaiaafaaaaadafaaaciaafaaffiaakaaaakaaeaaaaaeafaaadia
                afaaaeiaalaaoekaalaaoekaecaaaaadafaaapiaafaaaeiaafaioekaafaaaaad
                adaaabiaadaaaaiaafaaaaiaacaaaaadadaaabiaadaaaaiaadaaaaiaabaaaaac
                aeaaabiaahaappkaabaaaaacaeaaaciaaiaappkaabaaaaacaeaaaeiaajaappka
                aeaaaaaeadaaahiaafaacekaadaaaaiaaeaaceiaafaaaaadaaaiahiaabaaceia
                adaaceiaabaaaaacaaaiaiiaakaaoekappppaaaa"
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
                Vector 0 [_LightColor0]
                Vector 1 [_WorldSpaceLightPos0]
                Vector 2 [zelta_SHAr]
                Vector 3 [zelta_SHAg]
                Vector 4 [zelta_SHAb]
                SetTexture 0 [_Control] 2D
                SetTexture 1 [_Splat0] 2D
                SetTexture 2 [_Splat1] 2D
                SetTexture 3 [_Splat2] 2D
                SetTexture 4 [_Splat3] 2D
                "ps_3_0
def c6, 0, 2, 1, 0.5
dcl_texcoord0 v0.xy
dcl_texcoord1 v1
dcl_texcoord2 v2
dcl_texcoord3 v3.xyz
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
dcl_2d s4
texld r0, v0, s0
texld r1, v1, s1
mul r2.xyz, r0.x, r1
texld r1, v1.zwzw, s2
mad r2.xyz, r0.y, r1, r2
texld r1, v2, s3
mad r2.xyz, r0.z, r1, r2
texld r1, v2.zwzw, s4
mad r2.xyz, r0.w, r1, r2
nrm r3.xyz, v3
mov r4.xyz, c1
nrm r5.xyz, r4
dp3 r3.x, r3, r5
max r3.x, r3.x, c6.x
mul r3.x, r3.x, c6.y
mov r4.x, c2.w
mov r4.y, c3.w
mov r4.z, c4.w
mad r4.xyz, c0, r3.x, r4
mul r2.xyz, r2, r4
mov r2.w, c6.x
mov oC0, r2
"
            }
            // The collected shadow is read at the pixel's screen position. Render textures are drawn with the
            // projection inverted on this device, so their rows run as OpenGL's: while one is the target the
            // position's y comes upside down, and _ProjectionParams.x (-1 then, else 1) turns it back. Pixel
            // centres lie on whole coordinates here, so the lookup moves half a texel in: (position +
            // _ScreenParams.zw) / 2, zw being 1 plus one texel of the screen-sized texture.
            SubProgram "d3d9 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                Vector 0 [_LightColor0]
                Vector 1 [_WorldSpaceLightPos0]
                Vector 2 [zelta_SHAr]
                Vector 3 [zelta_SHAg]
                Vector 4 [zelta_SHAb]
                Vector 5 [_ScreenParams]
                Vector 8 [_ProjectionParams]
                SetTexture 0 [_Control] 2D
                SetTexture 1 [_Splat0] 2D
                SetTexture 2 [_Splat1] 2D
                SetTexture 3 [_Splat2] 2D
                SetTexture 4 [_Splat3] 2D
                SetTexture 5 [_ShadowMapTexture] 2D
                "ps_3_0
def c6, 0, 2, 1, 0.5
def c7, 0.5, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1
dcl_texcoord2 v2
dcl_texcoord3 v3.xyz
dcl_texcoord4 v4
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
dcl_2d s4
dcl_2d s5
texld r0, v0, s0
texld r1, v1, s1
mul r2.xyz, r0.x, r1
texld r1, v1.zwzw, s2
mad r2.xyz, r0.y, r1, r2
texld r1, v2, s3
mad r2.xyz, r0.z, r1, r2
texld r1, v2.zwzw, s4
mad r2.xyz, r0.w, r1, r2
nrm r3.xyz, v3
mov r4.xyz, c1
nrm r5.xyz, r4
dp3 r3.x, r3, r5
max r3.x, r3.x, c6.x
mul r3.x, r3.x, c6.y
rcp r6.x, v4.w
mul r6.xy, v4, r6.x
mul r6.y, r6.y, c8.x
add r6.xy, r6, c5.zwzw
mul r6.xy, r6, c7.x
texld r6, r6, s5
mul r3.x, r3.x, r6.x
mov r4.x, c2.w
mov r4.y, c3.w
mov r4.z, c4.w
mad r4.xyz, c0, r3.x, r4
mul r2.xyz, r2, r4
mov r2.w, c6.x
mov oC0, r2
"
            }
        }
    }
}
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"
Dependency "BaseMapShader" = "Diffuse"

Fallback "Diffuse"
}
