// Additive particles: the texture times the vertex colour, added to what is behind.
Shader "Particles/Additive" {
Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off
    Blend SrcAlpha One
    Cull Off ZWrite Off Fog { Color (0, 0, 0, 0) }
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
