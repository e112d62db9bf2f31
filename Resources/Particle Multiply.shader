// Multiplying particles: what is behind times the texture times the vertex colour, fading to no change
// where the alpha falls to 0.
Shader "Particles/Multiply" {
Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off
    Blend Zero SrcColor
    Cull Off ZWrite Off Fog { Color (1, 1, 1, 1) }
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine texture * primary }
        SetTexture [_MainTex] { ConstantColor (1, 1, 1, 1) Combine previous Lerp (previous) constant }
    }
}
Fallback Off
}
