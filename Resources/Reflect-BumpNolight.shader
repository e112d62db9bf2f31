// Reflective and unlit: _Color times the base texture, the cube map reflected where its alpha says added
// over it (the normal map is not read).
Shader "Reflective/Bumped Unlit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _ReflectColor ("Reflection Color", Color) = (1, 1, 1, 0.5)
    _BumpMap ("Normalmap", 2D) = "bump" {}
    _MainTex ("Base (RGB) RefStrength (A)", 2D) = "white" {}
    _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 250
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Always" }
        Lighting Off
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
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
