#pragma once
// Cubemap: six square power-of-two faces stored as the six images of a Texture2D and uploaded as one
// device cube texture, with the edge smoothing that makes neighbouring faces meet without seams.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

#include <vector>

class Cubemap : public Texture2D
{
    REGISTER_DERIVED_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);

    // Square power-of-two faces only; always six images.
    bool InitTexture(int width, int height, int format, int flags = kTextureInitMipMapFlag,
                     int imageCount = 6) override;
    void UploadTexture(bool forceNew) override;
    void RebuildMipMap() override;
    int GetDimension() const override { return kTexDimCube; }

    // Blends a band of regionWidth texels along every edge of every mip level towards the edge (the
    // system-memory copy only; Apply uploads).
    void SmoothEdges(int regionWidth);

protected:
    ~Cubemap() override = default;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures; // serialized and remapped, read by nothing at run time
};
