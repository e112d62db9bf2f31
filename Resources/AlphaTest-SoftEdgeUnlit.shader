// Soft-edged cut-out, unlit: _Color times the texture, solid where the alpha is above _Cutoff, and the
// edge at or below it blended over what is behind (drawn after, without writing depth). Both sides drawn,
// as for leaves; the shadow is the solid part's, as the other cut-out shaders cast theirs.
Shader "Transparent/Cutout/Soft Edge Unlit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Base Alpha cutoff", Range (0, 0.9)) = 0.5
}
SubShader {
    Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
    Lighting Off
    Cull Off
    Pass {
        AlphaTest Greater [_Cutoff]
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
    Pass {
        ZWrite Off
        ZTest Less
        AlphaTest LEqual [_Cutoff]
        Blend SrcAlpha OneMinusSrcAlpha
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
    UsePass "Transparent/Cutout/VertexLit/SHADOWCASTER"
}
// The same without the shadow, where the cut-out caster cannot be found by name.
SubShader {
    Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TransparentCutout" }
    Lighting Off
    Cull Off
    Pass {
        AlphaTest Greater [_Cutoff]
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
    Pass {
        ZWrite Off
        ZTest Less
        AlphaTest LEqual [_Cutoff]
        Blend SrcAlpha OneMinusSrcAlpha
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
}
Fallback Off
}
