// Parallax Specular: "Bumped Specular" with a height map. On OpenGL (and OpenGL ES) the forward passes
// are those of "Bumped Specular" with the texture coordinates shifted by the height map's height along the
// eye's direction (the parallax offset); the deferred passes are those of "Bumped Diffuse" (no highlight,
// the height map not read). Devices without these programs (Direct3D) draw the vertex-lit subshader.
Shader "Parallax Specular" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.078125
    _Parallax ("Height", Range (0.005, 0.08)) = 0.02
    _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _ParallaxMap ("Heightmap (A)", 2D) = "black" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 600

    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
uniform mat4 _Object2World;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's direction is given; the inverse transpose keeps scaled normals upright.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
uniform vec4 zelta_SHBr;
uniform vec4 zelta_SHBg;
uniform vec4 zelta_SHBb;
uniform vec4 zelta_SHC;
// The object's spherical-harmonics light (ambient, light probes, lights folded in) along the normal.
vec3 ShadeSH9 (vec3 n)
{
    vec4 n1 = vec4(n, 1.0);
    vec4 quadratic = n.xyzz * n.yzzx;
    return vec3(dot(zelta_SHAr, n1), dot(zelta_SHAg, n1), dot(zelta_SHAb, n1)) +
           vec3(dot(zelta_SHBr, quadratic), dot(zelta_SHBg, quadratic), dot(zelta_SHBb, quadratic)) +
           zelta_SHC.rgb * (n.x * n.x - n.y * n.y);
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    vec3 lit = albedo.rgb * ShadeSH9(normal) +
               (albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb * 2.0;
    gl_FragColor = vec4(lit, albedo.a);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
uniform mat4 _Object2World;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec4 xlv_SCREEN;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
uniform vec4 zelta_SHBr;
uniform vec4 zelta_SHBg;
uniform vec4 zelta_SHBb;
uniform vec4 zelta_SHC;
// The object's spherical-harmonics light (ambient, light probes, lights folded in) along the normal.
vec3 ShadeSH9 (vec3 n)
{
    vec4 n1 = vec4(n, 1.0);
    vec4 quadratic = n.xyzz * n.yzzx;
    return vec3(dot(zelta_SHAr, n1), dot(zelta_SHAg, n1), dot(zelta_SHAb, n1)) +
           vec3(dot(zelta_SHBr, quadratic), dot(zelta_SHBg, quadratic), dot(zelta_SHBb, quadratic)) +
           zelta_SHC.rgb * (n.x * n.x - n.y * n.y);
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    // The main light's shadow, collected into screen space before the scene was drawn.
    float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    vec3 lit = albedo.rgb * ShadeSH9(normal) +
               (albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb * (shadow * 2.0);
    gl_FragColor = vec4(lit, albedo.a);
}
#endif
"
            }
        }
        Program "fp" {
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL"
            }
        }
    }

    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardAdd" }
        ZWrite Off Blend One One Fog { Color (0, 0, 0, 0) }
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "POINT" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    // The light's coordinate is the position over the range; its texture is the attenuation lookup.
    float attenuation = LightAttenuation(_LightTexture0, dot(xlv_LIGHTCOORD, xlv_LIGHTCOORD));
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform samplerCube _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _LightPositionRange;
uniform vec4 _LightShadowData;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    // The light's coordinate is the position over the range; its texture is the attenuation lookup.
    float attenuation = LightAttenuation(_LightTexture0, dot(xlv_LIGHTCOORD, xlv_LIGHTCOORD));
    // The nearest caster's distance towards this point, against the point's own; 3 % closer counts as
    // the same surface.
    float caster = dot(textureCube(_ShadowMapTexture, -xlv_LIGHTDIR),
                       vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    float own = length(xlv_LIGHTDIR) * _LightPositionRange.w;
    attenuation *= caster < own * 0.97 ? _LightShadowData.x : 1.0;
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = _LightMatrix0 * world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    // The cookie over the cone's square at the light coordinate's projection (w grows with z, the
    // distance along the light), only ahead of the light; the range on the position over the range.
    vec4 coord = xlv_LIGHTCOORD;
    float cookie = coord.z > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w + 0.5).a : 0.0;
    float attenuation = cookie * LightAttenuation(_LightTextureB0, dot(coord.xyz, coord.xyz));
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT_COOKIE" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec3 xlv_LIGHTCOORD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    float attenuation = textureCube(_LightTexture0, xlv_LIGHTCOORD).a *
                        LightAttenuation(_LightTextureB0, dot(xlv_LIGHTCOORD, xlv_LIGHTCOORD));
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    float attenuation = 1.0;
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL_COOKIE" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec2 xlv_LIGHTCOORD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = (_LightMatrix0 * world).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec2 xlv_LIGHTCOORD;
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    // The cookie tiles the plane across the light, one tile per cookie size.
    float attenuation = texture2D(_LightTexture0, xlv_LIGHTCOORD).a;
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = _LightMatrix0 * world;
    xlv_WORLD = world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _LightShadowData;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    // The cookie over the cone's square at the light coordinate's projection (w grows with z, the
    // distance along the light), only ahead of the light; the range on the position over the range.
    vec4 coord = xlv_LIGHTCOORD;
    float cookie = coord.z > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w + 0.5).a : 0.0;
    float attenuation = cookie * LightAttenuation(_LightTextureB0, dot(coord.xyz, coord.xyz));
    // The light's depth map at this point's place in it: a nearer depth there is a caster's.
    vec4 shadowCoord = _World2Shadow * xlv_WORLD;
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    attenuation *= texture2D(_ShadowMapTexture, inMap.xy).r < inMap.z ? _LightShadowData.x : 1.0;
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _WorldSpaceCameraPos;
varying vec3 xlv_VIEWDIR;
uniform vec4 _BumpMap_ST;
attribute vec4 TANGENT;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_VIEWDIR = _WorldSpaceCameraPos.xyz - (_Object2World * gl_Vertex).xyz;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    // The tangent frame in world space turns the normal map's tangent-space normals.
    xlv_TANGENT = normalize((_Object2World * vec4(TANGENT.xyz, 0.0)).xyz);
    xlv_BINORMAL = cross(xlv_NORMAL, xlv_TANGENT) * TANGENT.w;
    xlv_BUMPUV = gl_MultiTexCoord0.xy * _BumpMap_ST.xy + _BumpMap_ST.zw;
    vec4 world = _Object2World * gl_Vertex;
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_LIGHTCOORD = _LightMatrix0 * world;
    xlv_WORLD = world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ParallaxMap;
