#pragma once
// Image blits: a full-screen quad drawn with a material from a source render texture into a
// destination (the primitive image filters are made of).

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/BaseTypes.h"

class Material;
class RenderTexture;
class Texture;

// The material of the built-in "Hidden/BlitCopy", made on first use; null while the shader is missing.
Material* GetBlitCopyMaterial();
// Makes the destination (null: the back buffer) the active target and sets sRGB writes for it. Inside
// an image filter, the chain's final target of the source's size is bound with the source's depth.
void SetRenderTargetForBlit(RenderTexture* destination, UInt32 flags);
// Graphics.Blit (any texture as the source): pass -1 draws every pass of the material in turn; a pass outside the material's logs
// "Invalid pass number for Graphics.Blit" and draws nothing. The source becomes the material's
// "_MainTex" when it has one. Without a material it copies with "Hidden/BlitCopy". With setTarget the
// destination goes through SetRenderTargetForBlit.
void GraphicsBlit(Texture* source, RenderTexture* destination, Material* material, int pass,
                  bool setTarget);
// One full-screen quad at z 0.1 in immediate mode, its v coordinate flipped when asked.
void DrawBlitQuad(bool flip, float u, float v);
// Graphics.BlitMultiTap: every pass of the material over the destination, texture unit i sampling the
// source moved by offsets[i] texels; "_BlurOffsets" holds the first offset and, in w, 1 when the source
// is stored upside down (its y offsets then go the other way).
void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, const Vector2f* offsets,
                  int offsetCount);
