// Lens flares: additive quads, the element images read from the flare texture, tinted by vertex colour.
Shader "Hidden/Internal-Flare" {
SubShader {
    Tags { "RenderType" = "Overlay" }
    ZWrite Off
    ZTest Always
    Cull Off
    Fog { Mode Off }
    Blend One One
    ColorMask RGB
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_FlareTexture] { Combine primary * texture }
    }
}
Fallback Off
}
