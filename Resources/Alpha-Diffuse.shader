// Transparent diffuse: lit per vertex, blended by the texture's alpha times _Color's.
Shader "Transparent/Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    LOD 200
    // Blended over what is behind by the alpha (the texture's times _Color's), writing no depth.
    ZWrite Off
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] }
        Lighting On
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * primary Double, texture * constant }
    }
}
Fallback "Transparent/VertexLit"
}
