// Transparent "Parallax Diffuse": drawn as "Transparent/Diffuse" (the height and normal maps are not read).
Shader "Transparent/Parallax Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _Parallax ("Height", Range (0.005, 0.08)) = 0.02
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _ParallaxMap ("Heightmap (A)", 2D) = "black" {}
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    LOD 500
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
Fallback "Transparent/Bumped Diffuse"
}
