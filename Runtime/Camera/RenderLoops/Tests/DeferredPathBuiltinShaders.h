#pragma once
// The built-in shaders (file, name) a frame on the deferred lighting path needs beside the scene's own,
// shared by the deferred-path tests and the shadow benchmarks, which load them from the resources folder.
#include <utility>

inline constexpr std::pair<const char*, const char*> kDeferredPathBuiltinShaders[] = {
    {"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting"},
    {"Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows"},
    {"Internal-BlitCopy.shader", "Hidden/BlitCopy"},
    {"Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture"},
    {"Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur"},
    {"Normal-VertexLit.shader", "VertexLit"}};
