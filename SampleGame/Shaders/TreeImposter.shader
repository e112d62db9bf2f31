// The picture of a sample tree in the terrain's imposter texture: the tree's colour, lit from above by
// its normal, opaque, so that the billboard keeps these texels and drops the clear background.
Shader "Hidden/Game/Tree Imposter" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Pass {
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform vec4 _Color;
varying vec4 xlv_COLOR;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    float light = 0.6 + 0.4 * max(0.0, normalize(gl_Normal).y);
    xlv_COLOR = vec4(_Color.rgb * light, 1.0);
}
#endif
#ifdef FRAGMENT
varying vec4 xlv_COLOR;
void main ()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
            }
        }
    }
}
Fallback Off
}
