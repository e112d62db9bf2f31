#pragma once
// Skybox: a camera's own skybox material, and RenderSkybox, which draws a skybox material as a cube
// around the camera, far behind everything else, when the camera clears with its skybox.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;
class Material;

class Skybox : public Behaviour
{
    REGISTER_DERIVED_CLASS(Skybox, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

public:
    Skybox(MemLabelId label, ObjectCreationMode mode);

    // Null when unset or unresolvable.
    Material* GetMaterial() const;
    void SetMaterial(Material* material);

protected:
    ~Skybox() override = default;
    // A skybox joins no manager: the camera looks for it when it clears.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Material> m_CustomSkybox;
};

// Draws the material as the skybox of the camera being rendered: six passes draw one cube face each
// (pass i on face i), any other count draws the whole cube per pass with cube-map directions. A cube
// of ten times the far plane, with the projection's far plane moved to infinity.
void RenderSkybox(Material* material, const Camera& camera);
