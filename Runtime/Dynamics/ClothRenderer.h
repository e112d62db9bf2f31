#pragma once
// ClothRenderer: draws the simulated mesh of the interactive cloth on its game object. Only its stored
// setting exists so far (loaded, written, reset); it draws nothing yet.

#include "Runtime/Renderer/Renderer.h"

class ClothRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ClothRenderer(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }

protected:
    ~ClothRenderer() override = default;

private:
    bool m_PauseWhenNotVisible; // suspend the cloth while no camera sees it
};
