// GUI quads clipped to the current GUI clip rectangle, whose mask comes as a second texture.
Shader "Hidden/Internal-GUITextureClip" {
Properties {
    _MainTex ("Texture", Any) = "white" {}
    _GUIClipTexture ("Clip Texture", Any) = "white" {}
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
        SetTexture [_MainTex] { Combine primary * texture }
        SetTexture [_GUIClipTexture] { Combine previous, previous * texture alpha }
    }
}
Fallback Off
}
