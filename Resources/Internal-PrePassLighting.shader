// The deferred path's light pass: each pixel's position comes back from the scene depth along the ray
// its quad or volume carries, its normal from the base pass's buffer, and the light is added in. Pass 0
// keeps a low-dynamic-range buffer as 2^-light (it starts white and lights multiply in), pass 1 adds
// light into a high-dynamic-range buffer (it starts black). The light's screen quad faces the camera in
// the render texture the deferred path draws into; a volume lights each pixel once through its far faces.
// Spot and point lights fall off with the attenuation lookup to nothing at their range; a spot light
// lights only its cone, through its cookie (the default one when it has none). A spot light that casts
// reads its depth map, a point light its cube of caster distances, once or (soft) four times.
Shader "Hidden/Internal-PrePassLighting" {
SubShader {
    Pass {
        ZWrite Off ZTest Always Cull Back Fog { Mode Off }
        Blend DstColor Zero
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = -normalize(_LightDir.xyz);
    float attenuation = 1.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = -normalize(_LightDir.xyz);
    float attenuation = 1.0;
    attenuation *= texture2D(_ShadowMapTexture, uv).r;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL_COOKIE" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = -normalize(_LightDir.xyz);
    float attenuation = 1.0;
    // The cookie tiles the plane across the light, one tile per cookie size.
    attenuation *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT_COOKIE" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    attenuation *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).a;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The cookie over the cone's square, divided by w (which is negative ahead of the light).
    vec4 cone = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cone.w < 0.0 ? texture2D(_LightTexture0, cone.xy / cone.w).a : 0.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform mat4 _World2Shadow;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The cookie over the cone's square, divided by w (which is negative ahead of the light).
    vec4 cone = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cone.w < 0.0 ? texture2D(_LightTexture0, cone.xy / cone.w).a : 0.0;
    // The light's depth map at this point's place in it: a nearer depth there is a caster's.
    vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    attenuation *= texture2D(_ShadowMapTexture, inMap.xy).r < inMap.z ? _LightShadowData.x : 1.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform mat4 _World2Shadow;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The cookie over the cone's square, divided by w (which is negative ahead of the light).
    vec4 cone = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cone.w < 0.0 ? texture2D(_LightTexture0, cone.xy / cone.w).a : 0.0;
    // The light's depth map at four places around this point's in it, half a texel off each way: the
    // share of them that holds a caster's nearer depth is in shadow.
    vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    vec4 casters = vec4(texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets0.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets1.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets2.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets3.xy).r);
    float shadowed = dot(vec4(lessThan(casters, vec4(inMap.z))), vec4(0.25));
    attenuation *= mix(1.0, _LightShadowData.x, shadowed);
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform samplerCube _ShadowMapTexture;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The nearest caster's distance over the range in a direction from the light, spread by the caster over
// the cube's four 8-bit channels.
float CasterDistance (vec3 fromLight)
{
    return dot(textureCube(_ShadowMapTexture, fromLight),
               vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The nearest caster towards this point against the point's own distance over the range (the square
    // root of _LightPos.w is one over it); 3 % closer counts as the same surface.
    float own = length(offset) * sqrt(_LightPos.w) * 0.97;
    attenuation *= CasterDistance(-offset) < own ? _LightShadowData.x : 1.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform samplerCube _ShadowMapTexture;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The nearest caster's distance over the range in a direction from the light, spread by the caster over
// the cube's four 8-bit channels.
float CasterDistance (vec3 fromLight)
{
    return dot(textureCube(_ShadowMapTexture, fromLight),
               vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The same four times, the direction nudged towards four corners of a small cube around it: the share
    // of them with a nearer caster is in shadow.
    float own = length(offset) * sqrt(_LightPos.w) * 0.97;
    float nudge = length(offset) * 0.0078125;
    vec4 casters = vec4(CasterDistance(-offset + vec3(nudge, nudge, nudge)),
                        CasterDistance(-offset + vec3(-nudge, -nudge, nudge)),
                        CasterDistance(-offset + vec3(-nudge, nudge, -nudge)),
                        CasterDistance(-offset + vec3(nudge, -nudge, -nudge)));
    float shadowed = dot(vec4(lessThan(casters, vec4(own))), vec4(0.25));
    attenuation *= mix(1.0, _LightShadowData.x, shadowed);
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
        }
    }
    Pass {
        ZWrite Off ZTest Always Cull Back Fog { Mode Off }
        Blend One One
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = -normalize(_LightDir.xyz);
    float attenuation = 1.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = -normalize(_LightDir.xyz);
    float attenuation = 1.0;
    attenuation *= texture2D(_ShadowMapTexture, uv).r;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL_COOKIE" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = -normalize(_LightDir.xyz);
    float attenuation = 1.0;
    // The cookie tiles the plane across the light, one tile per cookie size.
    attenuation *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT_COOKIE" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    attenuation *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).a;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The cookie over the cone's square, divided by w (which is negative ahead of the light).
    vec4 cone = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cone.w < 0.0 ? texture2D(_LightTexture0, cone.xy / cone.w).a : 0.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform mat4 _World2Shadow;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The cookie over the cone's square, divided by w (which is negative ahead of the light).
    vec4 cone = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cone.w < 0.0 ? texture2D(_LightTexture0, cone.xy / cone.w).a : 0.0;
    // The light's depth map at this point's place in it: a nearer depth there is a caster's.
    vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    attenuation *= texture2D(_ShadowMapTexture, inMap.xy).r < inMap.z ? _LightShadowData.x : 1.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _ShadowMapTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
uniform mat4 _World2Shadow;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The cookie over the cone's square, divided by w (which is negative ahead of the light).
    vec4 cone = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cone.w < 0.0 ? texture2D(_LightTexture0, cone.xy / cone.w).a : 0.0;
    // The light's depth map at four places around this point's in it, half a texel off each way: the
    // share of them that holds a caster's nearer depth is in shadow.
    vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    vec4 casters = vec4(texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets0.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets1.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets2.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets3.xy).r);
    float shadowed = dot(vec4(lessThan(casters, vec4(inMap.z))), vec4(0.25));
    attenuation *= mix(1.0, _LightShadowData.x, shadowed);
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform samplerCube _ShadowMapTexture;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The nearest caster's distance over the range in a direction from the light, spread by the caster over
// the cube's four 8-bit channels.
float CasterDistance (vec3 fromLight)
{
    return dot(textureCube(_ShadowMapTexture, fromLight),
               vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The nearest caster towards this point against the point's own distance over the range (the square
    // root of _LightPos.w is one over it); 3 % closer counts as the same surface.
    float own = length(offset) * sqrt(_LightPos.w) * 0.97;
    attenuation *= CasterDistance(-offset) < own ? _LightShadowData.x : 1.0;
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_SCREEN = gl_Position;
    // A quad (drawn at z 0 under an identity view) carries its ray as the normal; a volume's ray is
    // its own position in the camera's space.
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    xlv_RAY = eye.z < 0.0 ? vec3(eye.xy, -eye.z) : gl_Normal;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform samplerCube _ShadowMapTexture;
uniform sampler2D _LightTextureB0;
uniform mat4 _CameraToWorld;
uniform vec4 _ZBufferParams;
uniform vec4 _LightPos;
uniform vec4 _LightColor;
uniform vec4 _LightShadowData;
varying vec4 xlv_SCREEN;
varying vec3 xlv_RAY;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (float t)
{
    return t < 1.0 ? texture2D(_LightTextureB0, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The nearest caster's distance over the range in a direction from the light, spread by the caster over
// the cube's four 8-bit channels.
float CasterDistance (vec3 fromLight)
{
    return dot(textureCube(_ShadowMapTexture, fromLight),
               vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
void main ()
{
    vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5;
    float eyeDepth = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(xlv_RAY * (eyeDepth / xlv_RAY.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 offset = _LightPos.xyz - world;
    vec3 toLight = normalize(offset);
    float attenuation = LightAttenuation(dot(offset, offset) * _LightPos.w);
    // The same four times, the direction nudged towards four corners of a small cube around it: the share
    // of them with a nearer caster is in shadow.
    float own = length(offset) * sqrt(_LightPos.w) * 0.97;
    float nudge = length(offset) * 0.0078125;
    vec4 casters = vec4(CasterDistance(-offset + vec3(nudge, nudge, nudge)),
                        CasterDistance(-offset + vec3(-nudge, -nudge, nudge)),
                        CasterDistance(-offset + vec3(-nudge, nudge, -nudge)),
                        CasterDistance(-offset + vec3(nudge, -nudge, -nudge)));
    float shadowed = dot(vec4(lessThan(casters, vec4(own))), vec4(0.25));
    attenuation *= mix(1.0, _LightShadowData.x, shadowed);
    float diffuse = max(0.0, dot(normal, toLight));
    vec3 light = _LightColor.rgb * (diffuse * attenuation);
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
        }
    }
}
Fallback Off
}
