#pragma once
// The fixture of the shadow tests on the OpenGL device: a quality level with hard shadows (distance 30,
// one cascade, high resolution, two pixel lights), the temporary pool shadow maps come from, the
// texture resolver materials find textures through, and objects made by the test destroyed with it.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"

#include <vector>

class ShadowQualityGLTest : public CameraDrawingGLTest
{
protected:
    void SetUp() override
    {
        CameraDrawingGLTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        m_Quality->Reset();
        QualitySetting& level = Level();
        level.shadows = 1;
        level.shadowDistance = 30.0f;
        level.shadowCascades = 1;
        level.shadowResolution = 2;
        level.pixelLightCount = 2;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        // Shadow maps are temporaries of the pool, which tests before this one may have taken down.
        if (GetRenderTexturePoolPtr() == nullptr)
            InitializeRenderTexturePool();
        // The engine's graphics start-up installs it: without it the blur's material never finds the
        // collected texture it is given.
        SetTextureRefResolver(ResolveTextureInstanceID);
    }
    void TearDown() override
    {
        m_Objects.reset();
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        if (m_Quality != nullptr)
            DeleteObjectInternal(m_Quality);
        CameraDrawingGLTest::TearDown();
    }

    QualitySetting& Level() { return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())]; }
    // A material from source, destroyed with its shader after the test.
    Material* MakeMaterial(const std::string& source)
    {
        Material* material = Material::CreateMaterialFromSource(source, 0);
        m_Made.push_back(material);
        m_Made.push_back(material->GetShader());
        return material;
    }

    QualitySettings* m_Quality = nullptr;
    std::vector<Object*> m_Made;
};
