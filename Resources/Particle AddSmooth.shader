// Soft additive particles: the texture times the vertex colour added, less where what is behind is
// already bright, so overlapping particles do not burn out.
Shader "Particles/Additive (Soft)" {
Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off
    Blend One OneMinusSrcColor
    Cull Off ZWrite Off Fog { Color (0, 0, 0, 0) }
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine texture * primary }
        SetTexture [_MainTex] { Combine previous * previous alpha }
    }
}
Fallback Off
}
