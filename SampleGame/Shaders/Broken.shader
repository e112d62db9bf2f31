// Kept broken on purpose: the asset tool reports the error and writes it all the same, and the player
// draws it with the error shader.
Shader "Game/Broken" {
SubShader {
    Pass {
        ZTest Sometimes
    }
}
}
