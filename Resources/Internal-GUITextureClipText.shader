// GUI text: the font's alpha times the text colour, clipped like other GUI quads.
Shader "Hidden/Internal-GUITextureClipText" {
Properties {
    _MainTex ("Texture", Any) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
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
        SetTexture [_MainTex] { ConstantColor [_Color] Combine constant, constant * texture alpha }
        SetTexture [_GUIClipTexture] { Combine previous, previous * texture alpha }
    }
}
Fallback Off
}
