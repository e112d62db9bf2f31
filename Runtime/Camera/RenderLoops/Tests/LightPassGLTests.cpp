// Spot and point lights on the built-in "Diffuse" on the OpenGL device (Mesa, headless), on the forward
// and deferred paths: a spot light lights its cone through its cookie and nothing past it; spot and point
// lights fall off with the attenuation lookup to nothing at their range, as the vertex-lit path lights a
// point light's vertices. Each frame is checked pixel by pixel against the light worked out on the
// processor over the frame drawn without the light.
//
// The built-in textures (the attenuation lookup among them) are made once a process, on the device of the
// time, so each test draws in a process of its own.
#include "External/prismal/Library/Tests/BuiltinShaderTestSupport.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/BuiltinShadowSceneGLTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
const int kCookieSize = 64;
const float kGroundHalfSize = 4.0f;
const float kGroundStep = 0.25f;
// The ground's albedo in the scene's "Diffuse".
const float kAlbedo = 0.8f;
// The ground seen across the frame is 8 m wide.
const float kPixel = 8.0f / gltest::kSize;

// The default spot cookie's shape: alpha falls smoothly from 1 at the centre to 0 at the inscribed
// circle and stays 0 past it.
float SoftCookieAlpha(int x, int y)
{
    const float half = kCookieSize / 2.0f;
    const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
    const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    return falloff * falloff * (3.0f - 2.0f * falloff);
}

// A test pattern: four quadrants of different alpha, so a cookie turned or mirrored shows, in a border of
// 0 (clamped, the border's texels reach past the cone).
float QuadrantCookieAlpha(int x, int y)
{
    if (x == 0 || y == 0 || x == kCookieSize - 1 || y == kCookieSize - 1)
        return 0.0f;
    const bool right = x >= kCookieSize / 2, top = y >= kCookieSize / 2;
    return right ? (top ? 1.0f : 0.6f) : (top ? 0.3f : 0.0f);
}

// The ground alone, in the built-in "Diffuse" (albedo 0.8), with shadows off.
class LightPassGLTest : public BuiltinShadowSceneGLTest
{
protected:
    void SetUp() override
    {
        BuiltinShadowSceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        Level().shadows = 0;
        m_Ground = &MakeGround(m_Diffuse, -kGroundHalfSize, kGroundHalfSize);
    }

