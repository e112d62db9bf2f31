// Shadow bias on the OpenGL device (Mesa, headless), with the built-in "Diffuse" casting through
// "VertexLit": a ground that casts and receives, lit 30 and 60 degrees off its normal by a sun of the
// default bias, shows the lit colour of the lighting formula everywhere but under the floating box, and
// the box's shadow where the processor projects it, on both rendering paths, with one and four cascades.
#include "Runtime/Camera/RenderLoops/Tests/BuiltinShadowSceneGLTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
class ShadowBiasGLTest : public BuiltinShadowSceneGLTest
{
protected:
    enum PixelClass
    {
        kOther,     // the sky, the box, or the ground behind the box
        kLitGround, // the ground in the sun
        kShadowedGround
    };

    // What each pixel of the camera's frame shows, with the box a unit cube around boxCentre and the sun
    // shining along sunDirection.
    static std::vector<PixelClass> ClassifyPixels(const Camera& camera, const Vector3f& boxCentre,
                                                  const Vector3f& sunDirection)
    {
        const Vector3f boxMin = boxCentre - Vector3f(0.5f, 0.5f, 0.5f);
        const Vector3f boxMax = boxCentre + Vector3f(0.5f, 0.5f, 0.5f);
        Matrix4x4f clipToWorld;
        InvertMatrix4x4(camera.GetWorldToClipMatrix(), clipToWorld);
        std::vector<PixelClass> classes(size_t(gltest::kSize * gltest::kSize), kOther);
        for (int y = 0; y < gltest::kSize; ++y)
            for (int x = 0; x < gltest::kSize; ++x)
            {
                Vector3f nearPoint, farPoint;
                PixelViewRay(clipToWorld, x, y, nearPoint, farPoint);
                const Vector3f view = farPoint - nearPoint;
                if (view.y >= 0.0f)
                    continue;
                const float t = nearPoint.y / -view.y;
                const Vector3f ground = nearPoint + view * t;
                if (std::fabs(ground.x) > 8.0f || std::fabs(ground.z) > 8.0f ||
                    RayMeetsBox(nearPoint, view, t, boxMin, boxMax))
                    continue;
                classes[size_t(y * gltest::kSize + x)] =
                    RayMeetsBox(ground, -sunDirection, 1e6f, boxMin, boxMax) ? kShadowedGround : kLitGround;
            }
        return classes;
    }

    // The class of the pixel when every pixel within 2 of it has it too, else kOther.
    static PixelClass SureClass(const std::vector<PixelClass>& classes, int x, int y)
    {
        const PixelClass own = classes[size_t(y * gltest::kSize + x)];
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= gltest::kSize || ny >= gltest::kSize ||
                    classes[size_t(ny * gltest::kSize + nx)] != own)
                    return kOther;
            }
        return own;
    }
};

// One test: what the deferred path keeps for the process outlives each test's device.
TEST_F(ShadowBiasGLTest, GroundLitOffItsNormalShowsTheFormulaExceptUnderTheBox)
{
    const Vector3f boxCentre(0, 1.2f, 1);
    const float ambient[3] = {0.3f, 0.2f, 0.1f}; // the fixture's
    const float albedo = 0.8f, intensity = 0.45f;
    for (float offNormal : {30.0f, 60.0f})
        for (int cascades : {1, 4})
            for (int path : {kRenderPathForward, kRenderPathPrePass})
            {
                SCOPED_TRACE(testing::Message() << offNormal << " degrees off the normal, " << cascades
                                                << " cascade(s), path " << path);
                Level().shadowCascades = cascades;
                m_Objects.reset(new ScopedGameObjects());
                BuildScene(1, false, boxCentre, Vector3f(90.0f - offNormal, 210, 0));
                Image frame(gltest::kSize, gltest::kSize, kTexFormatARGB32);
                const Camera& camera = RenderWithPath(path, false, frame);

                const float radians = (90.0f - offNormal) * float(M_PI) / 180.0f;
                const float yaw = 210.0f * float(M_PI) / 180.0f;
                const Vector3f sunDirection(std::cos(radians) * std::sin(yaw), -std::sin(radians),
                                            std::cos(radians) * std::cos(yaw));
                const float lightTerm = 2.0f * intensity * std::cos(offNormal * float(M_PI) / 180.0f);
                const std::vector<PixelClass> classes = ClassifyPixels(camera, boxCentre, sunDirection);
                int judged[3] = {}, wrong[3] = {};
                for (int y = 0; y < gltest::kSize; ++y)
                    for (int x = 0; x < gltest::kSize; ++x)
                    {
                        const PixelClass sure = SureClass(classes, x, y);
                        if (sure == kOther)
                            continue;
                        const UInt8* pixel = frame.GetRowPtr(y) + x * 4;
                        bool right = true;
                        for (int c = 0; c < 3; ++c)
                        {
                            const float light = ambient[c] + (sure == kLitGround ? lightTerm : 0.0f);
                            const int expected = int(std::lround(std::min(1.0f, albedo * light) * 255.0f));
                            right = right && std::abs(int(pixel[1 + c]) - expected) <= 4;
                        }
                        ++judged[sure];
                        wrong[sure] += right ? 0 : 1;
                    }
                EXPECT_GT(judged[kLitGround], 1000);
                EXPECT_GT(judged[kShadowedGround], 20);
                EXPECT_LE(wrong[kLitGround], judged[kLitGround] / 200)
                    << " of " << judged[kLitGround] << " lit";
                EXPECT_LE(wrong[kShadowedGround], judged[kShadowedGround] / 200)
                    << " of " << judged[kShadowedGround] << " shadowed";
            }
}
} // namespace
