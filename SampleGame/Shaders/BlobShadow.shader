// The sample game's blob shadow: a projector's texture multiplied onto what it falls on. The texture
// coordinates are the object's positions taken through the projector's matrix.
Shader "Game/Blob Shadow" {
Properties {
    _ShadowTex ("Blob", 2D) = "white" { TexGen ObjectLinear }
}
SubShader {
    Pass {
        ZWrite Off
        Offset -1, -1
        Blend DstColor Zero
        SetTexture [_ShadowTex] { Matrix [_Projector] Combine texture }
    }
}
}
