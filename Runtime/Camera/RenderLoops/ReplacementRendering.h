#pragma once
// Drawing a set of objects with one replacement shader instead of their own: the camera's depth and
// depth-normals textures, a script's render with a replacement shader, and the catch-up of the depth
// textures with objects drawn after the deferred base pass.
//
// Tag matching: with a tag name a material slot draws only when its own shader carries the tag (in its
// active subshader or, failing that, in any) and the replacement shader has a subshader whose same tag
// has the same value; that subshader draws it. Without a tag every slot uses the first subshader.

#include "Runtime/Camera/RenderLoops/RenderObjectData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Renderer/CullResults.h"

#include <string>

class BaseRenderer;
class Material;
class RenderTexture;
class Shader;

// The material of a renderer's slot; the default material when the slot's handle does not resolve.
Material* ResolveRenderMaterial(const BaseRenderer& renderer, int materialIndex);

// The tag's id for FindReplacementSubShader; -1 (no tag) for an empty name.
int ReplacementTagID(const std::string& tag);

// The replacement subshader that draws a material: 0 without a tag (tagID -1); -1 when the material's
// shader lacks the tag or the replacement has no subshader with the same value.
int FindReplacementSubShader(const Material& material, const Shader& replacement, int tagID);

// Every material slot of the nodes, as seen by the render manager's current camera.
void RenderSceneShaderReplacement(const VisibleNodes& nodes, Shader* replacement, const std::string& tag);

// The same for render objects (their material resolved again from the renderer, their sort key kept).
void RenderObjectsWithReplacementShader(const RenderObjects& objects, Shader* replacement,
                                        const std::string& tag);

// Adds the objects' depth to a depth target (colour and depth surfaces of the texture at the size given)
// with the camera's depth-texture shader. Unless full depth, only objects whose renderer receives
// shadows and whose shader has a forward subshader.
void RenderDepthForObjects(const RenderObjects& objects, RenderTexture* target, RenderSurfaceHandle color,
                           RenderSurfaceHandle depth, int width, int height, bool fullDepth);
