// The deferred path's screen-space shadow collection: each pixel's world position comes back from the
// scene depth along the ray its corner carries, is looked up in the cascade that holds it, and the shadow
// term (faded out towards the shadow distance) is written.
Shader "Hidden/Internal-PrePassCollectShadows" {
SubShader {
    Pass {
        ZWrite Off ZTest Always Cull Off Fog { Mode Off }
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy;
    xlv_RAY = gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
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
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_RAY;
void main ()
{
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, xlv_TEXCOORD0).r + _ZBufferParams.w);
    vec4 world = _CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0);
    vec4 weights;
    float distance;
    if (zelta_ShadowFadeCenterAndType.w > 0.5)
    {
        vec3 p = world.xyz;
        vec4 d = vec4(dot(p - zelta_ShadowSplitSpheres0.xyz, p - zelta_ShadowSplitSpheres0.xyz),
                      dot(p - zelta_ShadowSplitSpheres1.xyz, p - zelta_ShadowSplitSpheres1.xyz),
                      dot(p - zelta_ShadowSplitSpheres2.xyz, p - zelta_ShadowSplitSpheres2.xyz),
                      dot(p - zelta_ShadowSplitSpheres3.xyz, p - zelta_ShadowSplitSpheres3.xyz));
        vec4 inside = vec4(lessThan(d, zelta_ShadowSplitSqRadii));
        weights = vec4(inside.x, inside.y * (1.0 - inside.x), inside.z * (1.0 - max(inside.x, inside.y)),
                       inside.w * (1.0 - max(max(inside.x, inside.y), inside.z)));
        distance = length(p - zelta_ShadowFadeCenterAndType.xyz);
    }
    else
    {
        weights = vec4(greaterThanEqual(vec4(eyeDepth), _LightSplitsNear)) *
                  vec4(lessThan(vec4(eyeDepth), _LightSplitsFar));
        distance = eyeDepth;
    }
    vec4 coord = (_World2Shadow * world) * weights.x + (_World2Shadow1 * world) * weights.y +
                 (_World2Shadow2 * world) * weights.z + (_World2Shadow3 * world) * weights.w;
    float shadow = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
    shadow = clamp(shadow + clamp(distance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    // The view depth over the far plane goes along in g and b, for the soft shadows' blur.
    vec2 depthBits = fract(vec2(1.0, 255.0) * (eyeDepth * _ProjectionParams.w));
    depthBits.x -= depthBits.y / 255.0;
    gl_FragColor = vec4(shadow, depthBits, 0.0);
}
#endif
"
            }
        }
    }
}
Fallback Off
}
