// The camera's depth-normals texture from the deferred path's buffers: view-space normal (stereographic,
// two channels) and linear depth over the far plane (two channels), as the depth-normals shader writes.
Shader "Internal-CombineDepthNormals" {
SubShader {
    Pass {
        ZWrite Off ZTest Always Cull Off Fog { Mode Off }
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _WorldToCamera;
uniform vec4 _ZBufferParams;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, xlv_TEXCOORD0).r + _ZBufferParams.y);
    vec3 world = texture2D(_CameraNormalsTexture, xlv_TEXCOORD0).rgb * 2.0 - 1.0;
    // The camera's space looks down +z; the depth-normals texture's view space looks down -z.
    vec3 n = normalize((_WorldToCamera * vec4(world, 0.0)).xyz * vec3(1.0, 1.0, -1.0));
    vec2 encoded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    vec2 depthBits = fract(vec2(1.0, 255.0) * depth);
    depthBits.x -= depthBits.y / 255.0;
    gl_FragColor = depth >= 1.0 ? vec4(0.5, 0.5, 1.0, 1.0) : vec4(encoded, depthBits);
}
#endif
"
            }
        }
    }
}
Fallback Off
}
