#pragma once
// ClothRenderer: draws the simulated mesh of the interactive cloth on its game object. The cloth's
// render buffers are copied into a dynamic device buffer (made at the first draw) only when the
// simulation produced new vertices, a draw asks for channels the buffer lacks, or the device lost the
// buffer. Its bounds are those of the simulated vertices, which are in world space already. It may
// suspend the cloth while no camera sees it.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Renderer/Renderer.h"

class InteractiveCloth;
class VBO;

class ClothRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ClothRenderer(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // ---- BaseRenderer answers -----------------------------------------------------------------------
    void UpdateTransformInfo() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    // Channel bits (1 << ShaderChannel) last written into the buffer, and those a draw asked for that
    // the cloth could not supply.
    UInt32 GetFilledChannels() const { return m_FilledChannels; }
    UInt32 GetMissingChannels() const { return m_MissingChannels; }
    const AABB& GetClothBounds() const { return m_ClothBounds; }

protected:
    ~ClothRenderer() override;

private:
    // The interactive cloth beside it; null only where damaged data left the renderer without one,
    // which then draws nothing.
    InteractiveCloth* QueryCloth() const;
    // Takes the cloth's new results into its render buffers and the bounds.
    void RefreshFromCloth();
    void FillVertexBuffer(InteractiveCloth& cloth, UInt32 requested);

    bool m_PauseWhenNotVisible; // suspend the cloth while no camera sees it
    VBO* m_VBO = nullptr;
    UInt32 m_FilledChannels = 0;
    UInt32 m_MissingChannels = 0;
    AABB m_ClothBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    bool m_PausedWhileInvisible = false;
    bool m_NeedsFirstUpdate = true;
};
