// Cut out where the alpha is at or below _Cutoff, elsewhere solid and lit per vertex with a specular
// highlight; its shadow has the same holes. The other cut-out shaders fall back to it for their shadows.
Shader "Transparent/Cutout/VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 0)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.078125
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Range (0, 1)) = 0.5
}
SubShader {
    Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
    LOD 100
    // Drawn only where the alpha (the texture's times _Color's) is above _Cutoff, solid there.
    AlphaTest Greater [_Cutoff]
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] Specular [_SpecColor] }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * primary Double, texture * constant }
    }

    // Depth from the light (a point light's distance), as VertexLit's caster writes it, only where the
    // alpha (the texture's times _Color's) reaches _Cutoff: the shadow has the surface's holes. The
    // programs cut the holes themselves; the fixed alpha test is off here, since the point light's caster
    // writes part of its distance into the alpha.
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode" = "ShadowCaster" }
        Fog { Mode Off }
        ZWrite On ZTest LEqual Cull Off
        AlphaTest Off
        Offset 1, 1
        Program "vp" {
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 64
                Vector 0 [zelta_LightShadowBias]
                Vector 16 [_MainTex_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedlbkemakhiinfnocllgiooddpndpojijmabaaaaaaimadaaaaaeaaaaaa
                daaaaaaaieaaaaaanmaaaaaaheacaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaadadaaaafaepfdejfeejepeoaafeeffiedepepfc
                eeaaklklepfdeheofaaaaaaaacaaaaaaaiaaaaaadiaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaadamaaaaebaaaaaaaaaaaaaaabaaaaaaadaaaaaaabaaaaaa
                apaaaaaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklklfdeieefc
                jaabaaaaeaaaabaageaaaaaafjaaaaaeaciacaaaaaaaaaaaacaaaaaafjaaaaae
                aciacaaaabaaaaaaaeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaaddcbabaaa
                abaaaaaagfaaaaaddccabaaaaaaaaaaaghaaaaaepccabaaaabaaaaaaabaaaaaa
                giaaaaacacaaaaaadiaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaa
                abaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaaaaaaaaa
                agbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaa
                abaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaa
                diaaaaaibcaabaaaabaaaaaaagiacaaaaaaaaaaaaaaaaaaapgapbaaaaaaaaaaa
                dcaaaaamecaabaaaaaaaaaaaagaabaaaabaaaaaaaceaaaaaaaaaaadpaaaaaadp
                aaaaaadpaaaaaadpkgakbaaaaaaaaaaadcaaaaaldccabaaaaaaaaaaaegbabaaa
                abaaaaaaegiacaaaaaaaaaaaabaaaaaaogikcaaaaaaaaaaaabaaaaaadgaaaaaf
                pccabaaaabaaaaaaegaobaaaaaaaaaaadoaaaaabebgpgodjbaabaaaabaabaaaa
                aaacpoppnmaaaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaa
                aaaaaaaadpaaaaaaaaaaaaaaaaaaeaaaabacpoppfbaaaaafebaaapkaaaaaaadp
                aaaaaadpaaaaaadpaaaaaadpbpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabia
                abaaadjaafaaaaadaaaaapiaaaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoeka
                aaaaaajaaaaaoeiaaeaaaaaeaaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaae
                aaaaapiaadaaoekaaaaappjaaaaaoeiaafaaaaadabaaabiaaaaaaakaaaaappia
                aeaaaaaeaaaaaeiaabaaaaiaebaaoekaaaaakkiaaeaaaaaeaaaaadoaabaaaeja
                abaaaekaabaakokaaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaac
                aaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                ConstBuffer "$Globals" 64
                Vector 0 [_LightPositionRange]
                Vector 16 [_MainTex_ST]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedimackcdnmlflhalgofcphbdfakmkpppgabaaaaaaeeaeaaaaaeaaaaaa
                daaaaaaaieaaaaaapmaaaaaaamadaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaadadaaaafaepfdejfeejepeoaafeeffiedepepfc
                eeaaklklepfdeheohaaaaaaaadaaaaaaaiaaaaaafaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaahaiaaaafjaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                adamaaaagcaaaaaaaaaaaaaaabaaaaaaadaaaaaaacaaaaaaapaaaaaafeeffied
                epepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklfdeieefc
                aiacaaaaeaaaabaaicaaaaaafjaaaaaeaciacaaaaaaaaaaaacaaaaaafjaaaaae
                aciacaaaabaaaaaabaaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaaddcbabaaa
                abaaaaaagfaaaaadhccabaaaaaaaaaaagfaaaaaddccabaaaabaaaaaaghaaaaae
                pccabaaaacaaaaaaabaaaaaagiaaaaacacaaaaaadiaaaaaipcaabaaaaaaaaaaa
                fgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaa
                egiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaa
                aaaaaaaaegaobaaaaaaaaaaadiaaaaaipcaabaaaabaaaaaaegiocaaaabaaaaaa
                anaaaaaafgbfbaaaaaaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaabaaaaaa
                amaaaaaaagbabaaaaaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaaabaaaaaa
                egiocaaaabaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaabaaaaaadcaaaaak
                pcaabaaaabaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaa
                abaaaaaaaaaaaaajhccabaaaaaaaaaaaegacbaaaabaaaaaaegiccaiaebaaaaaa
                aaaaaaaaaaaaaaaadcaaaaaldccabaaaabaaaaaaegbabaaaabaaaaaaegiacaaa
                aaaaaaaaabaaaaaaogikcaaaaaaaaaaaabaaaaaadgaaaaafpccabaaaacaaaaaa
                egaobaaaaaaaaaaadoaaaaabebgpgodjdaabaaaadaabaaaaaaacpopppmaaaaaa
                deaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaa
                aaaaaaaaaaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjabpaaaaacafaaabia
                abaaadjaafaaaaadaaaaapiaaaaaffjaabaaoekaaeaaaaaeaaaaapiaaaaaoeka
                aaaaaajaaaaaoeiaaeaaaaaeaaaaapiaacaaoekaaaaakkjaaaaaoeiaaeaaaaae
                aaaaapiaadaaoekaaaaappjaaaaaoeiaafaaaaadabaaapiaanaaoekaaaaaffja
                aeaaaaaeabaaapiaamaaoekaaaaaaajaabaaoeiaaeaaaaaeabaaapiaaoaaoeka
                aaaakkjaabaaoeiaaeaaaaaeabaaapiaapaaoekaaaaappjaabaaoeiaacaaaaad
                aaaaahoaabaaceiaaaaacekbaeaaaaaeabaaadoaabaaaejaabaaaekaabaakoka
                aeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaammaaaaaoeia
                ppppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 zelta_LightShadowBias;
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_Position.z += zelta_LightShadowBias.x * gl_Position.w;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    if (texture2D(_MainTex, xlv_TEXCOORD0).a * _Color.a < _Cutoff)
        discard;
    gl_FragColor = vec4(0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
uniform vec4 _MainTex_ST;
varying vec3 xlv_FROMLIGHT;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_FROMLIGHT = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Cutoff;
uniform vec4 _LightPositionRange;
varying vec3 xlv_FROMLIGHT;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    if (texture2D(_MainTex, xlv_TEXCOORD0).a * _Color.a < _Cutoff)
        discard;
    float distance = min(length(xlv_FROMLIGHT) * _LightPositionRange.w, 0.999);
    vec4 bits = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * distance);
    gl_FragColor = bits - bits.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
            }
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [zelta_LightShadowBias]
                Vector 5 [_MainTex_ST]
                "vs_3_0
def c6, 0.5, 0, 0, 0
dcl_position v0
dcl_texcoord0 v1
dcl_position o0
dcl_texcoord0 o1
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mul r1.x, c4.x, r0.w
mad r0.z, r1.x, c6.x, r0.z
mov o0, r0
mad o1.xy, v1, c5, c5.zwzw
"
            }
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_LightPositionRange]
                Vector 9 [_MainTex_ST]
                "vs_3_0