    // Runs the test's body in a process of its own (see above), each failure written to standard error.
    template <class Body> static void RunInOwnProcess(const Body& body)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(std::_Exit(RunCountingFailures(body)), testing::ExitedWithCode(0), "");
    }
    template <class Body> static int RunCountingFailures(const Body& body)
    {
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            body();
        }
        for (int i = 0; i < failures.size(); ++i)
            std::fprintf(stderr, "%s\n", failures.GetTestPartResult(i).message());
        std::fflush(nullptr);
        return failures.size() == 0 ? 0 : 1;
    }

    // The engine's graphics start-up: the built-in textures, then the scene's settings awoken as a loaded
    // scene's are, which binds the attenuation lookup spot lights read their range from.
    void StartGraphics()
    {
        CreateBuiltinTextures();
        ASSERT_NE(GetBuiltinAttenuationTexture(), nullptr);
        m_Settings->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }

    // A square white texture of this alpha, clamped, bilinear, without mip maps; its alphas are kept for
    // sampling on the processor.
    Texture2D* MakeTexture(int size, const std::function<float(int, int)>& alpha)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatARGB32, 0));
        m_CookieAlpha.assign(size_t(size * size), 0.0f);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float a = std::round(alpha(x, y) * 255.0f) / 255.0f;
                m_CookieAlpha[size_t(y * size + x)] = a;
                texture->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, a));
            }
        texture->SetWrapMode(kTexWrapClamp);
        texture->Apply(false, false);
        m_Made.push_back(texture);
        return texture;
    }

    // The cookie's alpha at uv as bilinear filtering with clamping reads it; -1 where the four texels
    // read differ by more than 0.05 (an edge of the pattern, where a hair's shift changes the value).
    float SampleCookie(float u, float v) const
    {
        auto at = [&](int x, int y)
        {
            x = std::clamp(x, 0, kCookieSize - 1);
            y = std::clamp(y, 0, kCookieSize - 1);
            return m_CookieAlpha[size_t(y * kCookieSize + x)];
        };
        const float px = u * kCookieSize - 0.5f, py = v * kCookieSize - 0.5f;
        const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
        const float fx = px - x0, fy = py - y0;
        const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
        if (std::max({a, b, c, d}) - std::min({a, b, c, d}) > 0.05f)
            return -1.0f;
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
    }

    // The cookie's alpha (as SampleCookie reads it) where a spot light's cone projects a ground point.
    float SampleSpotCookie(const Light& spot, const Vector3f& ground) const
    {
        const Vector3f local = spot.GetWorldToLocalMatrix().MultiplyPoint3(ground);
        const float scale = spot.GetCotanHalfSpotAngle() / (2.0f * local.z);
        return SampleCookie(local.x * scale + 0.5f, local.y * scale + 0.5f);
    }

    // The ground at height 0 from minX to maxX, 8 m deep, in quads of 0.25 m.
    MeshRenderer& MakeGround(Material* material, float minX, float maxX)
    {
        const int columns = int((maxX - minX) / kGroundStep) + 1;
        const int rows = int(2 * kGroundHalfSize / kGroundStep) + 1;
        std::vector<Vector3f> vertices;
        for (int z = 0; z < rows; ++z)
            for (int x = 0; x < columns; ++x)
                vertices.push_back(Vector3f(minX + x * kGroundStep, 0, z * kGroundStep - kGroundHalfSize));
        std::vector<UInt32> indices;
        for (int z = 0; z + 1 < rows; ++z)
            for (int x = 0; x + 1 < columns; ++x)
            {
                const UInt32 corner = UInt32(z * columns + x), up = corner + UInt32(columns);
                for (UInt32 index : {corner, up, up + 1, corner, up + 1, corner + 1})
                    indices.push_back(index);
            }
        Mesh* mesh = MakeMeshForTests(vertices.data(), int(vertices.size()));
        mesh->SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
        mesh->RecalculateNormals();
        m_Made.push_back(mesh);
        MeshRenderer& renderer = MakeMeshRenderer(*m_Objects, mesh, material, Vector3f(0, 0, 0));
        renderer.SetCastShadows(false);
        return renderer;
    }

    // A white light at position looking straight down.
    Light& MakeLight(int type, const Vector3f& position, float range, float intensity)
    {
        Transform& transform = m_Objects->Make("Light");
        transform.SetPosition(position);
        transform.SetLocalEulerAngles(Vector3f(90, 0, 0));
        Light& light = *static_cast<Light*>(AddComponent(transform.GetGameObject(), ClassID(Light)));
        light.SetType(type);
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetIntensity(intensity);
        light.SetRange(range);
        light.SetSpotAngle(40.0f);
        light.Precalc();
        return light;
    }

    // The ground drawn by a camera 10 m up looking straight down (8 m across at the ground) on the path,
    // read back; the camera is disabled after its render.
    Camera& Render(int path, Image& image)
    {
        Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
        Transform& eye = camera.GetGameObject().GetComponent<Transform>();
        eye.SetPosition(Vector3f(0, 10, 0));
        eye.SetLocalEulerAngles(Vector3f(90, 0, 0));
        camera.SetFov(2.0f * std::atan(0.4f) * 180.0f / float(M_PI));
        camera.SetNear(0.3f);
        camera.SetFar(20.0f);
        camera.SetRenderingPath(path);
        EXPECT_EQ(camera.CalculateRenderingPath(), path);
        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        camera.SetEnabled(false);
        return camera;
    }

    // The ground point seen at the centre of pixel (x, y), rows counted from the bottom.
    static Vector3f GroundAt(const Matrix4x4f& clipToWorld, int x, int y)
    {
        const float ndcX = (float(x) + 0.5f) / float(gltest::kSize) * 2.0f - 1.0f;
        const float ndcY = (float(y) + 0.5f) / float(gltest::kSize) * 2.0f - 1.0f;
        Vector3f nearPoint, farPoint;
        clipToWorld.PerspectiveMultiplyPoint3(Vector3f(ndcX, ndcY, -1), nearPoint);
        clipToWorld.PerspectiveMultiplyPoint3(Vector3f(ndcX, ndcY, 1), farPoint);
        return nearPoint + (farPoint - nearPoint) * (nearPoint.y / (nearPoint.y - farPoint.y));
    }

    static int Green(const Image& image, int x, int y) { return image.GetRowPtr(y)[x * 4 + 1]; }

    // Every pixel whose expected light (0..1, from its ground point; negative: not judged) is given must
    // read the unlit frame's level plus that light, within tolerance.
    template <class ExpectedLight>
    void ExpectLight(const Camera& camera, const Image& unlit, const Image& lit, int tolerance,
                     const ExpectedLight& expectedLight, const char* what)
    {
        Matrix4x4f clipToWorld;
        InvertMatrix4x4(camera.GetWorldToClipMatrix(), clipToWorld);
        int judged = 0, failures = 0;
        for (int y = 0; y < gltest::kSize; ++y)
            for (int x = 0; x < gltest::kSize; ++x)
            {
                const float light = expectedLight(GroundAt(clipToWorld, x, y));
                if (light < 0.0f)
                    continue;
                ++judged;
                const int expected = std::min(255, int(std::lround(Green(unlit, x, y) + 255.0f * light)));
                const int actual = Green(lit, x, y);
                if (std::abs(actual - expected) > tolerance && failures++ < 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") reads " << actual
                                  << ", expected " << expected;
            }
        EXPECT_EQ(failures, 0) << what;
        EXPECT_GT(judged, gltest::kSize * gltest::kSize / 4) << what;
    }

    // The ground drawn on the path without the light, then with the light makeLight makes (switched off
    // again after), checked against the light expected(light, ground point) gives.
    template <class MakeLight, class Expected>
    void ExpectLightOnPath(int path, const MakeLight& makeLight, int tolerance, const Expected& expected,
                           const std::string& what)
    {
        Image unlit(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        Image lit(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        Render(path, unlit);
        Light& light = makeLight();
        const Camera& camera = Render(path, lit);
        ExpectLight(
            camera, unlit, lit, tolerance, [&](const Vector3f& ground) { return expected(light, ground); },
            what.c_str());
        light.SetEnabled(false);
    }

    static const char* PathName(int path)
    {
        return path == Camera::kRenderPathForward ? ", forward" : ", deferred";
    }

    // What a white light at position adds to the ground at a point: the albedo, twice its intensity, by the
    // attenuation lookup at the squared distance over the squared range, by the angle to the ground.
    static float PositionalLight(const Vector3f& position, float range, float intensity,
                                 const Vector3f& ground)
    {
        const Vector3f toLight = position - ground;
        const float t = SqrMagnitude(toLight) / (range * range);
        return kAlbedo * 2.0f * intensity * LightAttenuationTextureValue(t) * toLight.y / Magnitude(toLight);
    }

    // A box from min to max, casting and receiving, in the scene's "Diffuse".
    void MakeBox(const Vector3f& min, const Vector3f& max)
    {
        Vector3f corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
        const UInt32 indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        MakeMeshRenderer(*m_Objects, MakeLitMesh(corners, 8, indices, 36), m_Diffuse, Vector3f(0, 0, 0));
    }

    std::vector<float> m_CookieAlpha;
    MeshRenderer* m_Ground = nullptr; // the whole ground the fixture makes
};

// A spot light 6 m up pointing down (40 degrees, range 20) lights each point by the cookie where the
// light's projection puts it, the attenuation lookup at the squared distance over the squared range, and
// the angle. With a soft cookie like the default one it lights a disc of radius 6 tan 20 = 2.18 m and
// nothing past it and one pixel around it; a test pattern shows how the cookie is turned.
TEST_F(LightPassGLTest, SpotLightsItsConeThroughTheCookieOnBothPaths)
{
    RunInOwnProcess(
        [this]
        {
            ASSERT_NO_FATAL_FAILURE(StartGraphics());
            const Vector3f position(0, 6, 0);
            const float range = 20.0f, intensity = 0.5f;
            const float discRadius = 6.0f * std::tan(20.0f * float(M_PI) / 180.0f);
            for (const bool pattern : {false, true})
            {
                Texture2D* cookie = MakeTexture(kCookieSize, pattern ? QuadrantCookieAlpha : SoftCookieAlpha);
                auto makeLight = [&]() -> Light&
                {
                    Light& light = MakeLight(kLightSpot, position, range, intensity);
                    light.SetCookie(cookie);
                    return light;
                };
                auto expected = [&](const Light& light, const Vector3f& ground)
                {
                    if (!pattern && Magnitude(Vector3f(ground.x, 0, ground.z)) > discRadius + kPixel)
                        return 0.0f;
                    const float alpha = SampleSpotCookie(light, ground);
                    return alpha < 0.0f ? -1.0f : alpha * PositionalLight(position, range, intensity, ground);
                };
                for (const int path : {Camera::kRenderPathForward, Camera::kRenderPathPrePass})
                    ExpectLightOnPath(path, makeLight, 3, expected,
                                      std::string(pattern ? "pattern" : "soft") + PathName(path));
            }
        });
}

// A point light 4 m over the ground falls off with the attenuation lookup at the squared distance over
// the squared range, to nothing at the range: the same on both paths for a short, a middle and a long
// range, and as the vertex-lit path lights the ground's vertices where the lookup follows its curve.
TEST_F(LightPassGLTest, PointLightFallsOffToItsRangeOnEveryPath)
{
    RunInOwnProcess(
        [this]
        {
            ASSERT_NO_FATAL_FAILURE(StartGraphics());
            const Vector3f position(0, 4, 0);
            const float intensity = 0.5f;
            for (const float range : {5.0f, 10.0f, 50.0f})
            {
                auto makeLight = [&]() -> Light&
                { return MakeLight(kLightPoint, position, range, intensity); };
                // Where the range meets the ground the lookup has faded to nothing; a pixel either side is
                // not judged.
                const float reach = std::sqrt(std::max(0.0f, range * range - 16.0f));
                auto expected = [&](const Light&, const Vector3f& ground)
                {
                    if (std::fabs(Magnitude(Vector3f(ground.x, 0, ground.z)) - reach) < kPixel)
                        return -1.0f;
                    return PositionalLight(position, range, intensity, ground);
                };
                for (const int path : {Camera::kRenderPathForward, Camera::kRenderPathPrePass})
                    ExpectLightOnPath(path, makeLight, 2, expected,
                                      "range " + std::to_string(int(range)) + PathName(path));
                // Lit at the vertices by 1 / (1 + 25 t), which the lookup follows up to t = 0.64, and
                // interpolated between them (a pixel's centre is 1/16 m off the nearest vertex on each axis).
                auto nearVertices = [&](const Light& light, const Vector3f& ground)
                {
                    const float t = SqrMagnitude(position - ground) / (range * range);
                    return t < 0.64f ? expected(light, ground) : -1.0f;
                };
                if (0.64f * range * range > 16.0f) // the ground comes that near
                    ExpectLightOnPath(Camera::kRenderPathVertex, makeLight, 4, nearVertices,
                                      "range " + std::to_string(int(range)) + ", vertex-lit");
            }
        });
}

// A spot (90 degrees) and a point light 6 m up that cast, hard and soft, past a box 2 m over the ground: on
// both paths the ground where the way to the light meets the box keeps its unlit level (full shadow
// strength), the rest is lit as without shadows. Pixels that show the box, or whose answer changes within
// 0.15 m, are not judged.
TEST_F(LightPassGLTest, SpotAndPointShadowsDarkenWhereTheBoxHidesTheLightOnBothPaths)
{
    RunInOwnProcess(
        [this]
        {
            ASSERT_NO_FATAL_FAILURE(StartGraphics());
            Level().shadows = 2;
            const Vector3f boxMin(-0.4f, 1.6f, -0.4f), boxMax(0.4f, 2.4f, 0.4f), margin(0.15f, 0.15f, 0.15f);
            MakeBox(boxMin, boxMax);
            // Off to the side of the camera, so the shadow falls past what the box hides from it.
            const Vector3f position(-3, 6, 0), eye(0, 10, 0);
            const float range = 20.0f, intensity = 0.5f;
            Texture2D* cookie = MakeTexture(kCookieSize, SoftCookieAlpha);
            int shadowedPixels = 0;
            for (const int type : {kLightSpot, kLightPoint})
                for (const int shadows : {1, 2})
                {
                    auto makeLight = [&]() -> Light&
                    {
                        Light& light = MakeLight(type, position, range, intensity);
                        light.SetSpotAngle(90.0f);
                        light.Precalc();
                        if (type == kLightSpot)
                            light.SetCookie(cookie);
                        light.SetShadows(shadows);
                        return light;
                    };
                    auto expected = [&](const Light& light, const Vector3f& ground)
                    {
                        if (RayMeetsBox(eye, ground - eye, 1.0f, boxMin - margin, boxMax + margin))
                            return -1.0f;
                        const bool nearShadow =
                            RayMeetsBox(ground, position - ground, 1.0f, boxMin - margin, boxMax + margin);
                        const bool inShadow =
                            RayMeetsBox(ground, position - ground, 1.0f, boxMin + margin, boxMax - margin);
                        if (nearShadow != inShadow)
                            return -1.0f;
                        float lit = PositionalLight(position, range, intensity, ground);
                        if (type == kLightSpot)
                        {
                            const float alpha = SampleSpotCookie(light, ground);
                            if (alpha < 0.0f)
                                return -1.0f;
                            lit *= alpha;
                        }
                        shadowedPixels += inShadow ? 1 : 0;
                        return inShadow ? 0.0f : lit;
                    };
                    for (const int path : {Camera::kRenderPathForward, Camera::kRenderPathPrePass})
                        ExpectLightOnPath(path, makeLight, 3, expected,
                                          std::string(type == kLightSpot ? "spot" : "point") +
                                              (shadows == 2 ? " soft" : " hard") + PathName(path));
                }
            // Each of the eight frames judges a patch of shadow of at least 20 pixels.
            EXPECT_GT(shadowedPixels, 8 * 20);
        });
}

// Cookies on both paths, each lighting the ground by its alpha where the light's matrix puts the point: a
// directional light's tiled pattern (4 m a tile, past a brighter sun that stays the main light), a
// point light's cube (bright towards +x of the light, dim the other way); and a second directional
// light without a cookie adds its full light.
TEST_F(LightPassGLTest, CookiesShapeDirectionalAndPointLightsOnBothPaths)
{
    RunInOwnProcess(
        [this]
        {
            ASSERT_NO_FATAL_FAILURE(StartGraphics());
            MakeLight(kLightDirectional, Vector3f(0, 5, 0), 10.0f, 0.4f);
            Texture2D* pattern = MakeTexture(kCookieSize, QuadrantCookieAlpha);
            Cubemap* halves = CreateGeneratedCubemap(16, kTexFormatARGB32,
                                                     [](UInt8* pixel, const Vector3f& direction) {
                                                         pixel[0] = pixel[1] = pixel[2] = pixel[3] =
                                                             direction.x > 0.0f ? 255 : 77;
                                                     });
            ASSERT_NE(halves, nullptr);
            m_Made.push_back(halves);
            const float intensity = 0.3f, cookieSize = 4.0f, range = 10.0f;
            const Vector3f pointPosition(0, 4, 0);
            for (const int path : {Camera::kRenderPathForward, Camera::kRenderPathPrePass})
            {
                ExpectLightOnPath(
                    path,
                    [&]() -> Light&
                    { return MakeLight(kLightDirectional, Vector3f(0, 5, 0), range, intensity); },
                    2, [&](const Light&, const Vector3f&) { return kAlbedo * 2.0f * intensity; },
                    std::string("directional") + PathName(path));
                ExpectLightOnPath(
                    path,
                    [&]() -> Light&
                    {
                        Light& light = MakeLight(kLightDirectional, Vector3f(0, 5, 0), range, intensity);
                        light.SetCookie(pattern);
                        light.SetCookieSize(cookieSize);
                        light.Precalc();
                        return light;
                    },
                    3,
                    [&](const Light& light, const Vector3f& ground)
                    {
                        const Vector3f local = light.GetWorldToLocalMatrix().MultiplyPoint3(ground);
                        const float alpha =
                            SampleCookie(local.x / cookieSize + 0.5f, local.y / cookieSize + 0.5f);
                        return alpha < 0.0f ? -1.0f : kAlbedo * 2.0f * intensity * alpha;
                    },
                    std::string("directional cookie") + PathName(path));
                ExpectLightOnPath(
                    path,
                    [&]() -> Light&
                    {
                        Light& light = MakeLight(kLightPoint, pointPosition, range, intensity);
                        light.SetCookie(halves);
                        return light;
                    },
                    3,
                    [&](const Light& light, const Vector3f& ground)
                    {
                        const Vector3f local = light.GetWorldToLocalMatrix().MultiplyPoint3(ground);
                        // Within a texel of the cube's halves its filtering blends them.
                        if (std::fabs(local.x) < 0.15f * Magnitude(local))
                            return -1.0f;
                        const float alpha = local.x > 0.0f ? 1.0f : 77.0f / 255.0f;
                        return alpha * PositionalLight(pointPosition, range, intensity, ground);
                    },
                    std::string("point cookie") + PathName(path));
            }
        });
}

// Lights light only the layers of their culling masks, on both paths: the ground's left and right halves
// lie on two layers, a directional light from straight above and a spot light leave one or the other out
// (the spot drawn over its screen rectangle, and as a closed volume from afar). The deferred path keeps a
// light off a layer by the stencil bit the base pass gave that layer, and only the first four layers that
// some light leaves out have one: a fifth is lit there by every light.
TEST_F(LightPassGLTest, LightsLightOnlyTheLayersOfTheirCullingMasks)
{
    RunInOwnProcess(
        [this]
        {
            ASSERT_NO_FATAL_FAILURE(StartGraphics());
            m_Ground->SetEnabled(false);
            MeshRenderer& left = MakeGround(m_Diffuse, -kGroundHalfSize, 0.0f);
            MeshRenderer& right = MakeGround(m_Diffuse, 0.0f, kGroundHalfSize);
            Texture2D* cookie = MakeTexture(kCookieSize, SoftCookieAlpha);
            const float sunIntensity = 0.25f, spotIntensity = 0.5f;
            const struct
            {
                const char* what;
                int leftLayer, rightLayer;
                UInt32 sunMask, spotMask;
                float spotHeight, spotRange;
                // Which half each light lights; on the deferred path the sun may light the right one anyway.
                bool sunLeft, sunRight, deferredSunRight, spotLeft, spotRight;
            } cases[] = {
                {"the sun leaves the right half out, the spot holds only it", 1, 2, ~(1u << 2), 1u << 2, 6.0f,
                 20.0f, true, false, false, false, true},
                {"the spot, a volume from afar, leaves the left half out", 8, 9, ~0u, ~(1u << 8), 2.5f, 3.5f,
                 true, true, true, false, true},
                {"the sun leaves out five layers: the fourth stays dark, the fifth not", 3, 4, ~0x1Fu, ~0u,
                 6.0f, 20.0f, false, false, true, true, true},
            };
            for (const auto& c : cases)
            {
                left.GetGameObject().SetLayer(c.leftLayer);
                right.GetGameObject().SetLayer(c.rightLayer);
                const Vector3f spotPosition(0, c.spotHeight, 0);
                Image frames[2] = {Image(gltest::kSize, gltest::kSize, kTexFormatARGB32),
                                   Image(gltest::kSize, gltest::kSize, kTexFormatARGB32)};
                for (const int path : {Camera::kRenderPathForward, Camera::kRenderPathPrePass})
                {
                    const bool deferred = path == Camera::kRenderPathPrePass;
                    Image unlit(gltest::kSize, gltest::kSize, kTexFormatARGB32);
                    Render(path, unlit);
                    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 5, 0), 10.0f, sunIntensity);
                    sun.SetCullingMask(c.sunMask);
                    Light& spot = MakeLight(kLightSpot, spotPosition, c.spotRange, spotIntensity);
                    spot.SetCookie(cookie);
                    spot.SetCullingMask(c.spotMask);
                    const Camera& camera = Render(path, frames[deferred ? 1 : 0]);
                    auto expected = [&](const Vector3f& ground)
                    {
                        if (std::fabs(ground.x) < 2.0f * kPixel)
                            return -1.0f;
                        const bool onLeft = ground.x < 0.0f;
                        const bool sunLights = onLeft     ? c.sunLeft
                                               : deferred ? c.deferredSunRight
                                                          : c.sunRight;
                        float light = sunLights ? kAlbedo * 2.0f * sunIntensity : 0.0f;
                        if (onLeft ? c.spotLeft : c.spotRight)
                        {
                            const float alpha = SampleSpotCookie(spot, ground);
                            if (alpha < 0.0f)
                                return -1.0f;
                            light +=
                                alpha * PositionalLight(spotPosition, c.spotRange, spotIntensity, ground);
                        }
                        return light;
                    };
                    ExpectLight(camera, unlit, frames[deferred ? 1 : 0], 3, expected,
                                (std::string(c.what) + PathName(path)).c_str());
                    sun.SetEnabled(false);
                    spot.SetEnabled(false);
                }
                if (c.sunRight == c.deferredSunRight)
                {
                    SCOPED_TRACE(c.what);
                    ExpectFramesMatchOffEdges(frames[0], frames[1], 2.0, 8);
                }
            }
        });
}
} // namespace
