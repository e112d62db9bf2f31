// Self-illuminated "Parallax Diffuse": lit as "Parallax Diffuse" (per pixel by the normal map, the texture
// moved by the height map, where that shader's programs run, else as "Diffuse"), glowing where _Illum's
// alpha is high.
Shader "Self-Illumin/Parallax Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _Parallax ("Height", Range (0.005, 0.08)) = 0.02
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _ParallaxMap ("Heightmap (A)", 2D) = "black" {}
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _Illum ("Illumin (A)", 2D) = "white" {}
    _EmissionLM ("Emission (Lightmapper)", Float) = 0
}
// Where "Parallax Diffuse" lights per pixel; elsewhere that subshader cannot run and the next one draws.
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 500
    UsePass "Parallax Diffuse/FORWARD"
    UsePass "Self-Illumin/Diffuse/ILLUM"
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 500
    UsePass "Diffuse/FORWARD"
    // The glow: the base colour where _Illum's alpha says, added whatever the light (black in fog).
    Pass {
        Name "ILLUM"
        Tags { "LightMode" = "Always" }
        Lighting Off
        ZWrite Off
        Offset -1, -1
        Blend One One
        Fog { Color (0, 0, 0, 0) }
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
        SetTexture [_Illum] { Combine previous * texture alpha }
    }
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] }
        Lighting On
        SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
    }
    // The glow: the base colour where _Illum's alpha says, added whatever the light (black in fog).
    Pass {
        Name "ILLUM"
        Tags { "LightMode" = "Always" }
        Lighting Off
        ZWrite Off
        Offset -1, -1
        Blend One One
        Fog { Color (0, 0, 0, 0) }
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
        SetTexture [_Illum] { Combine previous * texture alpha }
    }
}
Fallback "Self-Illumin/Bumped Diffuse"
}
