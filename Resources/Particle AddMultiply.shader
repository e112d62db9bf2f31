// Additive-multiply particles: what is behind darkened by the particle's alpha, then its colour (the
// texture times the vertex colour and _TintColor, doubled) added.
Shader "Particles/~Additive-Multiply" {
Properties {
    _TintColor ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
    _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off
    Blend One OneMinusSrcAlpha
    Cull Off ZWrite Off Fog { Color (0, 0, 0, 0) }
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine texture * primary }
        SetTexture [_MainTex] { ConstantColor [_TintColor] Combine previous * constant Double }
    }
}
Fallback Off
}
