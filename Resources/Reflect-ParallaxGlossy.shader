// Reflective "Parallax Specular": lit as "Parallax Specular" where that shader's programs run, else
// drawn as "Reflective/Specular" (the height and normal maps are not read there).
Shader "Reflective/Parallax Specular" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.078125
    _ReflectColor ("Reflection Color", Color) = (1, 1, 1, 0.5)
    _Parallax ("Height", Range (0.005, 0.08)) = 0.02
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _ParallaxMap ("Heightmap (A)", 2D) = "black" {}
    _MainTex ("Base (RGB) RefStrength (A)", 2D) = "white" {}
    _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
}
// Where "Parallax Specular" lights per pixel; elsewhere that subshader cannot run and the next one draws.
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 600
    UsePass "Parallax Specular/FORWARD"
    UsePass "Reflective/Diffuse/REFLECT"
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 600
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] Specular [_SpecColor] }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }
    }
    // The reflection: the cube map along the reflected view, times _ReflectColor and the base texture's
    // alpha, added (black in fog).
    Pass {
        Name "REFLECT"
        Tags { "LightMode" = "Always" }
        Lighting Off
        ZWrite Off
        Offset -1, -1
        Blend One One
        Fog { Color (0, 0, 0, 0) }
        SetTexture [_Cube] { ConstantColor [_ReflectColor] Combine texture * constant }
        SetTexture [_MainTex] { Combine previous * texture alpha }
    }
}
Fallback "Reflective/Bumped Specular"
}
