// Grass quads that face the camera: every vertex of a quad stands on its root and is spread along the
// camera's right and up axes by its corner offset (the tangent's x and y), then waves like the other grass.
Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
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
attribute vec4 TANGENT;
void main ()
{
    vec4 pos = gl_Vertex;
    pos.xyz += TANGENT.x * _CameraRight.xyz + TANGENT.y * _CameraUp.xyz;
    xlv_COLOR = Wave(pos, gl_Color);
    gl_Position = gl_ModelViewProjectionMatrix * pos;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
    xlv_NORMAL = gl_Normal;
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
        }
    }
}
Fallback Off
}
