#pragma once
// The fixture of the shadow tests on the OpenGL device: a quality level with hard shadows (distance 30,
// one cascade, high resolution, two pixel lights), the temporary pool shadow maps come from, the
// texture resolver materials find textures through, built-in shaders from the player's resources, and
// objects made by the test destroyed with it; and the ray tests that tell what a pixel shows.

#include "External/prismal/Library/Tests/BuiltinShaderTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Where the view ray through the centre of frame pixel (x, y) meets the near and the far plane.
inline void PixelViewRay(const Matrix4x4f& clipToWorld, int x, int y, Vector3f& nearPoint, Vector3f& farPoint)
{
    const float ndcX = (float(x) + 0.5f) / float(gltest::kSize) * 2.0f - 1.0f;
    const float ndcY = (float(y) + 0.5f) / float(gltest::kSize) * 2.0f - 1.0f;
    clipToWorld.PerspectiveMultiplyPoint3(Vector3f(ndcX, ndcY, -1), nearPoint);
    clipToWorld.PerspectiveMultiplyPoint3(Vector3f(ndcX, ndcY, 1), farPoint);
}

// Whether origin + direction * t meets the box from boxMin to boxMax for some t in 0..maxT.
inline bool RayMeetsBox(const Vector3f& origin, const Vector3f& direction, float maxT, const Vector3f& boxMin,
                        const Vector3f& boxMax)
{
    float enter = 0.0f, leave = maxT;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(direction[axis]) < 1e-6f)
        {
            if (origin[axis] < boxMin[axis] || origin[axis] > boxMax[axis])
                return false;
            continue;
        }
        float t0 = (boxMin[axis] - origin[axis]) / direction[axis];
        float t1 = (boxMax[axis] - origin[axis]) / direction[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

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
    // A built-in shader from the player's resources, found by its name through the mapper, destroyed after
    // the test.
    Shader* LoadBuiltinShader(const char* file, const char* name)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->Reset();
        shader->SetScript(ReadBuiltinShader(file));
        shader->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Environment->GetMapper().AddShader(shader, EngineString(name));
        m_Made.push_back(shader);
        return shader;
    }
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