dcl_position v0
dcl_texcoord0 v1
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp4 r0.x, v0, c4
dp4 r0.y, v0, c5
dp4 r0.z, v0, c6
add o1.xyz, r0, -c8
mad o2.xy, v1, c9, c9.zwzw
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/CutoutShadowCasterD3D11Tests.cpp.
        Program "fp" {
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_DEPTH" }
                ConstBuffer "$Globals" 64
                Vector 32 [_Color]
                Float 48 [_Cutoff]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                "ps_4_0
                eefiecedegfjkcncpejpkifpedfepnkpofdfngeeabaaaaaaeaacaaaaaeaaaaaa
                daaaaaaageaaaaaajiaaaaaaiiabaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaadadaaaafeeffiedepepfcee
                aaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcoiaaaaaa
                eaaaaaaadkaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaagcbaaaaddcbabaaaaaaaaaaa
                gfaaaaadpccabaaaaaaaaaaagiaaaaacacaaaaaaefaaaaajpcaabaaaaaaaaaaa
                egbabaaaaaaaaaaaeghobaaaaaaaaaaaaagabaaaaaaaaaaadiaaaaaibcaabaaa
                aaaaaaaapgapbaaaaaaaaaaapgipcaaaaaaaaaaaacaaaaaadbaaaaaibcaabaaa
                abaaaaaaagaabaaaaaaaaaaaagiacaaaaaaaaaaaadaaaaaaanaaaeadagaabaaa
                abaaaaaadgaaaaaipccabaaaaaaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaadoaaaaabebgpgodjlaaaaaaalaaaaaaaaaacpppphmaaaaaadeaaaaaa
                abaaciaaaaaadeaaaaaadeaaabaaceaaaaaadeaaaaaaaaaaaaaaaaaaakaaaaaa
                aaaaaaaaabacppppfbaaaaafakaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                bpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaaiaaaaaadlaecaaaaadaaaaapia
                aaaaaelaaaaioekaafaaaaadaaaaabiaaaaappiaacaappkaacaaaaadabaaapia
                aaaaaaiaadaaaakbebaaaaababaaapiaabaaaaacaaaiapiaakaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_CUBE" }
                ConstBuffer "$Globals" 64
                Vector 0 [_LightPositionRange]
                Vector 32 [_Color]
                Float 48 [_Cutoff]
                BindCB "$Globals" 0
                SetTexture 0 [_MainTex] 2D 0
                "ps_4_0
                eefiecedabcpjkhcekmcjdbkbjnoapohomhlphfhabaaaaaafeaeaaaaaeaaaaaa
                daaaaaaaieaaaaaaliaaaaaameacaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaahahaaaaebaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaadadaaaafeeffiedepepfceeaafeeffiedepepfc
                eeaaklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcaeacaaaa
                eaaaaaaaibaaaaaafjaaaaaeaciacaaaaaaaaaaaaeaaaaaafkaaaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaagcbaaaadhcbabaaaaaaaaaaa
                gcbaaaaddcbabaaaabaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacafaaaaaa
                efaaaaajpcaabaaaadaaaaaaegbabaaaabaaaaaaeghobaaaaaaaaaaaaagabaaa
                aaaaaaaadiaaaaaibcaabaaaadaaaaaapgapbaaaadaaaaaapgipcaaaaaaaaaaa
                acaaaaaadbaaaaaibcaabaaaaeaaaaaaagaabaaaadaaaaaaagiacaaaaaaaaaaa
                adaaaaaaanaaaeadagaabaaaaeaaaaaabaaaaaahbcaabaaaaaaaaaaaegbcbaaa
                aaaaaaaaegbcbaaaaaaaaaaaeeaaaaafbcaabaaaaaaaaaaaagaabaaaaaaaaaaa
                ibaaaaafbcaabaaaaaaaaaaaagaabaaaaaaaaaaadiaaaaaibcaabaaaaaaaaaaa
                agaabaaaaaaaaaaapgipcaaaaaaaaaaaaaaaaaaaddaaaaakbcaabaaaaaaaaaaa
                agaabaaaaaaaaaaaaceaaaaahhlohpdphhlohpdphhlohpdphhlohpdpdiaaaaak
                pcaabaaaabaaaaaaagaabaaaaaaaaaaaaceaaaaaaaaaiadpaaaahpedaaabhoeh
                ppachnelbkaaaaafpcaabaaaabaaaaaaegaobaaaabaaaaaadiaaaaakhcaabaaa
                acaaaaaajgahbaaaabaaaaaaaceaaaaaibiaiadlibiaiadlibiaiadlibiaiadl
                dgaaaaaiicaabaaaacaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaipccabaaaaaaaaaaaegaobaaaabaaaaaaegaobaiaebaaaaaaacaaaaaa
                doaaaaabebgpgodjiiabaaaaiiabaaaaaaacppppfeabaaaadeaaaaaaabaaciaa
                aaaadeaaaaaadeaaabaaceaaaaaadeaaaaaaaaaaaaaaaaaaakaaaaaaaaaaaaaa
                abacppppfbaaaaafakaaapkahhlohpdphhlohpdphhlohpdphhlohpdpfbaaaaaf
                alaaapkaaaaaiadpaaaahpedaaabhoehppachnelfbaaaaafamaaapkaibiaiadl
                ibiaiadlibiaiadlibiaiadlfbaaaaafanaaapkaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaabpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaaiaaaaaahlabpaaaaac
                aaaaaaiaabaaadlaecaaaaadadaaapiaabaaaelaaaaioekaafaaaaadadaaabia
                adaappiaacaappkaacaaaaadaeaaapiaadaaaaiaadaaaakbebaaaaabaeaaapia
                aiaaaaadaaaaabiaaaaacelaaaaacelaahaaaaacaaaaabiaaaaaaaiaagaaaaac
                aaaaabiaaaaaaaiaafaaaaadaaaaabiaaaaaaaiaaaaappkaakaaaaadaaaaabia
                aaaaaaiaakaaoekaafaaaaadabaaapiaaaaaaaiaalaaoekabdaaaaacabaaapia
                abaaoeiaafaaaaadacaaahiaabaahjiaamaaoekaabaaaaacacaaaiiaanaaoeka
                acaaaaadaaaiapiaabaaoeiaacaaoeibppppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLSL"
            }
            // texkill drops the pixel where any component is negative: the alpha less the cutoff in all four.
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_DEPTH" }
                Vector 0 [_Color]
                Float 1 [_Cutoff]
                SetTexture 0 [_MainTex] 2D
                "ps_3_0
def c2, 0, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_2d s0
texld r0, v0, s0
mul r1.x, r0.w, c0.w
add r1, r1.x, -c1.x
texkill r1
mov oC0, c2
"
            }
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_CUBE" }
                Vector 0 [_LightPositionRange]
                Vector 1 [_Color]
                Float 2 [_Cutoff]
                SetTexture 0 [_MainTex] 2D
                "ps_3_0
def c3, 1, 255, 65025, 16581375
def c4, 0.999, 0.00392156863, 0, 0
dcl_texcoord0 v0.xyz
dcl_texcoord1 v1.xy
dcl_2d s0
texld r3, v1, s0
mul r3.x, r3.w, c1.w
add r3, r3.x, -c2.x
texkill r3
dp3 r0.x, v0, v0
rsq r0.x, r0.x
rcp r0.x, r0.x
mul r0.x, r0.x, c0.w
min r0.x, r0.x, c4.x
mul r1, r0.x, c3
frc r1, r1
mul r2.xyz, r1.yzww, c4.y
mov r2.w, c4.z
add oC0, r1, -r2
"
            }
        }
    }
}
Fallback Off
}
