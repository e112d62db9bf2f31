// Reflective diffuse: lit as "Diffuse" (its per-pixel forward passes, else per vertex), the cube map
// reflected where the base texture's alpha says added over it.
Shader "Reflective/Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _ReflectColor ("Reflection Color", Color) = (1, 1, 1, 0.5)
    _MainTex ("Base (RGB) RefStrength (A)", 2D) = "white" {}
    _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    UsePass "Diffuse/FORWARD"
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
Fallback "Reflective/VertexLit"
}
