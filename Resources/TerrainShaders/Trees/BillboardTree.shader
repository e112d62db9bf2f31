// Distant terrain trees: four vertices at each tree's foot spread into a quad that faces the camera by
// the imposter camera's right and up axes (the second UV holds the corner's offsets), textured with the
// tree's cell of the imposter texture (the first UV holds the cell's column and, by its sign, the quad's
// top or bottom edge) and tinted by the tree's colour.
Shader "Hidden/TerrainEngine/BillboardTree" {
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "AlphaTest" "RenderType" = "TreeBillboard" }
    Pass {
        Cull Off
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform vec4 _TreeBillboardCameraRight;
uniform vec4 _TreeBillboardCameraUp;
varying vec2 xlv_UV;
varying vec4 xlv_TINT;
void main ()
{
    vec2 corner = gl_MultiTexCoord1.xy;
    vec4 position = gl_Vertex;
    position.xyz += _TreeBillboardCameraRight.xyz * corner.x + _TreeBillboardCameraUp.xyz * corner.y;
    gl_Position = gl_ModelViewProjectionMatrix * position;
    xlv_UV = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    xlv_TINT = gl_Color;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 xlv_UV;
varying vec4 xlv_TINT;
void main ()
{
    vec4 texel = texture2D(_MainTex, xlv_UV);
    // The imposter's background is clear: only the tree's own texels stand.
    if (texel.a < 0.5)
        discard;
    gl_FragColor = vec4(texel.rgb * xlv_TINT.rgb, 1.0);
}
#endif
"
            }
        }
    }
}
Fallback Off
}
