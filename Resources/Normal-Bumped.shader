// Bumped Diffuse: a lit, textured surface with a normal map. The forward and deferred passes are the
// per-pixel ones of "Diffuse" (lit by the surface's own normal: the normal map is not read), then a
// vertex-lit subshader for devices without programs or when "Diffuse" cannot be found.
Shader "Bumped Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _BumpMap ("Normalmap", 2D) = "bump" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 300
    UsePass "Diffuse/FORWARD"
    UsePass "Diffuse/PREPASS"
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
Fallback "Diffuse"
}
