// Self-illuminated "Bumped Specular": lit as "Bumped Specular" (per pixel by the normal map where that
// shader's programs run, else per vertex), glowing where _Illum's alpha is high.
Shader "Self-Illumin/Bumped Specular" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.078125
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _Illum ("Illumin (A)", 2D) = "white" {}
    _EmissionLM ("Emission (Lightmapper)", Float) = 0
}
// Where "Bumped Specular" lights per pixel; elsewhere that subshader cannot run and the next one draws.
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 300
    UsePass "Bumped Specular/FORWARD"
    UsePass "Self-Illumin/Diffuse/ILLUM"
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 400
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] Specular [_SpecColor] }
        Lighting On
        SeparateSpecular On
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
Fallback "Self-Illumin/Specular"
}
