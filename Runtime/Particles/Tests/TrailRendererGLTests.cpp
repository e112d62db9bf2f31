// A trail drawn by a camera on the OpenGL device (Mesa, headless): the ribbon covers the path the
// object moved along and reaches the object itself past its last sampled point, and nothing beyond.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Particles/Tests/LineGLTestSupport.h"
#include "Runtime/Particles/TrailRenderer.h"

namespace
{
TEST_F(LineGLTest, TheTrailCoversItsPathUpToTheObject)
{
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetCaptureFramerate(10);
    m_Material = Material::CreateMaterialFromSource(kVertexColorShaderForTests, 0);
    ASSERT_NE(m_Material, nullptr);
    Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));

    Transform& transform = m_Objects->Make("Trail");
    transform.SetPosition(Vector3f(-1, 0, 3));
    TrailRenderer& trail = *static_cast<TrailRenderer*>(AddComponent(transform.GetGameObject(), ClassID(TrailRenderer)));
    trail.SetMaterialCount(1);
    trail.SetMaterial(PPtr<Material>(m_Material), 0);
    trail.SetStartWidth(0.4f);
    trail.SetEndWidth(0.4f);
    trail.SetMinVertexDistance(0.45f);
    for (int step = 0; step < 5; ++step)
    {
        time->Update();
        UpdateAllRenderers();
        transform.SetPosition(transform.GetPosition() + Vector3f(0.5f, 0, 0));
    }
    // The object at x = 1.5 was not sampled yet; then moved by less than the minimum distance.
    transform.SetPosition(Vector3f(1.3f, 0, 3));
    time->Update();
    Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderPicture(camera, image);
    ASSERT_EQ(trail.GetPoints().size(), 5u);
    EXPECT_EQ(trail.GetPoints().front(), Vector3f(1, 0, 3));

    const int middle = gltest::kSize / 2;
    for (float x : {-0.9f, 0.0f, 0.9f, 1.2f})
    {
        const int column = int(Column(x, 3));
        EXPECT_EQ(Pixel(image, column, middle)[0], 255) << x; // white, whatever its alpha
        EXPECT_EQ(Pixel(image, column, middle)[2], 255) << x;
    }
    for (float x : {-1.3f, 1.6f})
        EXPECT_EQ(Pixel(image, int(Column(x, 3)), middle)[0], 0) << x;

    m_Objects.reset();
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroyObjectHighLevel(time);
}
} // namespace
