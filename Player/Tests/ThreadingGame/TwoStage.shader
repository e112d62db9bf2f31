// Two texture stages: the white texture times a colour, then plus a second colour.
Shader "Threading/Two Stages" {
Properties {
    _Color ("Colour", Color) = (0.2, 0.5, 0.9, 1)
    _Glow ("Glow", Color) = (0.3, 0.1, 0, 0)
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Pass {
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
        SetTexture [_MainTex] { ConstantColor [_Glow] Combine previous + constant }
    }
}
}
