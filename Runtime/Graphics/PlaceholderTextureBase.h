#pragma once
// The C++ base of texture classes that stand in until their kind exists (render, volume, movie and
// procedural textures): a real Texture, so that the texture walks (anisotropy, reloads) handle it
// soundly, without data or device contents.

#include "Runtime/Graphics/Texture.h"

class PlaceholderTextureBase : public Texture
{
public:
    PlaceholderTextureBase(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return 0; }
    int GetDataHeight() const override { return 0; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ReloadToGfxDevice() override {}
};
