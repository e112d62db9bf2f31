// Clears by drawing a quad in the clear colour over the viewport. The pass index is the clear flags:
// bit 0 writes colour, bit 1 writes depth (the quad lies on the far plane).
Shader "Hidden/Internal-Clear" {
SubShader {
    Pass { ColorMask 0 ZWrite Off ZTest Always Cull Off Fog { Mode Off } }
    Pass { ZWrite Off ZTest Always Cull Off Fog { Mode Off } }
    Pass { ColorMask 0 ZWrite On ZTest Always Cull Off Fog { Mode Off } }
    Pass { ZWrite On ZTest Always Cull Off Fog { Mode Off } }
}
Fallback Off
}
