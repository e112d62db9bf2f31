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
            // Direct3D 9: the same as the OpenGL program, in shader model 3 assembly.
            SubProgram "d3d9 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_TerrainEngineBendTree]
                Vector 8 [_Scale]
                Vector 9 [_SquashPlaneNormal]
                Float 10 [_SquashAmount]
                Vector 11 [_Color]
                Vector 12 [_TerrainTreeLightDirections0]
                Vector 13 [_TerrainTreeLightColors0]
                "vs_3_0
def c14, 0.5, 0, 1, 0.35
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_color o1
mul r0.xyz, v0, c8
mov r0.w, c14.z
mul r1.x, r0.y, c14.x
max r1.x, r1.x, c14.y
min r1.x, r1.x, c14.z
dp3 r2.x, c4, r0
dp3 r2.y, c5, r0
dp3 r2.z, c6, r0
lrp r3.xyz, r1.x, r2, r0
dp3 r4.x, c4, v1
dp3 r4.y, c5, v1
dp3 r4.z, c6, v1
nrm r5.xyz, r4
dp3 r6.x, c9, r3
mad r6.xyz, -c9, r6.x, r3
lrp r0.xyz, c10.x, r3, r6
dp4 o0.x, r0, c0
dp4 o0.y, r0, c1
dp4 o0.z, r0, c2
dp4 o0.w, r0, c3
dp3 r7.x, r5, c12
max r7.x, r7.x, c14.y
mad r7.xyz, c13, r7.x, c14.w
mul r7.xyz, r7, c11
mov r7.w, c14.z
mov o1, r7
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
Dependency "BillboardShader" = "Hidden/Game/Tree Imposter"
Fallback Off
}
