// A cube-map skybox: the cube map in every direction from the camera, tinted by _Tint (its default grey
// leaves it as it is), behind everything.
Shader "RenderFX/Skybox Cubed" {
Properties {
    _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
    _Tex ("Cubemap", Cube) = "white" {}
}
SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Cull Off ZWrite Off Fog { Mode Off } Lighting Off
    Pass {
        SetTexture [_Tex] { ConstantColor [_Tint] Combine texture * constant Double, texture * constant }
    }
}
Fallback Off
}
