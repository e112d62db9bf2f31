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
        }
        // The Direct3D 11 programs are DXBC containers in letter form, made and kept equal by
        // Runtime/GfxDevice/d3d11/Portable/Tests/TerrainAndTreeShadersD3D11Tests.cpp. OpenGL's program text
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
            SubProgram "opengl " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLSL"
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
        }
    }
}
}
