// Diffuse: a lit, textured surface. Forward passes in GLSL (base light with the object's spherical
// harmonics (ambient and light probes) and, where a shadow
// was collected, the main light's shadow; each further light added, a point light through its shadow
// cube where it casts) and the deferred path's passes (world normals, then the material over the light
// buffer), then a fixed-function vertex-lit subshader for devices without programs. Shadows are cast and
// collected by the fallback's passes.
Shader "Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}

SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200

    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's direction is given; the inverse transpose keeps scaled normals upright.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
}
#endif
#ifdef FRAGMENT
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
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz)));
    vec3 lit = albedo.rgb * (ShadeSH9(normalize(xlv_NORMAL)) + _LightColor0.rgb * diffuse * 2.0);
    gl_FragColor = vec4(lit, albedo.a);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
uniform mat4 _World2Object;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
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
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The main light's shadow, collected into screen space before the scene was drawn.
    float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(_WorldSpaceLightPos0.xyz)));
    vec3 lit = albedo.rgb * (ShadeSH9(normalize(xlv_NORMAL)) + _LightColor0.rgb * (diffuse * shadow * 2.0));
    gl_FragColor = vec4(lit, albedo.a);
}
#endif
"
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
uniform vec4 _MainTex_ST;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
uniform vec4 _WorldSpaceLightPos0;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // World space, where the light's position or direction is given.
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - (_Object2World * gl_Vertex).xyz * _WorldSpaceLightPos0.w;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    float attenuation = 1.0 / (1.0 + dot(xlv_LIGHTDIR, xlv_LIGHTDIR));
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * 2.0), 0.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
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
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
    xlv_LIGHTDIR = _WorldSpaceLightPos0.xyz - (_Object2World * gl_Vertex).xyz * _WorldSpaceLightPos0.w;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform samplerCube _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _LightPositionRange;
uniform vec4 _LightShadowData;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_NORMAL;
varying vec3 xlv_LIGHTDIR;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    float attenuation = 1.0 / (1.0 + dot(xlv_LIGHTDIR, xlv_LIGHTDIR));
    float diffuse = max(0.0, dot(normalize(xlv_NORMAL), normalize(xlv_LIGHTDIR)));
    // The nearest caster's distance towards this point, against the point's own; 3 % closer counts as
    // the same surface.
    float caster = dot(textureCube(_ShadowMapTexture, -xlv_LIGHTDIR),
                       vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    float own = length(xlv_LIGHTDIR) * _LightPositionRange.w;
    float shadow = caster < own * 0.97 ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * attenuation * shadow * 2.0), 0.0);
}
#endif
"
            }
        }
    }
    Pass {
        Name "PREPASS"
        Tags { "LightMode" = "PrePassBase" }
        Fog { Mode Off }
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform mat4 _World2Object;
varying vec3 xlv_NORMAL;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_NORMAL = normalize((vec4(gl_Normal, 0.0) * _World2Object).xyz);
}
#endif
#ifdef FRAGMENT
varying vec3 xlv_NORMAL;
void main ()
{
    // The world normal for the light pass; no specular power.
    gl_FragColor = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0);
}
#endif
"
            }
        }
    }

    Pass {
        Name "PREPASS"
        Tags { "LightMode" = "PrePassFinal" }
        ZWrite Off
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform vec4 _Color;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    // The light buffer holds 2^-light; the constant SH term is the ambient light.
    vec3 light = -log2(texture2D(_LightBuffer, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).rgb);
    vec3 ambient = vec3(zelta_SHAr.w, zelta_SHAg.w, zelta_SHAb.w);
    gl_FragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                "!!GLSL
#ifdef VERTEX
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_TEXCOORD0 = gl_MultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _LightBuffer;
uniform vec4 _Color;
uniform vec4 zelta_SHAr;
uniform vec4 zelta_SHAg;
uniform vec4 zelta_SHAb;
varying vec2 xlv_TEXCOORD0;
varying vec4 xlv_SCREEN;
void main ()
{
    vec4 albedo = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 light = texture2D(_LightBuffer, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).rgb;
    vec3 ambient = vec3(zelta_SHAr.w, zelta_SHAg.w, zelta_SHAb.w);
    gl_FragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
}
#endif
"
            }
        }
    }
}

SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] }
        Lighting On
        SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
    }
}

Fallback "VertexLit"
}
