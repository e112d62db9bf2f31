// Cut out where the alpha is at or below _Cutoff, elsewhere solid and lit per vertex.
Shader "Transparent/Cutout/Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Range (0, 1)) = 0.5
}
SubShader {
    Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
    LOD 200
    // Drawn only where the alpha (the texture's times _Color's) is above _Cutoff, solid there.
    AlphaTest Greater [_Cutoff]
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] }
        Lighting On
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * primary Double, texture * constant }
    }
}
Fallback "Transparent/Cutout/VertexLit"
}
