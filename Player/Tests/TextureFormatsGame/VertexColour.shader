// Vertex colours through a texture stage that also binds texture coordinates, which a mesh of colours
// alone lacks: the device gives the missing channel its default and still draws the mesh's vertices.
Shader "Texture Formats/Vertex Colour" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Pass {
        BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
        SetTexture [_MainTex] { Combine texture * primary }
    }
}
}
