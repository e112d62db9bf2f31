// GUI quads clipped to the current GUI clip rectangle, whose mask comes as a second texture.
Shader "Hidden/Internal-GUITextureClip" {
Properties {
    _MainTex ("Texture", Any) = "white" {}
}
// The mask is the global "_GUIClipTexture" with the texture-coordinate generation and matrix the GUI sets
// on it; declared among the properties, the material's own white default would hide it.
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
