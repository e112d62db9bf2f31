// Text in a font: _Color times the vertex colour, the font texture's coverage times their alphas as its
// alpha, blended over what is behind from both sides.
Shader "GUI/Text Shader" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off }
    Blend SrcAlpha OneMinusSrcAlpha
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { ConstantColor [_Color] Combine primary * constant, texture * primary }
        SetTexture [_MainTex] { ConstantColor [_Color] Combine previous, previous * constant }
    }
}
Fallback Off
}
