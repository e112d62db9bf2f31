// GUI blits: the texture times the vertex colour, unclipped.
Shader "Hidden/Internal-GUITextureBlit" {
Properties {
    _MainTex ("Texture", Any) = "white" {}
}
SubShader {
    Tags { "ForceSupported" = "True" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine texture * primary }
    }
}
Fallback Off
}
