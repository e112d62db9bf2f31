// GUI textures: the texture times the vertex colour, blended over the screen.
Shader "Hidden/Internal-GUITexture" {
Properties {
    _MainTex ("Texture", Any) = "white" {}
}
SubShader {
    Tags { "ForceSupported" = "True" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off ZWrite Off Fog { Mode Off } ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { Combine primary * texture Double, primary * texture Double }
    }
}
Fallback Off
}
