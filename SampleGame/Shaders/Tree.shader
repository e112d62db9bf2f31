// The sample's trees: the mesh scaled by the tree's width and height, bent about its foot by the wind
// (the terrain's bend matrix, which holds the gusts), squashed toward the camera-facing plane as it fades
// into a billboard, and lit by the terrain's first tree light over a constant ambient. The imposter draws
// the unbent tree with the "BillboardShader" dependency.
Shader "Game/Tree" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _Cutoff ("Alpha cutoff", Range (0, 1)) = 0.5
}
SubShader {
    Tags { "Queue" = "Geometry" "RenderType" = "TreeOpaque" }
    Pass {
        Program "vp" {
            SubProgram "d3d11 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                ConstBuffer "$Globals" 160
                Matrix 0 [_TerrainEngineBendTree] 4
                Vector 64 [_Scale]
                Vector 80 [_SquashPlaneNormal]
                Float 96 [_SquashAmount]
                Vector 112 [_Color]
                Vector 128 [_TerrainTreeLightDirections0]
                Vector 144 [_TerrainTreeLightColors0]
                ConstBuffer "ZeltaPerDraw" 336
                Matrix 0 [glstate_matrix_mvp] 4
                BindCB "$Globals" 0
                BindCB "ZeltaPerDraw" 1
                "vs_4_0
                eefiecednlcfkadkbpaeockgjcmbjliadhdmoikcabaaaaaafmahaaaaaeaaaaaa
                daaaaaaaiaaaaaaaneaaaaaanaaeaaaaejfdeheoeiaaaaaaacaaaaaaaiaaaaaa
                diaaaaaaaaaaaaaaaaaaaaaaadaaaaaaaaaaaaaaapapaaaaebaaaaaaaaaaaaaa
                aaaaaaaaadaaaaaaabaaaaaaahahaaaafaepfdejfeejepeoaaeoepfcenebemaa
                epfdeheoemaaaaaaacaaaaaaaiaaaaaadiaaaaaaaaaaaaaaaaaaaaaaadaaaaaa
                aaaaaaaaapaaaaaadoaaaaaaaaaaaaaaabaaaaaaadaaaaaaabaaaaaaapaaaaaa
                edepemepfcaafdfgfpfaepfdejfeejepeoaaklklfdeieefcpeadaaaaeaaaabaa
                pnaaaaaafjaaaaaeaciacaaaaaaaaaaaakaaaaaafjaaaaaeaciacaaaabaaaaaa
                aeaaaaaafpaaaaadpcbabaaaaaaaaaaafpaaaaadhcbabaaaabaaaaaagfaaaaad
                pccabaaaaaaaaaaaghaaaaaepccabaaaabaaaaaaabaaaaaagiaaaaacaeaaaaaa
                diaaaaaihcaabaaaaaaaaaaaegbcbaaaaaaaaaaaegiccaaaaaaaaaaaaeaaaaaa
                dicaaaakicaabaaaaaaaaaaafgafbaaaaaaaaaaaaceaaaaaaaaaaadpaaaaaadp
                aaaaaadpaaaaaadpdiaaaaaihcaabaaaabaaaaaaegiccaaaaaaaaaaaabaaaaaa
                fgafbaaaaaaaaaaadcaaaaakhcaabaaaabaaaaaaegiccaaaaaaaaaaaaaaaaaaa
                agaabaaaaaaaaaaaegacbaaaabaaaaaadcaaaaakhcaabaaaabaaaaaaegiccaaa
                aaaaaaaaacaaaaaakgakbaaaaaaaaaaaegacbaaaabaaaaaaaaaaaaaihcaabaaa
                abaaaaaaegacbaaaabaaaaaaegacbaiaebaaaaaaaaaaaaaadcaaaaajhcaabaaa
                aaaaaaaaegacbaaaabaaaaaapgapbaaaaaaaaaaaegacbaaaaaaaaaaadiaaaaai
                hcaabaaaabaaaaaaegiccaaaaaaaaaaaabaaaaaafgbfbaaaabaaaaaadcaaaaak
                hcaabaaaabaaaaaaegiccaaaaaaaaaaaaaaaaaaaagbabaaaabaaaaaaegacbaaa
                abaaaaaadcaaaaakhcaabaaaabaaaaaaegiccaaaaaaaaaaaacaaaaaakgbkbaaa
                abaaaaaaegacbaaaabaaaaaabaaaaaahicaabaaaabaaaaaaegacbaaaabaaaaaa
                egacbaaaabaaaaaaeeaaaaaficaabaaaabaaaaaapgapbaaaabaaaaaadiaaaaah
                hcaabaaaabaaaaaaegacbaaaabaaaaaapgapbaaaabaaaaaabaaaaaaibcaabaaa
                acaaaaaaegiccaaaaaaaaaaaafaaaaaaegacbaaaaaaaaaaadcaaaaalbcaabaaa
                acaaaaaaagaabaaaacaaaaaaagiacaaaaaaaaaaaagaaaaaaagaabaiaebaaaaaa
                acaaaaaadcaaaaakhcaabaaaaaaaaaaaegiccaaaaaaaaaaaafaaaaaaagaabaaa
                acaaaaaaegacbaaaaaaaaaaadiaaaaaipcaabaaaadaaaaaafgafbaaaaaaaaaaa
                egiocaaaabaaaaaaabaaaaaadcaaaaakpcaabaaaadaaaaaaegiocaaaabaaaaaa
                aaaaaaaaagaabaaaaaaaaaaaegaobaaaadaaaaaadcaaaaakpcaabaaaadaaaaaa
                egiocaaaabaaaaaaacaaaaaakgakbaaaaaaaaaaaegaobaaaadaaaaaaaaaaaaai
                pcaabaaaadaaaaaaegiocaaaabaaaaaaadaaaaaaegaobaaaadaaaaaabaaaaaai
                icaabaaaabaaaaaaegacbaaaabaaaaaaegiccaaaaaaaaaaaaiaaaaaadeaaaaak
                icaabaaaabaaaaaapgapbaaaabaaaaaaaceaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                aaaaaaaadcaaaaanhcaabaaaabaaaaaaegiccaaaaaaaaaaaajaaaaaapgapbaaa
                abaaaaaaaceaaaaaddddlddoddddlddoddddlddoddddlddodiaaaaaihccabaaa
                aaaaaaaaegacbaaaabaaaaaaegiccaaaaaaaaaaaahaaaaaadgaaaaaiiccabaaa
                aaaaaaaaaceaaaaaaaaaiadpaaaaiadpaaaaiadpaaaaiadpdgaaaaafpccabaaa
                abaaaaaaegaobaaaadaaaaaadoaaaaabebgpgodjieacaaaaieacaaaaaaacpopp
                faacaaaadeaaaaaaabaaceaaaaaadeaaaaaadeaaaaaaceaaabaadaaaaaaaaaaa
                dpaaaaaaaaaaaaaaaaaaeaaaabacpoppfbaaaaafebaaapkaaaaaaadpaaaaaadp
                aaaaaadpaaaaaadpfbaaaaafecaaapkaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                fbaaaaafedaaapkaddddlddoddddlddoddddlddoddddlddofbaaaaafeeaaapka
                aaaaiadpaaaaiadpaaaaiadpaaaaiadpbpaaaaacafaaaaiaaaaaapjabpaaaaac
                afaaabiaabaaahjaafaaaaadaaaaahiaaaaacejaaeaacekaafaaaaadaaaabiia
                aaaaffiaebaaoekaafaaaaadabaaahiaabaacekaaaaaffiaaeaaaaaeabaaahia
                aaaacekaaaaaaaiaabaaceiaaeaaaaaeabaaahiaacaacekaaaaakkiaabaaceia
                acaaaaadabaaahiaabaaceiaaaaaceibaeaaaaaeaaaaahiaabaaceiaaaaappia
                aaaaceiaafaaaaadabaaahiaabaacekaabaaffjaaeaaaaaeabaaahiaaaaaceka
                abaaaajaabaaceiaaeaaaaaeabaaahiaacaacekaabaakkjaabaaceiaaiaaaaad
                abaaaiiaabaaceiaabaaceiaahaaaaacabaaaiiaabaappiaafaaaaadabaaahia
                abaaceiaabaappiaaiaaaaadacaaabiaafaacekaaaaaceiaaeaaaaaeacaaabia
                acaaaaiaagaaaakaacaaaaibaeaaaaaeaaaaahiaafaacekaacaaaaiaaaaaceia
                afaaaaadadaaapiaaaaaffiaabaaoekaaeaaaaaeadaaapiaaaaaoekaaaaaaaia
                adaaoeiaaeaaaaaeadaaapiaacaaoekaaaaakkiaadaaoeiaacaaaaadadaaapia
                adaaoekaadaaoeiaaiaaaaadabaaaiiaabaaceiaaiaacekaalaaaaadabaaaiia
                abaappiaecaaoekaaeaaaaaeabaaahiaajaacekaabaappiaedaaoekaafaaaaad
                aaaaahoaabaaceiaahaacekaabaaaaacaaaaaioaeeaaoekaaeaaaaaeaaaaadma
                adaappiaeaaaoekaadaaoeiaabaaaaacaaaaammaadaaoeiappppaaaa"
            }
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform mat4 _TerrainEngineBendTree;
uniform vec4 _Scale;
uniform vec4 _SquashPlaneNormal;
uniform float _SquashAmount;
uniform vec4 _Color;
uniform vec4 _TerrainTreeLightDirections0;
uniform vec4 _TerrainTreeLightColors0;
varying vec4 xlv_COLOR;
void main ()
{
    vec4 position = vec4(gl_Vertex.xyz * _Scale.xyz, 1.0);
    // The higher a point, the more the wind bends it.
    float bend = clamp(position.y * 0.5, 0.0, 1.0);
    position.xyz = mix(position.xyz, (_TerrainEngineBendTree * vec4(position.xyz, 0.0)).xyz, bend);
    vec3 normal = normalize((_TerrainEngineBendTree * vec4(gl_Normal, 0.0)).xyz);
    vec3 plane = _SquashPlaneNormal.xyz;
    position.xyz = mix(position.xyz - plane * dot(plane, position.xyz), position.xyz, _SquashAmount);
    gl_Position = gl_ModelViewProjectionMatrix * position;
    float diffuse = max(0.0, dot(normal, _TerrainTreeLightDirections0.xyz));
    xlv_COLOR = vec4(_Color.rgb * (vec3(0.35) + _TerrainTreeLightColors0.rgb * diffuse), 1.0);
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
Dependency "BillboardShader" = "Hidden/Game/Tree Imposter"
Fallback Off
}
