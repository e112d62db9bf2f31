// A six-sided skybox: the sky's six textures on the faces of a cube around the camera, tinted by _Tint
// (its default grey leaves them as they are), behind everything. The skybox draws one pass a face, in
// the order front (+z), back (-z), left (+x), right (-x), up (+y), down (-y).
Shader "RenderFX/Skybox" {
Properties {
    _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
    _FrontTex ("Front (+Z)", 2D) = "white" {}
    _BackTex ("Back (-Z)", 2D) = "white" {}
    _LeftTex ("Left (+X)", 2D) = "white" {}
    _RightTex ("Right (-X)", 2D) = "white" {}
    _UpTex ("Up (+Y)", 2D) = "white" {}
    _DownTex ("Down (-Y)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Cull Off ZWrite Off Fog { Mode Off } Lighting Off
    Pass { SetTexture [_FrontTex] { ConstantColor [_Tint] Combine texture * constant Double, texture * constant } }
    Pass { SetTexture [_BackTex] { ConstantColor [_Tint] Combine texture * constant Double, texture * constant } }
    Pass { SetTexture [_LeftTex] { ConstantColor [_Tint] Combine texture * constant Double, texture * constant } }
    Pass { SetTexture [_RightTex] { ConstantColor [_Tint] Combine texture * constant Double, texture * constant } }
    Pass { SetTexture [_UpTex] { ConstantColor [_Tint] Combine texture * constant Double, texture * constant } }
    Pass { SetTexture [_DownTex] { ConstantColor [_Tint] Combine texture * constant Double, texture * constant } }
}
Fallback Off
}