uniform float _Parallax;
uniform vec4 _SpecColor;
uniform float _Shininess;
varying vec3 xlv_VIEWDIR;
uniform sampler2D _BumpMap;
varying vec2 xlv_BUMPUV;
varying vec3 xlv_TANGENT;
varying vec3 xlv_BINORMAL;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
varying vec4 xlv_LIGHTCOORD;
varying vec4 xlv_WORLD;
// The attenuation lookup at t, the squared distance over the squared range; read between its first and
// last texel centres, as the texture repeats, and nothing at or past the range.
float LightAttenuation (sampler2D lookup, float t)
{
    return t < 1.0 ? texture2D(lookup, vec2(t * (1023.0 / 1024.0) + 0.5 / 1024.0, 0.5)).a : 0.0;
}
// The texture coordinates' shift for the height map's height (its alpha times _Parallax, less half of
// _Parallax) seen along the eye's direction, turned into the surface's tangent space: a raised surface
// shows its texture moved towards the eye.
vec2 ParallaxOffset ()
{
    vec3 eye = normalize(xlv_VIEWDIR);
    vec3 tangentEye = vec3(dot(eye, xlv_TANGENT), dot(eye, xlv_BINORMAL), dot(eye, normalize(xlv_NORMAL)));
    float height = texture2D(_ParallaxMap, xlv_TEXCOORD0).a * _Parallax - _Parallax / 2.0;
    return height * tangentEye.xy / (tangentEye.z + 0.42);
}
// The surface normal in world space from the normal map (tangent space, stored as 0.5 + 0.5 n).
vec3 BumpedNormal (vec2 offset)
{
    vec3 tangentNormal = texture2D(_BumpMap, xlv_BUMPUV + offset).xyz * 2.0 - 1.0;
    return normalize(tangentNormal.x * xlv_TANGENT + tangentNormal.y * xlv_BINORMAL +
                     tangentNormal.z * normalize(xlv_NORMAL));
}
// Blinn-Phong: the highlight where the normal meets the half vector between the light and the eye, as
// sharp as _Shininess (times 128) says.
float Specular (vec3 normal, vec3 toLight)
{
    vec3 halfway = normalize(toLight + normalize(xlv_VIEWDIR));
    return pow(max(0.0, dot(normal, halfway)), _Shininess * 128.0);
}
void main ()
{
    vec2 offset = ParallaxOffset();
    vec3 normal = BumpedNormal(offset);
    vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0 + offset);
    vec4 albedo = texel * _Color;
    // The cookie over the cone's square at the light coordinate's projection (w grows with z, the
    // distance along the light), only ahead of the light; the range on the position over the range.
    vec4 coord = xlv_LIGHTCOORD;
    float cookie = coord.z > 0.0 ? texture2D(_LightTexture0, coord.xy / coord.w + 0.5).a : 0.0;
    float attenuation = cookie * LightAttenuation(_LightTextureB0, dot(coord.xyz, coord.xyz));
    // The light's depth map at four places around this point's in it, half a texel off each way: the
    // share of them that holds a caster's nearer depth is in shadow.
    vec4 shadowCoord = _World2Shadow * xlv_WORLD;
    vec3 inMap = shadowCoord.xyz / shadowCoord.w;
    vec4 casters = vec4(texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets0.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets1.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets2.xy).r,
                        texture2D(_ShadowMapTexture, inMap.xy + _ShadowOffsets3.xy).r);
    float shadowed = dot(vec4(lessThan(casters, vec4(inMap.z))), vec4(0.25));
    attenuation *= mix(1.0, _LightShadowData.x, shadowed);
    vec3 toLight = normalize(xlv_LIGHTDIR);
    float diffuse = max(0.0, dot(normal, toLight));
    float specular = Specular(normal, toLight) * texel.a;
    gl_FragColor = vec4((albedo.rgb * diffuse + _SpecColor.rgb * specular) * _LightColor0.rgb *
                        (attenuation * 2.0), 0.0);
}
#endif
"
            }
        }
        Program "fp" {
            // OpenGL draws the whole pass with the program above; the empty text binds no fragment
            // program of its own.
            SubProgram "opengl " {
                Keywords { "POINT" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "POINT_COOKIE" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL_COOKIE" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLSL"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
                "!!GLSL"
            }
        }
    }
    UsePass "Bumped Diffuse/PREPASS"
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 600
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] Specular [_SpecColor] }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
    }
}
Fallback "Bumped Specular"
}
