// A texture's alpha as grey over the black background: white blended by the texture's alpha.
Shader "Texture Formats/Alpha" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Pass {
        Blend SrcAlpha OneMinusSrcAlpha
        SetTexture [_MainTex] { ConstantColor (1, 1, 1, 1) Combine constant, texture }
    }
}
}
