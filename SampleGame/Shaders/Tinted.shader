// The sample game's own shader: its texture tinted by a colour, unlit.
Shader "Game/Tinted" {
Properties {
    _Color ("Tint", Color) = (1, 0.5, 0.25, 1)
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Geometry+10" }
    Pass {
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
}
Fallback "VertexLit"
}
