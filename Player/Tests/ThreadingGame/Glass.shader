// Half-transparent: the colour's alpha blends it over what is behind.
Shader "Threading/Glass" {
Properties {
    _Color ("Colour", Color) = (1, 0.9, 0.2, 0.5)
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
        Blend SrcAlpha OneMinusSrcAlpha
        ZWrite Off
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant, constant }
    }
}
}
