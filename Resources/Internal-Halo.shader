// Halos: additive soft discs, their falloff read from the halo falloff texture.
Shader "Hidden/Internal-Halo" {
SubShader {
    Tags { "RenderType" = "Overlay" }
    ZWrite Off
    Cull Off
    Fog { Color (0, 0, 0, 0) }
    Blend OneMinusDstColor One
    AlphaTest Greater 0
    ColorMask RGB
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_HaloFalloff] { Combine primary * texture alpha, primary * texture alpha }
    }
}
Fallback Off
}
