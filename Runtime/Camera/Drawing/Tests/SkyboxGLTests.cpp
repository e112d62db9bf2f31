// A six-sided skybox drawn by a camera on the OpenGL device (Mesa, headless): a camera looking down
// each axis sees the colour of that axis's face in the middle of the screen.
#include "Runtime/Camera/Drawing/Skybox.h"

#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>

namespace
{
// Pass i paints face i (+z, -z, +x, -x, +y, -y) one constant colour, seen from inside the cube.
const char kSixColoredFaces[] = R"(Shader "Test/SixColoredFaces" { SubShader {
    Pass { Cull Off ZWrite Off Color (1, 0, 0, 1) } Pass { Cull Off ZWrite Off Color (0, 1, 0, 1) }
    Pass { Cull Off ZWrite Off Color (0, 0, 1, 1) } Pass { Cull Off ZWrite Off Color (1, 1, 0, 1) }
    Pass { Cull Off ZWrite Off Color (0, 1, 1, 1) } Pass { Cull Off ZWrite Off Color (1, 0, 1, 1) } } })";

using SkyboxGLTest = CameraDrawingGLTest;

TEST_F(SkyboxGLTest, CameraLookingDownEachAxisSeesThatFacesColour)
{
    m_Material = Material::CreateMaterialFromSource(kSixColoredFaces, 0);
    Camera& camera = MakeCamera(*m_Objects, "Camera");
    camera.SetClearFlags(Camera::kSkybox);
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    static_cast<Skybox*>(AddComponent(camera.GetGameObject(), ClassID(Skybox)))->SetMaterial(m_Material);
    Transform& transform = camera.GetGameObject().GetComponent<Transform>();

    const float kQuarter = float(M_PI) / 2;
    const struct
    {
        const char* axis;
        Vector3f forward;
        Vector3f eulerRadians; // turns the camera's +z onto the axis
        UInt8 colour[3];
    } kAxes[] = {
        {"+z", Vector3f(0, 0, 1), Vector3f(0, 0, 0), {255, 0, 0}},
        {"-z", Vector3f(0, 0, -1), Vector3f(0, 2 * kQuarter, 0), {0, 255, 0}},
        {"+x", Vector3f(1, 0, 0), Vector3f(0, kQuarter, 0), {0, 0, 255}},
        {"-x", Vector3f(-1, 0, 0), Vector3f(0, -kQuarter, 0), {255, 255, 0}},
        {"+y", Vector3f(0, 1, 0), Vector3f(-kQuarter, 0, 0), {0, 255, 255}},
        {"-y", Vector3f(0, -1, 0), Vector3f(kQuarter, 0, 0), {255, 0, 255}},
    };
    for (const auto& axis : kAxes)
    {
        transform.SetRotation(EulerToQuaternion(axis.eulerRadians));
        const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
        ASSERT_LT(Magnitude(forward - axis.forward), 1e-4f) << axis.axis;

        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        const UInt8* pixel = image.GetRowPtr(gltest::kSize / 2) + gltest::kSize / 2 * 4 + 1;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(int(axis.colour[channel]), int(pixel[channel])) << axis.axis << " channel " << channel;
    }
}
} // namespace
