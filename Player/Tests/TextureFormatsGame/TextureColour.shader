// A texture's colour as it is, unlit and opaque.
Shader "Texture Formats/Colour" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Pass {
        SetTexture [_MainTex] { Combine texture }
    }
}
}
