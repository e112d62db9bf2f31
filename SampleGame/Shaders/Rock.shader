// The sample rock's surface: lit by the vertex lights in its colour, over its texture.
Shader "Game/Rock" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.5
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Pass {
        Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] }
        Lighting On
        SetTexture [_MainTex] { Combine texture * primary DOUBLE }
    }
}
Fallback "VertexLit"
}
