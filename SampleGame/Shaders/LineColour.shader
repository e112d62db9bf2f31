// The sample's line and trail: their vertex colours as they are, blended by their alpha over what is
// behind, unlit and unfogged, and never hidden by depth.
Shader "Game/Line Colour" {
SubShader {
    Tags { "Queue" = "Transparent" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off ZWrite Off ZTest Always Fog { Mode Off }
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
    }
    Pass { }
}
Fallback Off
}
