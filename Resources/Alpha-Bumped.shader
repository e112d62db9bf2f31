// Transparent "Bumped Diffuse": drawn as "Transparent/Diffuse" (the normal map is not read).
Shader "Transparent/Bumped Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    LOD 300
    // Blended over what is behind by the alpha (the texture's times _Color's), writing no depth.
    ZWrite Off
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] }
        Lighting On
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * primary Double, texture * constant }
    }
}
Fallback "Transparent/Diffuse"
}
