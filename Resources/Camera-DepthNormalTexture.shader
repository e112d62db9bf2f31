// Encodes view-space normal and depth into one colour, for the camera's depth-normals texture.
Shader "Hidden/Camera-DepthNormalTexture" {
Properties {
    _MainTex ("", 2D) = "white" {}
    _Cutoff ("", Float) = 0.5
    _Color ("", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Fog { Mode Off }
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_TEXCOORD0;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    vec3 normal = normalize(gl_NormalMatrix * gl_Normal);
    float depth = -(gl_ModelViewMatrix * gl_Vertex).z;
    xlv_TEXCOORD0 = vec4(normal, depth);
}
#endif
#ifdef FRAGMENT
uniform vec4 _ProjectionParams;
varying vec4 xlv_TEXCOORD0;
void main ()
{
    vec3 n = normalize(xlv_TEXCOORD0.xyz);
    vec2 encoded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    float depth = xlv_TEXCOORD0.w * _ProjectionParams.w;
    vec2 depthBits = fract(vec2(1.0, 255.0) * depth);
    depthBits.x -= depthBits.y / 255.0;
    gl_FragColor = vec4(encoded, depthBits);
}
#endif
"
            }
        }
    }
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Fog { Mode Off }
        Color (0.5, 0.5, 1, 1)
    }
}
Fallback Off
}
