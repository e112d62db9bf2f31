// Doubled multiplying particles: what is behind times twice the texture times the vertex colour, so
// grey leaves it as it is, brighter colours brighten it; no change where the alpha falls to 0.
Shader "Particles/Multiply (Double)" {
Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off
    Blend DstColor SrcColor
    Cull Off ZWrite Off Fog { Color (0.5, 0.5, 0.5, 0.5) }
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine texture * primary }
        SetTexture [_MainTex] { ConstantColor (0.5, 0.5, 0.5, 0.5) Combine previous Lerp (previous) constant }
    }
}
Fallback Off
}
