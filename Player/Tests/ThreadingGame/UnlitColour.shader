// A colour of its own, unlit, through one texture stage.
Shader "Threading/Unlit Colour" {
Properties {
    _Color ("Colour", Color) = (0.3, 0.6, 0.3, 1)
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Pass {
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
}
}
