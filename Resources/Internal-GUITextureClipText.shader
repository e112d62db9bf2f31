// GUI text: the text colour is "_Color" times the vertex colour (which carries rich-text colour markup),
// alpha included, times the font's alpha; clipped like other GUI quads.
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
        SetTexture [_MainTex] { ConstantColor [_Color] Combine primary * constant, primary * texture alpha }
        // A stage combines two factors: the second one brings in the alpha of "_Color".
        SetTexture [_MainTex] { ConstantColor [_Color] Combine previous, previous * constant }
        SetTexture [_GUIClipTexture] { Combine previous, previous * texture alpha }
    }
}
// Devices with two texture units: the markup's colours, but not its alpha.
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
        SetTexture [_MainTex] { ConstantColor [_Color] Combine primary * constant, constant * texture alpha }
        SetTexture [_GUIClipTexture] { Combine previous, previous * texture alpha }
    }
}
Fallback Off
}
