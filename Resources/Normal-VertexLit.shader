// VertexLit: per-vertex lighting with a specular term in fixed function, and the shadow caster and
// collector passes every shader falling back to it casts and receives real-time shadows with.
Shader "VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Spec Color", Color) = (1, 1, 1, 1)
    _Emission ("Emissive Color", Color) = (0, 0, 0, 0)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.7
    _MainTex ("Base (RGB)", 2D) = "white" {}
}

SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
            Shininess [_Shininess]
            Specular [_SpecColor]
            Emission [_Emission]
        }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] {
            ConstantColor [_Color]
            Combine texture * primary Double, texture * constant
        }
    }

    // Depth from the light, pushed away by the light's bias so lit surfaces do not shadow themselves.
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode" = "ShadowCaster" }
        Fog { Mode Off }
        ZWrite On ZTest LEqual Cull Off
        // Pushed back by its slope too: across one map texel a surface the light meets at a slant changes
        // depth by more than the light's bias, and without this it shadows itself in stripes.
        Offset 1, 1
        Program "vp" {
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                ConstBuffer "$Globals" 16
                Vector 0 [zelta_LightShadowBias]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedpkaehjpmiidgigehgoihkphcmhnpnipaabaaaaaaoeacaaaaaeaaaaaa
                daaaaaaageaaaaaajiaaaaaaomabaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafaepfdejfeejepeo
                aaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaabaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfaepfdejfeejepeoaafdeieefcemabaaaa
                eaaaabaafdaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaafjaaaaaeaciacaaa
                abaaaaaaaeaaaaaafpaaaaadpcbabaaaaaaaaaaaghaaaaaepccabaaaaaaaaaaa
                abaaaaaagiaaaaacacaaaaaadiaaaaaipcaabaaaaaaaaaaafgbfbaaaaaaaaaaa
                egiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaa
                aaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaa
                egiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaaegaobaaaaaaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaapgbpbaaaaaaaaaaaegaobaaa
                aaaaaaaadiaaaaaibcaabaaaabaaaaaaagiacaaaaaaaaaaaaaaaaaaapgapbaaa
                aaaaaaaadcaaaaamecaabaaaaaaaaaaaagaabaaaabaaaaaaaceaaaaaaaaaaadp
                aaaaaadpaaaaaadpaaaaaadpkgakbaaaaaaaaaaadgaaaaafpccabaaaaaaaaaaa
                egaobaaaaaaaaaaadoaaaaabebgpgodjpaaaaaaapaaaaaaaaaacpopplmaaaaaa
                deaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaa
                aaaaaaaaaaaaeaaaabacpoppfbaaaaafebaaapkaaaaaaadpaaaaaadpaaaaaadp
                aaaaaadpbpaaaaacafaaaaiaaaaaapjaafaaaaadaaaaapiaaaaaffjaabaaoeka
                aeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapiaacaaoeka
                aaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeiaafaaaaad
                abaaabiaaaaaaakaaaaappiaaeaaaaaeaaaaaeiaabaaaaiaebaaoekaaaaakkia
                aeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaammaaaaaoeia
                ppppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                ConstBuffer "$Globals" 16
                Vector 0 [_LightPositionRange]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 192 [_Object2World] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecednfnkkkocepamiiidpblfggpojlonomicabaaaaaakaadaaaaaeaaaaaa
                daaaaaaageaaaaaalmaaaaaaiiacaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafaepfdejfeejepeo
                aaklklklepfdeheofaaaaaaaacaaaaaaaiaaaaaadiaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaahaiaaaaebaaaaaaaaaaaaaaabaaaaaaadaaaaaaabaaaaaa
                apaaaaaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklklfdeieefc
                meabaaaaeaaaabaahbaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaafjaaaaae
                aciacaaaabaaaaaabaaaaaaafpaaaaadpcbabaaaaaaaaaaagfaaaaadhccabaaa
                aaaaaaaaghaaaaaepccabaaaabaaaaaaabaaaaaagiaaaaacacaaaaaadiaaaaai
                pcaabaaaaaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaak
                pcaabaaaaaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaa
                aaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaa
                aaaaaaaaegaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaa
                adaaaaaapgbpbaaaaaaaaaaaegaobaaaaaaaaaaadiaaaaaipcaabaaaabaaaaaa
                egiocaaaabaaaaaaanaaaaaafgbfbaaaaaaaaaaadcaaaaakpcaabaaaabaaaaaa
                egiocaaaabaaaaaaamaaaaaaagbabaaaaaaaaaaaegaobaaaabaaaaaadcaaaaak
                pcaabaaaabaaaaaaegiocaaaabaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaa
                abaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaa
                aaaaaaaaegaobaaaabaaaaaaaaaaaaajhccabaaaaaaaaaaaegacbaaaabaaaaaa
                egiccaiaebaaaaaaaaaaaaaaaaaaaaaadgaaaaafpccabaaaabaaaaaaegaobaaa
                aaaaaaaadoaaaaabebgpgodjbaabaaaabaabaaaaaaacpoppnmaaaaaadeaaaaaa
                abaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaa
                aaaaeaaaabacpoppbpaaaaacafaaaaiaaaaaapjaafaaaaadaaaaapiaaaaaffja
                abaaoekaaeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapia
                acaaoekaaaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeia
                afaaaaadabaaapiaanaaoekaaaaaffjaaeaaaaaeabaaapiaamaaoekaaaaaaaja
                abaaoeiaaeaaaaaeabaaapiaaoaaoekaaaaakkjaabaaoeiaaeaaaaaeabaaapia
                apaaoekaaaaappjaabaaoeiaacaaaaadaaaaahoaabaaceiaaaaacekbaeaaaaae
                aaaaadmaaaaappiaeaaaoekaaaaaoeiaabaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 zelta_LightShadowBias;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_Position.z += zelta_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main ()
{
    gl_FragColor = vec4(0.0);
}
#endif
"
            }
            // A point light's cube holds, per direction, the nearest caster's distance from the light over
            // its range, spread over the four 8-bit channels.
            SubProgram "opengl " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 xlv_FROMLIGHT;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_FROMLIGHT = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
