// VertexLit: per-vertex lighting with a specular term, fixed function only.
Shader "VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Spec Color", Color) = (1, 1, 1, 1)
    _Emission ("Emissive Color", Color) = (0, 0, 0, 0)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.7
    _MainTex ("Base (RGB)", 2D) = "white" {}
}

SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
            Shininess [_Shininess]
            Specular [_SpecColor]
            Emission [_Emission]
        }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] {
            ConstantColor [_Color]
            Combine texture * primary Double, texture * constant
        }
    }
}
}
