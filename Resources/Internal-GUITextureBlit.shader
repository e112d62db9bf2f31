// GUI blits: the texture times the vertex colour, written opaque (no blending), clipped to the current
// GUI clip rectangle by an alpha test on the mask that comes as a second texture.
Shader "Hidden/Internal-GUITextureBlit" {
Properties {
    _MainTex ("Texture", Any) = "white" {}
}
SubShader {
    Tags { "ForceSupported" = "True" }
    Lighting Off
    Blend Off
    AlphaTest Greater 0.5
    Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine primary * texture }
        SetTexture [_GUIClipTexture] { Combine previous, texture }
    }
}
Fallback Off
}
