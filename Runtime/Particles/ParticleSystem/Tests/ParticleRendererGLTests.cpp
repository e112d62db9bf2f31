// Particles drawn by a camera on the OpenGL device (Mesa, headless): a billboard and a mesh particle
// each cover the rectangle the camera's projection puts them in, to within a pixel.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Renderer/Renderer.h"

#include <cmath>

namespace
{
// The red pixels' bounding box, right and top exclusive; empty when none is red.
struct PixelBox
{
    int left = gltest::kSize, bottom = gltest::kSize, right = 0, top = 0;
};

class ParticleRendererGLTest : public CameraDrawingGLTest
{
protected:
    void SetUp() override
    {
        CameraDrawingGLTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Time = Object::Produce(ClassID(TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        // A square of side 2 about the origin: the mesh particles' mesh.
        const Vector3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        MakeRedMaterialAndQuad(corners);
        m_Camera = &MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        m_Objects.reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        if (m_Time != nullptr)
            DestroyObjectHighLevel(m_Time);
        CameraDrawingGLTest::TearDown();
    }

    // One still particle of the size at (0, 0, depth) in front of the camera, drawn in the mode.
    void MakeParticle(int renderMode, float size, float depth)
    {
        Transform& transform = m_Objects->Make("Particles");
        transform.SetPosition(Vector3f(0, 0, depth));
        ParticleSystem& system =
            *static_cast<ParticleSystem*>(AddComponent(transform.GetGameObject(), ClassID(ParticleSystem)));
        system.Stop();
        system.Clear();
        ParticleBuffer& particles = system.GetData().particles;
        FillAged(particles, 1, 1.0f);
        particles.position[0] = Vector3f(0, 0, 0);
        particles.size[0] = size;
        particles.color[0] = ColorRGBA32(255, 255, 255, 255);
        ParticleSystemRenderer& renderer = *system.QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(m_Material), 0);
        renderer.SetRenderMode(renderMode);
        renderer.SetMesh(m_Mesh);
        renderer.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(size, size, size)));
    }

    PixelBox RenderRedBox()
    {
        UpdateAllRenderers();
        m_Camera->Cull();
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        PixelBox box;
        for (int y = 0; y < gltest::kSize; ++y)
            for (int x = 0; x < gltest::kSize; ++x)
            {
                const UInt8* pixel = image.GetRowPtr(y) + x * 4 + 1;
                if (pixel[0] < 128 || pixel[1] > 64 || pixel[2] > 64)
                    continue;
                box.left = std::min(box.left, x);
                box.bottom = std::min(box.bottom, y);
                box.right = std::max(box.right, x + 1);
                box.top = std::max(box.top, y + 1);
            }
        return box;
    }

    Object* m_Time = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(ParticleRendererGLTest, ABillboardAndAMeshParticleCoverTheirProjectedSquares)
{
    struct Case
    {
        const char* label;
        int mode;
        float size;
        float halfSide; // of the square drawn, in world units
    } const cases[] = {
        {"billboard of size 2", kParticleRenderBillboard, 2.0f, 1.0f},
        {"square mesh (side 2) at size 1.5", kParticleRenderMesh, 1.5f, 1.5f},
    };
    const float depth = 5.0f;
    for (const Case& c : cases)
    {
        MakeParticle(c.mode, c.size, depth);
        // The projection: half the view spans depth × tan(fov / 2) at that depth.
        const float halfView = depth * std::tan(m_Camera->GetFov() * 0.5f * 3.14159265f / 180.0f);
        const float halfPixels = c.halfSide / halfView * gltest::kSize * 0.5f;
        const float low = gltest::kSize * 0.5f - halfPixels, high = gltest::kSize * 0.5f + halfPixels;
        const PixelBox box = RenderRedBox();
        EXPECT_NEAR(box.left, low, 1.0f) << c.label;
        EXPECT_NEAR(box.right, high, 1.0f) << c.label;
        EXPECT_NEAR(box.bottom, low, 1.0f) << c.label;
        EXPECT_NEAR(box.top, high, 1.0f) << c.label;
        m_Objects.reset(new ScopedGameObjects());
        m_Camera = &MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    }
}
} // namespace
