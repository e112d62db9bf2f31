// Lit alpha-blended particles: the texture times the lights on each vertex (with the vertex colour as
// the material's colour) plus _EmisColor, blended by the texture's alpha times the vertex colour's.
Shader "Particles/VertexLit Blended" {
Properties {
    _EmisColor ("Emissive Color", Color) = (0.2, 0.2, 0.2, 0)
    _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off ZWrite Off Fog { Color (0, 0, 0, 0) }
    BindChannels {
        Bind "vertex", vertex
        Bind "normal", normal
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        Material { Emission [_EmisColor] }
        ColorMaterial AmbientAndDiffuse
        Lighting On
        SetTexture [_MainTex] { Combine texture * primary }
    }
}
Fallback Off
}
