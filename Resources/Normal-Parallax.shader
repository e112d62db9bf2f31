// Parallax Diffuse: "Bumped Diffuse" with a height map; drawn as "Bumped Diffuse" draws (the height and
// normal maps are not read).
Shader "Parallax Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _Parallax ("Height", Range (0.005, 0.08)) = 0.02
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _ParallaxMap ("Heightmap (A)", 2D) = "black" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 500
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
Fallback "Bumped Diffuse"
}
