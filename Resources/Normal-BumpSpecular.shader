// Bumped Specular: "Specular" with a normal map, drawn as "Specular" draws (the normal map is not read).
Shader "Bumped Specular" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.03, 1)) = 0.078125
    _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
    _BumpMap ("Normalmap", 2D) = "bump" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 400
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] Specular [_SpecColor] }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
    }
}
Fallback "Specular"
}
