// Parallax Specular: "Bumped Specular" with a height map; drawn as "Specular" draws (the height and
// normal maps are not read).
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
