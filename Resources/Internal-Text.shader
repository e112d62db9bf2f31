// Text of the built-in font: the vertex colour, with the font texture's coverage as its alpha.
Shader "Hidden/Internal-Text" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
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
        SetTexture [_MainTex] { Combine primary, texture * primary }
    }
}
Fallback Off
}
