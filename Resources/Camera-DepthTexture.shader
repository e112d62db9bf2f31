// Writes depth only, for the camera's depth texture; opaque and cut-out surfaces by their RenderType.
Shader "Hidden/Camera-DepthTexture" {
Properties {
    _MainTex ("", 2D) = "white" {}
    _Cutoff ("", Float) = 0.5
    _Color ("", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Fog { Mode Off }
        ColorMask 0
    }
}
SubShader {
    Tags { "RenderType" = "TransparentCutout" }
    Pass {
        Fog { Mode Off }
        AlphaTest Greater [_Cutoff]
        ColorMask 0
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
}
Fallback Off
}
