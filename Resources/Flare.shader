// Flare: a glow added over everything, the texture times the vertex colour, never hidden by depth.
Shader "FX/Flare" {
Properties {
    _MainTex ("Particle Texture", 2D) = "black" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Overlay" }
    Cull Off Lighting Off ZWrite Off ZTest Always Fog { Mode Off }
    Blend One One
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine texture * primary, texture }
    }
}
Fallback Off
}
