// Specular: a lit, textured surface with a specular highlight of _SpecColor, as sharp as _Shininess
// says, lit per vertex (the highlight added after the texture).
Shader "Specular" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.078125
    _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] Specular [_SpecColor] }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
    }
}
Fallback "VertexLit"
}