uniform vec4 _LightPositionRange;
varying vec3 xlv_FROMLIGHT;
void main ()
{
    float distance = min(length(xlv_FROMLIGHT) * _LightPositionRange.w, 0.999);
    vec4 bits = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * distance);
    gl_FragColor = bits - bits.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
            }
            // Direct3D 9: the same as the OpenGL programs, in shader model 3 assembly. The bias is for a clip
            // depth of -w..w; this device's runs 0..w, hence half of it.
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [zelta_LightShadowBias]
                "vs_3_0
def c5, 0.5, 0, 0, 0
dcl_position v0
dcl_position o0
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mul r1.x, c4.x, r0.w
mad r0.z, r1.x, c5.x, r0.z
mov o0, r0
"
            }
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_CUBE" }
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_LightPositionRange]
                "vs_3_0
dcl_position v0
dcl_position o0
dcl_texcoord0 o1
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp4 r0.x, v0, c4
dp4 r0.y, v0, c5
dp4 r0.z, v0, c6
add o1.xyz, r0, -c8
"
            }
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/TerrainAndTreeShadersD3D11Tests.cpp (the point light's
        // cube caster by DiffuseShaderD3D11Tests.cpp, with the receivers). OpenGL's program text
        // holds both stages: its empty entries here keep the pass supported there.
        Program "fp" {
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_DEPTH" }
                "ps_4_0
                eefiecedpamgmnlciaoihlhamplpcbpcdjgedbgiabaaaaaabiabaaaaaeaaaaaa
                daaaaaaaeaaaaaaaheaaaaaaleaaaaaaejfdeheoaiaaaaaaaaaaaaaaaiaaaaaa
                epfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcdiaaaaaaeaaaaaaa
                aoaaaaaagfaaaaadpccabaaaaaaaaaaadgaaaaaipccabaaaaaaaaaaaaceaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjfmaaaaaafmaaaaaa
                aaacppppcmaaaaaadaaaaaaaabaaceaaaaaadaaaaaaadaaaaaaaceaaaaaadaaa
                aaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaabaaaaacaaaiapiaakaaoekappppaaaa"
            }
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_CUBE" }
                ConstBuffer "$Globals" 16
                Vector 0 [_LightPositionRange]
                BindCB "$Globals" 0
                "ps_4_0
                eefiecedjbcbfgnhhjbndgankpodgheklopdbphpabaaaaaaeiadaaaaaeaaaaaa
                daaaaaaageaaaaaajiaaaaaaamacaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaahahaaaafeeffiedepepfcee
                aaklklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcgmabaaaa
                eaaaaaaaflaaaaaafjaaaaaeaciacaaaaaaaaaaaabaaaaaagcbaaaadhcbabaaa
                aaaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacadaaaaaabaaaaaahbcaabaaa
                aaaaaaaaegbcbaaaaaaaaaaaegbcbaaaaaaaaaaaeeaaaaafbcaabaaaaaaaaaaa
                agaabaaaaaaaaaaaibaaaaafbcaabaaaaaaaaaaaagaabaaaaaaaaaaadiaaaaai
                bcaabaaaaaaaaaaaagaabaaaaaaaaaaapgipcaaaaaaaaaaaaaaaaaaaddaaaaak
                bcaabaaaaaaaaaaaagaabaaaaaaaaaaaaceaaaaahhlohpdphhlohpdphhlohpdp
                hhlohpdpdiaaaaakpcaabaaaabaaaaaaagaabaaaaaaaaaaaaceaaaaaaaaaiadp
                aaaahpedaaabhoehppachnelbkaaaaafpcaabaaaabaaaaaaegaobaaaabaaaaaa
                diaaaaakhcaabaaaacaaaaaajgahbaaaabaaaaaaaceaaaaaibiaiadlibiaiadl
                ibiaiadlibiaiadldgaaaaaiicaabaaaacaaaaaaaceaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaipccabaaaaaaaaaaaegaobaaaabaaaaaaegaobaia
                ebaaaaaaacaaaaaadoaaaaabebgpgodjdeabaaaadeabaaaaaaacppppaeabaaaa
                daaaaaaaabaaceaaaaaadaaaaaaadaaaaaaaceaaaaaadaaaaaaaaaaaakaaaaaa
                aaaaaaaaabacppppfbaaaaafakaaapkahhlohpdphhlohpdphhlohpdphhlohpdp
                fbaaaaafalaaapkaaaaaiadpaaaahpedaaabhoehppachnelfbaaaaafamaaapka
                ibiaiadlibiaiadlibiaiadlibiaiadlfbaaaaafanaaapkaaaaaaaaaaaaaaaaa
                aaaaaaaaaaaaaaaabpaaaaacaaaaaaiaaaaaahlaaiaaaaadaaaaabiaaaaacela
                aaaacelaahaaaaacaaaaabiaaaaaaaiaagaaaaacaaaaabiaaaaaaaiaafaaaaad
                aaaaabiaaaaaaaiaaaaappkaakaaaaadaaaaabiaaaaaaaiaakaaoekaafaaaaad
                abaaapiaaaaaaaiaalaaoekabdaaaaacabaaapiaabaaoeiaafaaaaadacaaahia
                abaahjiaamaaoekaabaaaaacacaaaiiaanaaoekaacaaaaadaaaiapiaabaaoeia
                acaaoeibppppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLSL"
            }
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_DEPTH" }
                "ps_3_0
def c0, 0, 0, 0, 0
mov oC0, c0
"
            }
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_CUBE" }
                Vector 0 [_LightPositionRange]
                "ps_3_0
def c1, 1, 255, 65025, 16581375
def c2, 0.999, 0.00392156863, 0, 0
dcl_texcoord0 v0.xyz
dp3 r0.x, v0, v0
rsq r0.x, r0.x
rcp r0.x, r0.x
mul r0.x, r0.x, c0.w
min r0.x, r0.x, c2.x
mul r1, r0.x, c1
frc r1, r1
mul r2.xyz, r1.yzww, c2.y
mov r2.w, c2.z
add oC0, r1, -r2
"
            }
        }
    }

    // The shadow term of the main directional light at each pixel: the cascade holding the point (by
    // view depth, or by the stable fit's spheres), its depth against the map, faded out towards the
    // shadow distance; with the pixel's depth for the soft shadows' blur.
    Pass {
        Name "SHADOWCOLLECTOR"
        Tags { "LightMode" = "ShadowCollector" }
        Fog { Mode Off }
        ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                Matrix 64 [glstate_matrix_modelview0] 4
                Matrix 192 [_Object2World] 4
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecedanjceabmnkgmdnioijemkcdolemablbjabaaaaaalaaeaaaaaeaaaaaa
                daaaaaaageaaaaaanmaaaaaaeeadaaaaejfdeheocmaaaaaaabaaaaaaaiaaaaaa
                caaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaafaepfdejfeejepeo
                aaklklklepfdeheohaaaaaaaadaaaaaaaiaaaaaafaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafjaaaaaaabaaaaaaaaaaaaaaadaaaaaaabaaaaaa
                abaoaaaagcaaaaaaaaaaaaaaabaaaaaaadaaaaaaacaaaaaaapaaaaaafeeffied
                epepfceeaafeeffiedepepfceeaafdfgfpfaepfdejfeejepeoaaklklfdeieefc
                gaacaaaaeaaaabaajiaaaaaafjaaaaaeaciacaaaabaaaaaabaaaaaaafpaaaaad
                pcbabaaaaaaaaaaagfaaaaadpccabaaaaaaaaaaagfaaaaadbccabaaaabaaaaaa
                ghaaaaaepccabaaaacaaaaaaabaaaaaagiaaaaacacaaaaaadiaaaaaipcaabaaa
                aaaaaaaafgbfbaaaaaaaaaaaegiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaa
                aaaaaaaaegiocaaaabaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaaaaaaaaaa
                dcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaacaaaaaakgbkbaaaaaaaaaaa
                egaobaaaaaaaaaaadcaaaaakpcaabaaaaaaaaaaaegiocaaaabaaaaaaadaaaaaa
                pgbpbaaaaaaaaaaaegaobaaaaaaaaaaadiaaaaaipcaabaaaabaaaaaaegiocaaa
                abaaaaaaanaaaaaafgbfbaaaaaaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaa
                abaaaaaaamaaaaaaagbabaaaaaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaa
                abaaaaaaegiocaaaabaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaabaaaaaa
                dcaaaaakpcaabaaaabaaaaaaegiocaaaabaaaaaaapaaaaaapgbpbaaaaaaaaaaa
                egaobaaaabaaaaaadgaaaaafpccabaaaaaaaaaaaegaobaaaabaaaaaadiaaaaai
                pcaabaaaabaaaaaaegiocaaaabaaaaaaafaaaaaafgbfbaaaaaaaaaaadcaaaaak
                pcaabaaaabaaaaaaegiocaaaabaaaaaaaeaaaaaaagbabaaaaaaaaaaaegaobaaa
                abaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaabaaaaaaagaaaaaakgbkbaaa
                aaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaabaaaaaa
                ahaaaaaapgbpbaaaaaaaaaaaegaobaaaabaaaaaadgaaaaagbccabaaaabaaaaaa
                kgakbaiaebaaaaaaabaaaaaadgaaaaafpccabaaaacaaaaaaegaobaaaaaaaaaaa
                doaaaaabebgpgodjgeabaaaageabaaaaaaacpoppdaabaaaadeaaaaaaabaaceaa
                aaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaadpaaaaaaaaaaaaaaaaaaeaaa
                abacpoppbpaaaaacafaaaaiaaaaaapjaafaaaaadaaaaapiaaaaaffjaabaaoeka
                aeaaaaaeaaaaapiaaaaaoekaaaaaaajaaaaaoeiaaeaaaaaeaaaaapiaacaaoeka
                aaaakkjaaaaaoeiaaeaaaaaeaaaaapiaadaaoekaaaaappjaaaaaoeiaafaaaaad
                abaaapiaanaaoekaaaaaffjaaeaaaaaeabaaapiaamaaoekaaaaaaajaabaaoeia
                aeaaaaaeabaaapiaaoaaoekaaaaakkjaabaaoeiaaeaaaaaeabaaapiaapaaoeka
                aaaappjaabaaoeiaabaaaaacaaaaapoaabaaoeiaafaaaaadabaaapiaafaaoeka
                aaaaffjaaeaaaaaeabaaapiaaeaaoekaaaaaaajaabaaoeiaaeaaaaaeabaaapia
                agaaoekaaaaakkjaabaaoeiaaeaaaaaeabaaapiaahaaoekaaaaappjaabaaoeia
                abaaaaacabaaaboaabaakkibaeaaaaaeaaaaadmaaaaappiaeaaaoekaaaaaoeia
                abaaaaacaaaaammaaaaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec4 xlv_WORLD;
varying float xlv_DEPTH;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_WORLD = _Object2World * gl_Vertex;
    xlv_DEPTH = -(gl_ModelViewMatrix * gl_Vertex).z;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 zelta_ShadowSplitSpheres0;
uniform vec4 zelta_ShadowSplitSpheres1;
uniform vec4 zelta_ShadowSplitSpheres2;
uniform vec4 zelta_ShadowSplitSpheres3;
uniform vec4 zelta_ShadowSplitSqRadii;
uniform vec4 _LightShadowData;
uniform vec4 zelta_ShadowFadeCenterAndType;
uniform vec4 _ProjectionParams;
varying vec4 xlv_WORLD;
varying float xlv_DEPTH;
void main ()
{
    vec4 weights;
    float distance;
    if (zelta_ShadowFadeCenterAndType.w > 0.5)
    {
        vec3 p = xlv_WORLD.xyz;
        vec4 d = vec4(dot(p - zelta_ShadowSplitSpheres0.xyz, p - zelta_ShadowSplitSpheres0.xyz),
                      dot(p - zelta_ShadowSplitSpheres1.xyz, p - zelta_ShadowSplitSpheres1.xyz),
                      dot(p - zelta_ShadowSplitSpheres2.xyz, p - zelta_ShadowSplitSpheres2.xyz),
                      dot(p - zelta_ShadowSplitSpheres3.xyz, p - zelta_ShadowSplitSpheres3.xyz));
        // The first sphere that holds the point.
        vec4 inside = vec4(lessThan(d, zelta_ShadowSplitSqRadii));
        weights = vec4(inside.x, inside.y * (1.0 - inside.x), inside.z * (1.0 - max(inside.x, inside.y)),
                       inside.w * (1.0 - max(max(inside.x, inside.y), inside.z)));
        distance = length(p - zelta_ShadowFadeCenterAndType.xyz);
    }
    else
    {
        weights = vec4(greaterThanEqual(vec4(xlv_DEPTH), _LightSplitsNear)) *
                  vec4(lessThan(vec4(xlv_DEPTH), _LightSplitsFar));
        distance = xlv_DEPTH;
    }
    vec4 coord = (_World2Shadow * xlv_WORLD) * weights.x + (_World2Shadow1 * xlv_WORLD) * weights.y +
                 (_World2Shadow2 * xlv_WORLD) * weights.z + (_World2Shadow3 * xlv_WORLD) * weights.w;
    float shadow = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
    shadow = clamp(shadow + clamp(distance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    // The view depth over the far plane goes along in g and b, for the soft shadows' blur.
    vec2 depthBits = fract(vec2(1.0, 255.0) * (xlv_DEPTH * _ProjectionParams.w));
    depthBits.x -= depthBits.y / 255.0;
    gl_FragColor = vec4(shadow, depthBits, 0.0);
}
#endif
"
            }
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [glstate_matrix_modelview0]
                Matrix 8 [_Object2World]
                "vs_3_0
dcl_position v0
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp4 o1.x, v0, c8
dp4 o1.y, v0, c9
dp4 o1.z, v0, c10
dp4 o1.w, v0, c11
dp4 r0.z, v0, c6
mov o2, -r0.z
"
            }
        }
        Program "fp" {
            SubProgram "d3d11 " {
                Keywords { "SHADOWS_DEPTH" }
                ConstBuffer "$Globals" 416
                Matrix 0 [_World2Shadow] 4
                Matrix 64 [_World2Shadow1] 4
                Matrix 128 [_World2Shadow2] 4
                Matrix 192 [_World2Shadow3] 4
                Vector 256 [_LightSplitsNear]
                Vector 272 [_LightSplitsFar]
                Vector 288 [zelta_ShadowSplitSpheres0]
                Vector 304 [zelta_ShadowSplitSpheres1]
                Vector 320 [zelta_ShadowSplitSpheres2]
                Vector 336 [zelta_ShadowSplitSpheres3]
                Vector 352 [zelta_ShadowSplitSqRadii]
                Vector 368 [_LightShadowData]
                Vector 384 [zelta_ShadowFadeCenterAndType]
                Vector 400 [_ProjectionParams]
                BindCB "$Globals" 0
                SetTexture 0 [_ShadowMapTexture] 2D 0
                "ps_4_0
                eefiecedccbfhfdbeaodminmoadflapeblfnaagcabaaaaaagiaoaaaaaeaaaaaa
                daaaaaaaieaaaaaaliaaaaaajeajaaaaejfdeheoemaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaabaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaababaaaafeeffiedepepfceeaafeeffiedepepfc
                eeaaklklepfdeheocmaaaaaaabaaaaaaaiaaaaaacaaaaaaaaaaaaaaaaaaaaaaa
                adaaaaaaaaaaaaaaapaaaaaafdfgfpfegbhcghgfheaaklklfdeieefcneaiaaaa
                eaaaaaaadfacaaaafjaaaaaeaciacaaaaaaaaaaabkaaaaaafkaiaaadaagabaaa
                aaaaaaaafibiaaaeaahabaaaaaaaaaaaffffaaaagcbaaaadpcbabaaaaaaaaaaa
                gcbaaaadbcbabaaaabaaaaaagfaaaaadpccabaaaaaaaaaaagiaaaaacagaaaaaa
                aaaaaaajhcaabaaaaaaaaaaaegbcbaaaaaaaaaaaegiccaiaebaaaaaaaaaaaaaa
                bcaaaaaabaaaaaahbcaabaaaabaaaaaaegacbaaaaaaaaaaaegacbaaaaaaaaaaa
                aaaaaaajhcaabaaaaaaaaaaaegbcbaaaaaaaaaaaegiccaiaebaaaaaaaaaaaaaa
                bdaaaaaabaaaaaahccaabaaaabaaaaaaegacbaaaaaaaaaaaegacbaaaaaaaaaaa
                aaaaaaajhcaabaaaaaaaaaaaegbcbaaaaaaaaaaaegiccaiaebaaaaaaaaaaaaaa
                beaaaaaabaaaaaahecaabaaaabaaaaaaegacbaaaaaaaaaaaegacbaaaaaaaaaaa
                aaaaaaajhcaabaaaaaaaaaaaegbcbaaaaaaaaaaaegiccaiaebaaaaaaaaaaaaaa
                bfaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaaaaaaaaaaegacbaaaaaaaaaaa
                dbaaaaaipcaabaaaacaaaaaaegaobaaaabaaaaaaegiocaaaaaaaaaaabgaaaaaa
                abaaaaakpcaabaaaacaaaaaaegaobaaaacaaaaaaaceaaaaaaaaaiadpaaaaiadp
                aaaaiadpaaaaiadpdgaaaaafbcaabaaaadaaaaaaagaabaaaacaaaaaadeaaaaah
                bcaabaaaaaaaaaaaagaabaaaacaaaaaafgafbaaaacaaaaaadcaaaaakccaabaaa
                adaaaaaafgafbaaaacaaaaaaagaabaiaebaaaaaaacaaaaaafgafbaaaacaaaaaa
                dcaaaaakecaabaaaadaaaaaakgakbaaaacaaaaaaagaabaiaebaaaaaaaaaaaaaa
                kgakbaaaacaaaaaadeaaaaahbcaabaaaaaaaaaaaagaabaaaaaaaaaaakgakbaaa
                acaaaaaadcaaaaakicaabaaaadaaaaaapgapbaaaacaaaaaaagaabaiaebaaaaaa
                aaaaaaaapgapbaaaacaaaaaaaaaaaaajhcaabaaaaaaaaaaaegbcbaaaaaaaaaaa
                egiccaiaebaaaaaaaaaaaaaabiaaaaaabaaaaaahbcaabaaaaaaaaaaaegacbaaa
                aaaaaaaaegacbaaaaaaaaaaaeeaaaaafbcaabaaaaaaaaaaaagaabaaaaaaaaaaa
                ibaaaaafbcaabaaaaaaaaaaaagaabaaaaaaaaaaabnaaaaaipcaabaaaaeaaaaaa
                agbabaaaabaaaaaaegiocaaaaaaaaaaabaaaaaaaabaaaaakpcaabaaaaeaaaaaa
                egaobaaaaeaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdbaaaaai
                pcaabaaaafaaaaaaagbabaaaabaaaaaaegiocaaaaaaaaaaabbaaaaaaabaaaaak
                pcaabaaaafaaaaaaegaobaaaafaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadp
                aaaaiadpdiaaaaahpcaabaaaaeaaaaaaegaobaaaaeaaaaaaegaobaaaafaaaaaa
                dbaaaaalbcaabaaaafaaaaaaaceaaaaaaaaaaadpaaaaaadpaaaaaadpaaaaaadp
                pgipcaaaaaaaaaaabiaaaaaaabaaaaakbcaabaaaafaaaaaaagaabaaaafaaaaaa
                aceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpaaaaaaaipcaabaaaadaaaaaa
                egaobaaaadaaaaaaegaobaiaebaaaaaaaeaaaaaadcaaaaajpcaabaaaadaaaaaa
                egaobaaaadaaaaaaagaabaaaafaaaaaaegaobaaaaeaaaaaaaaaaaaaibcaabaaa
                aaaaaaaaagaabaaaaaaaaaaaagbabaiaebaaaaaaabaaaaaadcaaaaajbcaabaaa
                aaaaaaaaagaabaaaaaaaaaaaagaabaaaafaaaaaaagbabaaaabaaaaaadiaaaaai
                pcaabaaaabaaaaaaegiocaaaaaaaaaaaabaaaaaafgbfbaaaaaaaaaaadcaaaaak
                pcaabaaaabaaaaaaegiocaaaaaaaaaaaaaaaaaaaagbabaaaaaaaaaaaegaobaaa
                abaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaaaaaaaaaacaaaaaakgbkbaaa
                aaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaaaaaaaaa
                adaaaaaapgbpbaaaaaaaaaaaegaobaaaabaaaaaadiaaaaahhcaabaaaacaaaaaa
                egacbaaaabaaaaaaagaabaaaadaaaaaadiaaaaaipcaabaaaabaaaaaaegiocaaa
                aaaaaaaaafaaaaaafgbfbaaaaaaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaa
                aaaaaaaaaeaaaaaaagbabaaaaaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaa
                abaaaaaaegiocaaaaaaaaaaaagaaaaaakgbkbaaaaaaaaaaaegaobaaaabaaaaaa
                dcaaaaakpcaabaaaabaaaaaaegiocaaaaaaaaaaaahaaaaaapgbpbaaaaaaaaaaa
                egaobaaaabaaaaaadcaaaaajhcaabaaaacaaaaaaegacbaaaabaaaaaafgafbaaa
                adaaaaaaegacbaaaacaaaaaadiaaaaaipcaabaaaabaaaaaaegiocaaaaaaaaaaa
                ajaaaaaafgbfbaaaaaaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaaaaaaaaa
                aiaaaaaaagbabaaaaaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaaabaaaaaa
                egiocaaaaaaaaaaaakaaaaaakgbkbaaaaaaaaaaaegaobaaaabaaaaaadcaaaaak
                pcaabaaaabaaaaaaegiocaaaaaaaaaaaalaaaaaapgbpbaaaaaaaaaaaegaobaaa
                abaaaaaadcaaaaajhcaabaaaacaaaaaaegacbaaaabaaaaaakgakbaaaadaaaaaa
                egacbaaaacaaaaaadiaaaaaipcaabaaaabaaaaaaegiocaaaaaaaaaaaanaaaaaa
                fgbfbaaaaaaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaaaaaaaaaaamaaaaaa
                agbabaaaaaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaaabaaaaaaegiocaaa
                aaaaaaaaaoaaaaaakgbkbaaaaaaaaaaaegaobaaaabaaaaaadcaaaaakpcaabaaa
                abaaaaaaegiocaaaaaaaaaaaapaaaaaapgbpbaaaaaaaaaaaegaobaaaabaaaaaa
                dcaaaaajhcaabaaaacaaaaaaegacbaaaabaaaaaapgapbaaaadaaaaaaegacbaaa
                acaaaaaaehaaaaalbcaabaaaabaaaaaaegaabaaaacaaaaaaeghobaaaaaaaaaaa
                aagabaaaaaaaaaaakgakbaaaacaaaaaaaaaaaaamccaabaaaabaaaaaaagiacaia
                ebaaaaaaaaaaaaaabhaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadp
                dcaaaaakbcaabaaaabaaaaaaagaabaaaabaaaaaafgafbaaaabaaaaaaagiacaaa
                aaaaaaaabhaaaaaadccaaaalbcaabaaaaaaaaaaaagaabaaaaaaaaaaakgikcaaa
                aaaaaaaabhaaaaaapgipcaaaaaaaaaaabhaaaaaaaacaaaahbccabaaaaaaaaaaa
                agaabaaaabaaaaaaagaabaaaaaaaaaaadiaaaaaibcaabaaaaaaaaaaaagbabaaa
                abaaaaaapgipcaaaaaaaaaaabjaaaaaadiaaaaakdcaabaaaaaaaaaaaagaabaaa
                aaaaaaaaaceaaaaaaaaaiadpaaaahpedaaaaaaaaaaaaaaaabkaaaaafdcaabaaa
                aaaaaaaaegaabaaaaaaaaaaadcaaaaamcccabaaaaaaaaaaafgafbaaaaaaaaaaa
                aceaaaaaibiaiallibiaiallibiaiallibiaiallagaabaaaaaaaaaaadgaaaaaf
                eccabaaaaaaaaaaafgafbaaaaaaaaaaadgaaaaaiiccabaaaaaaaaaaaaceaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadoaaaaabebgpgodjmmaeaaaammaeaaaa
                aaacppppjiaeaaaadeaaaaaaabaaciaaaaaadeaaaaaadeaaabaaceaaaaaadeaa
                aaaaaaaaaaaaaaaaakaaaaaaaaaaaaaaabacppppfbaaaaafakaaapkaaaaaaadp
                aaaaaadpaaaaaadpaaaaaadpfbaaaaafalaaapkaaaaaiadpaaaaiadpaaaaiadp
                aaaaiadpfbaaaaafamaaapkaaaaaiadpaaaahpedaaaaaaaaaaaaaaaafbaaaaaf
                anaaapkaibiaiallibiaiallibiaiallibiaiallfbaaaaafaoaaapkaaaaaaaaa
                aaaaaaaaaaaaaaaaaaaaaaaabpaaaaacaaaaaajaaaaiapkabpaaaaacaaaaaaia
                aaaaaplabpaaaaacaaaaaaiaabaaablaacaaaaadaaaaahiaaaaacelabcaacekb
                aiaaaaadabaaabiaaaaaceiaaaaaceiaacaaaaadaaaaahiaaaaacelabdaacekb
                aiaaaaadabaaaciaaaaaceiaaaaaceiaacaaaaadaaaaahiaaaaacelabeaacekb
                aiaaaaadabaaaeiaaaaaceiaaaaaceiaacaaaaadaaaaahiaaaaacelabfaacekb
                aiaaaaadabaaaiiaaaaaceiaaaaaceiaamaaaaadacaaapiaabaaoeiabgaaoeka
                abaaaaacadaaabiaacaaaaiaalaaaaadaaaaabiaacaaaaiaacaaffiaaeaaaaae
                adaaaciaacaaffiaacaaaaibacaaffiaaeaaaaaeadaaaeiaacaakkiaaaaaaaib
                acaakkiaalaaaaadaaaaabiaaaaaaaiaacaakkiaaeaaaaaeadaaaiiaacaappia
                aaaaaaibacaappiaacaaaaadaaaaahiaaaaacelabiaacekbaiaaaaadaaaaabia
                aaaaceiaaaaaceiaahaaaaacaaaaabiaaaaaaaiaagaaaaacaaaaabiaaaaaaaia
                anaaaaadaeaaapiaabaaaalabaaaoekaamaaaaadafaaapiaabaaaalabbaaoeka
                afaaaaadaeaaapiaaeaaoeiaafaaoeiaamaaaaadafaaabiaakaaoekabiaappka
                acaaaaadadaaapiaadaaoeiaaeaaoeibaeaaaaaeadaaapiaadaaoeiaafaaaaia
                aeaaoeiaacaaaaadaaaaabiaaaaaaaiaabaaaalbaeaaaaaeaaaaabiaaaaaaaia
                afaaaaiaabaaaalaafaaaaadabaaapiaabaaoekaaaaafflaaeaaaaaeabaaapia
                aaaaoekaaaaaaalaabaaoeiaaeaaaaaeabaaapiaacaaoekaaaaakklaabaaoeia
                aeaaaaaeabaaapiaadaaoekaaaaapplaabaaoeiaafaaaaadacaaahiaabaaceia
                adaaaaiaafaaaaadabaaapiaafaaoekaaaaafflaaeaaaaaeabaaapiaaeaaoeka
                aaaaaalaabaaoeiaaeaaaaaeabaaapiaagaaoekaaaaakklaabaaoeiaaeaaaaae
                abaaapiaahaaoekaaaaapplaabaaoeiaaeaaaaaeacaaahiaabaaceiaadaaffia
                acaaceiaafaaaaadabaaapiaajaaoekaaaaafflaaeaaaaaeabaaapiaaiaaoeka
                aaaaaalaabaaoeiaaeaaaaaeabaaapiaakaaoekaaaaakklaabaaoeiaaeaaaaae
                abaaapiaalaaoekaaaaapplaabaaoeiaaeaaaaaeacaaahiaabaaceiaadaakkia
                acaaceiaafaaaaadabaaapiaanaaoekaaaaafflaaeaaaaaeabaaapiaamaaoeka
                aaaaaalaabaaoeiaaeaaaaaeabaaapiaaoaaoekaaaaakklaabaaoeiaaeaaaaae
                abaaapiaapaaoekaaaaapplaabaaoeiaaeaaaaaeacaaahiaabaaceiaadaappia
                acaaceiaecaaaaadabaaapiaacaaaeiaaaaioekaamaaaaadabaaabiaacaakkia
                abaaaaiaacaaaaadabaaaciabhaaaakbalaaoekaaeaaaaaeabaaabiaabaaaaia
                abaaffiabhaaaakaaeaaaaaeaaaabbiaaaaaaaiabhaakkkabhaappkaacaaaaad
                aaaibbiaabaaaaiaaaaaaaiaafaaaaadaaaaabiaabaaaalabjaappkaafaaaaad
                aaaaadiaaaaaaaiaamaaoekabdaaaaacaaaaadiaaaaaaeiaaeaaaaaeaaaiacia
                aaaaffiaanaaoekaaaaaaaiaabaaaaacaaaiaeiaaaaaffiaabaaaaacaaaiaiia
                aoaaoekappppaaaa"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLSL"
            }
            // Direct3D 9: the same as the OpenGL program, in shader model 3 assembly; comparisons are cmp on
            // a difference. The map is a depth texture: its lookup compares the coordinate's z with the depth
            // it holds (1 where the point is no farther from the light). This device's pixel centres lie on
            // whole coordinates, so each texel holds the depth at its corner: the lookup moves half a texel
            // in (_ShadowOffsets0 is minus half a texel), without which half of every lit plane shadows itself.
            SubProgram "d3d9 " {
                Keywords { "SHADOWS_DEPTH" }
                Matrix 0 [_World2Shadow]
                Matrix 4 [_World2Shadow1]
                Matrix 8 [_World2Shadow2]
                Matrix 12 [_World2Shadow3]
                Vector 16 [_LightSplitsNear]
                Vector 17 [_LightSplitsFar]
                Vector 18 [zelta_ShadowSplitSpheres0]
                Vector 19 [zelta_ShadowSplitSpheres1]
                Vector 20 [zelta_ShadowSplitSpheres2]
                Vector 21 [zelta_ShadowSplitSpheres3]
                Vector 22 [zelta_ShadowSplitSqRadii]
                Vector 23 [_LightShadowData]
                Vector 24 [zelta_ShadowFadeCenterAndType]
                Vector 25 [_ProjectionParams]
                Vector 28 [_ShadowOffsets0]
                SetTexture 0 [_ShadowMapTexture] 2D
                "ps_3_0
def c26, 1, 0, 0.5, 255
def c27, -0.00392156863, 0, 0, 0
dcl_texcoord0 v0
dcl_texcoord1 v1.x
dcl_2d s0
add r0.xyz, v0, -c18
dp3 r1.x, r0, r0
add r0.xyz, v0, -c19
dp3 r1.y, r0, r0
add r0.xyz, v0, -c20
dp3 r1.z, r0, r0
add r0.xyz, v0, -c21
dp3 r1.w, r0, r0
add r2, r1, -c22
cmp r2, r2, c26.y, c26.x
mov r3.x, r2.x
max r0.x, r2.x, r2.y
mad r3.y, r2.y, -r2.x, r2.y
mad r3.z, r2.z, -r0.x, r2.z
max r0.x, r0.x, r2.z
mad r3.w, r2.w, -r0.x, r2.w
add r0.xyz, v0, -c24
dp3 r0.x, r0, r0
rsq r0.x, r0.x
rcp r0.x, r0.x
add r4, v1.x, -c16
cmp r4, r4, c26.x, c26.y
add r5, v1.x, -c17
cmp r5, r5, c26.y, c26.x
mul r4, r4, r5
mov r5.y, c24.w
add r5.x, -r5.y, c26.z
cmp r5.x, r5.x, c26.y, c26.x
add r3, r3, -r4
mad r3, r3, r5.x, r4
add r0.x, r0.x, -v1.x
mad r0.x, r0.x, r5.x, v1.x
dp4 r1.x, v0, c0
dp4 r1.y, v0, c1
dp4 r1.z, v0, c2
mul r2.xyz, r1, r3.x
dp4 r1.x, v0, c4
dp4 r1.y, v0, c5
dp4 r1.z, v0, c6
mad r2.xyz, r1, r3.y, r2
dp4 r1.x, v0, c8
dp4 r1.y, v0, c9
dp4 r1.z, v0, c10
mad r2.xyz, r1, r3.z, r2
dp4 r1.x, v0, c12
dp4 r1.y, v0, c13
dp4 r1.z, v0, c14
mad r2.xyz, r1, r3.w, r2
add r2.xy, r2, -c28
mov r2.w, c26.x
texld r1, r2, s0
mov r6.x, c23.x
add r1.y, -r6.x, c26.x
mad r1.x, r1.x, r1.y, c23.x
mad_sat r0.x, r0.x, c23.z, c23.w
add_sat r7.x, r1.x, r0.x
mul r0.x, v1.x, c25.w
mul r0.xy, r0.x, c26.xwzw
frc r0.xy, r0
mad r7.y, r0.y, c27.x, r0.x
mov r7.z, r0.y
mov r7.w, c26.y
mov oC0, r7
"
            }
        }
    }
}
}
