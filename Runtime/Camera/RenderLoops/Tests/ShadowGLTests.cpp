// Real-time shadows drawn by a camera on the OpenGL device (Mesa, headless): a box floating over a
// ground quad under a slanting directional light darkens the ground where the box's shadow falls, as
// projected on the processor along the light, and nowhere else; with a test shader's own shadow passes
// and with those of the built-in "VertexLit" it falls back to.
#include "External/prismal/Library/Tests/BuiltinShaderTestSupport.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ScreenShadowBlur.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/ShadowGLTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Casts with its depth, collects by comparing with the map, and lights its base pass by the collected
// shadow: grey 0.2 in shadow, white in light. A spot light's additive pass reads its map directly, a
// point light's its cube of distances (as the built-in caster writes them).
const char kShadowedGreyShader[] = R"(Shader "Test/ShadowedGrey" {
SubShader {
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "SHADOWS_OFF" }
                "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _LightColor0;
void main () { gl_FragColor = vec4(_LightColor0.rgb, 1.0); }
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SHADOWS_SCREEN" }
                "!!GLSL
#ifdef VERTEX
varying vec4 xlv_SCREEN;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_SCREEN = gl_Position; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
varying vec4 xlv_SCREEN;
void main ()
{
    float shadow = texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    gl_FragColor = vec4(vec3(0.2 + 0.8 * shadow), 1.0);
}
#endif
"
            }
        }
    }
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardAdd" }
        ZWrite Off Blend One One
        Program "vp" {
            SubProgram "opengl " {
                Keywords { "SHADOWS_OFF" }
                "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main () { gl_FragColor = vec4(1.0); }
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 xlv_FROMLIGHT;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    xlv_FROMLIGHT = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
varying vec3 xlv_FROMLIGHT;
void main ()
{
    float caster = dot(textureCube(_ShadowMapTexture, xlv_FROMLIGHT),
                       vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    float shadow = caster < length(xlv_FROMLIGHT) * _LightPositionRange.w * 0.97 ? 0.0 : 1.0;
    gl_FragColor = vec4(vec3(0.2 + 0.8 * shadow), 1.0);
}
#endif
"
            }
            SubProgram "opengl " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec4 xlv_WORLD;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_WORLD = _Object2World * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
varying vec4 xlv_WORLD;
void main ()
{
    vec4 coord = _World2Shadow * xlv_WORLD;
    float shadow = texture2D(_ShadowMapTexture, coord.xy / coord.w).r < coord.z / coord.w ? 0.0 : 1.0;
    gl_FragColor = vec4(vec3(0.2 + 0.8 * shadow), 1.0);
}
#endif
"
            }
        }
    }
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode" = "ShadowCaster" }
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform vec4 zelta_LightShadowBias;
void main ()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_Position.z += zelta_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main () { gl_FragColor = vec4(0.0); }
#endif
"
            }
        }
    }
    Pass {
        Name "SHADOWCOLLECTOR"
        Tags { "LightMode" = "ShadowCollector" }
        Program "vp" {
            SubProgram "opengl " {
                "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec4 xlv_WORLD;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_WORLD = _Object2World * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
varying vec4 xlv_WORLD;
void main ()
{
    vec4 coord = _World2Shadow * xlv_WORLD;
    float shadow = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(shadow);
}
#endif
"
            }
        }
    }
}
})";

// The sun shines along (2, -1, 0): a point at height h falls 2h further along x.
const Vector3f kSunEuler(std::atan(0.5f) * 180.0f / float(M_PI), 90, 0);
const Vector4f kToSun(-2, 1, 0, 0);

class ShadowGLTest : public ShadowQualityGLTest
{
protected:
    Mesh* MakeMesh(const Vector3f* positions, int count, const UInt32* indices, int indexCount)
    {
        Mesh* mesh = MakeMeshForTests(positions, count);
        mesh->SetIndices(indices, indexCount, 0, kPrimitiveTriangles);
        m_Made.push_back(mesh);
        return mesh;
    }
    // A box from min to max.
    Mesh* MakeBox(const Vector3f& min, const Vector3f& max)
    {
        Vector3f corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
        const UInt32 indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        return MakeMesh(corners, 8, indices, 36);
    }

    // The grey test shader without shadow passes of its own: it casts and collects through the
    // built-in "VertexLit" it falls back to.
    Material* MakeGreyFallingBackToVertexLit()
    {
        LoadBuiltinShader("Normal-VertexLit.shader", "VertexLit");
        std::string source = kShadowedGreyShader;
        const size_t ownShadowPasses = source.find("    Pass {\n        Name \"SHADOWCASTER\"");
        EXPECT_NE(ownShadowPasses, std::string::npos);
        source = source.substr(0, ownShadowPasses) + "}\nFallback \"VertexLit\"\n}";
        return MakeMaterial(source);
    }

    // The ground quad (casting nothing: at this map size its own depth would speckle it) and the box from
    // x -0.5..0.5, y 0.5..1.5, z -1..1, both drawn with the material, lit by the light on its own game
    // object placed and turned as given, seen by a camera 10 above looking down. Renders and reads back.
    // The ground and the box may be changed before the frame (prepare).
    using PrepareRenderers = std::function<void(MeshRenderer& ground, MeshRenderer& box)>;
    Camera& RenderBoxOverGround(Material* material, int lightType, const Vector3f& lightPosition,
                                const Vector3f& lightEulerDegrees, Image& image, int shadowType = 1,
                                const PrepareRenderers& prepare = {})
    {
        const Vector3f groundCorners[4] = {Vector3f(-8, 0, -8), Vector3f(-8, 0, 8), Vector3f(8, 0, 8),
                                           Vector3f(8, 0, -8)};
        const UInt32 groundIndices[6] = {0, 1, 2, 0, 2, 3};
        MeshRenderer& ground = MakeMeshRenderer(*m_Objects, MakeMesh(groundCorners, 4, groundIndices, 6),
                                                material, Vector3f(0, 0, 0));
        ground.SetCastShadows(false);
        MeshRenderer& box =
            MakeMeshRenderer(*m_Objects, MakeBox(Vector3f(-0.5f, -0.5f, -1), Vector3f(0.5f, 0.5f, 1)),
                             material, Vector3f(0, 1, 0));
        if (prepare)
            prepare(ground, box);

        Transform& lightTransform = m_Objects->Make("Light");
        lightTransform.SetPosition(lightPosition);
        lightTransform.SetLocalEulerAngles(lightEulerDegrees);
        Light& light = *static_cast<Light*>(AddComponent(lightTransform.GetGameObject(), ClassID(Light)));
        light.SetType(lightType);
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetRange(20.0f);
        light.SetSpotAngle(150.0f);
        light.SetShadows(shadowType);
        light.Precalc();

        Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
        Transform& eye = camera.GetGameObject().GetComponent<Transform>();
        eye.SetPosition(Vector3f(0, 10, 0));
        eye.SetLocalEulerAngles(Vector3f(90, 0, 0));
        camera.SetNear(0.3f);
        camera.SetFar(20.0f);

        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        return camera;
    }

    // Whether the way from the ground point to the light (along toLight, up to maxT of it) meets the box.
    static bool BoxShadows(const Vector3f& ground, const Vector3f& toLight, float maxT)
    {
        return RayMeetsBox(ground, toLight, maxT, Vector3f(-0.5f, 0.5f, -1), Vector3f(0.5f, 1.5f, 1));
    }

    // Each pixel's ground point, found along its view ray, is shadowed when the way from it to the light
    // meets the box (the light: a direction towards it with w 0, or a position with w 1). Pixels whose
    // ground point moved by the margin (a shadow map texel and a pixel) in any direction changes the
    // answer, pixels showing the box itself, and pixels farther than judgedRadius from the light's foot
    // are not judged. Shadowed pixels must read shadowedGrey, the others litGrey (within 3).
    void ExpectShadowOnlyInTheFootprint(const Camera& camera, const Image& image, const Vector4f& light,
                                        float judgedRadius, int shadowedGrey, int litGrey)
    {
        ExpectShadowOnlyInTheFootprint(camera, image, light, judgedRadius,
                                       [=](int, int, bool inShadow)
                                       { return inShadow ? shadowedGrey : litGrey; });
    }
    // The same with the expected grey of each pixel (x, y, in the footprint or not) given.
    template <class ExpectedGrey>
    void ExpectShadowOnlyInTheFootprint(const Camera& camera, const Image& image, const Vector4f& light,
                                        float judgedRadius, const ExpectedGrey& expectedGrey)
    {
        const Vector3f lightVector(light.x, light.y, light.z);
        auto shadowed = [&](const Vector3f& ground)
        {
            return light.w == 0.0f ? BoxShadows(ground, lightVector, 1e6f)
                                   : BoxShadows(ground, lightVector - ground, 1.0f);
        };
        Matrix4x4f clipToWorld;
        InvertMatrix4x4(camera.GetWorldToClipMatrix(), clipToWorld);
        const float margin = 0.5f;
        int shadowedPixels = 0;
        int failures = 0;
        for (int y = 0; y < gltest::kSize; ++y)
            for (int x = 0; x < gltest::kSize; ++x)
            {
                Vector3f nearPoint, farPoint;
                PixelViewRay(clipToWorld, x, y, nearPoint, farPoint);
                const Vector3f ground =
                    nearPoint + (farPoint - nearPoint) * (nearPoint.y / (nearPoint.y - farPoint.y));
                // The box hides the ground below its top as seen from the camera 10 above.
                const Vector3f atTop = ground * (8.5f / 10.0f);
                if (std::fabs(atTop.x) < 0.5f + margin && std::fabs(atTop.z) < 1.0f + margin)
                    continue;
                if (light.w != 0.0f &&
                    Magnitude(Vector3f(ground.x - light.x, 0, ground.z - light.z)) > judgedRadius)
                    continue;
                const bool inShadow = shadowed(ground);
                bool nearEdge = false;
                for (int k = 0; k < 8 && !nearEdge; ++k)
                {
                    const float angle = float(k) * float(M_PI) / 4.0f;
                    const Vector3f moved = ground + Vector3f(std::cos(angle), 0, std::sin(angle)) * margin;
                    nearEdge = shadowed(moved) != inShadow;
                }
                if (nearEdge)
                    continue;
                const int grey = image.GetRowPtr(y)[x * 4 + 1];
                const int expected = expectedGrey(x, y, inShadow);
                shadowedPixels += inShadow ? 1 : 0;
                if (std::abs(grey - expected) > 3 && ++failures <= 5)
                    ADD_FAILURE() << "ground " << ground.x << ", " << ground.z << ": " << grey << ", not "
                                  << expected;
            }
        EXPECT_EQ(failures, 0);
        EXPECT_GT(shadowedPixels, 20);
    }
};

TEST_F(ShadowGLTest, DirectionalLightDarkensOnlyTheBoxFootprintOnTheGround)
{
    Material* material = MakeMaterial(kShadowedGreyShader);
    Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    const Camera& camera =
        RenderBoxOverGround(material, kLightDirectional, Vector3f(0, 5, 0), kSunEuler, image);
    ExpectShadowOnlyInTheFootprint(camera, image, kToSun, 0.0f, 51, 255);
}

TEST_F(ShadowGLTest, BuiltinVertexLitCastsAndCollectsInEveryCascadeLayoutAndFit)
{
    Material* material = MakeGreyFallingBackToVertexLit();
    ASSERT_NE(material->GetShader()->GetShadowCollectorPass(0), nullptr);

    QualitySetting& level = Level();
    for (int cascades : {1, 2, 4})
        for (int projection : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << cascades << " cascade(s), projection " << projection);
            level.shadowCascades = cascades;
            level.shadowProjection = projection;
            m_Objects.reset(new ScopedGameObjects());
            Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
            const Camera& camera =
                RenderBoxOverGround(material, kLightDirectional, Vector3f(0, 5, 0), kSunEuler, image);
            ExpectShadowOnlyInTheFootprint(camera, image, kToSun, 0.0f, 51, 255);
        }
}
TEST_F(ShadowGLTest, SpotLightDarkensOnlyTheBoxFootprintThroughItsAdditivePass)
{
    Material* material = MakeMaterial(kShadowedGreyShader);
    // A spot 2.5 above the ground at x -2, pointing down with a 150 degree cone.
    const Vector3f spot(-2, 2.5f, 0);
    Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    const Camera& camera = RenderBoxOverGround(material, kLightSpot, spot, Vector3f(90, 0, 0), image);
    ExpectShadowOnlyInTheFootprint(camera, image, Vector4f(spot.x, spot.y, spot.z, 1), 7.0f, 51, 255);
}

TEST_F(ShadowGLTest, PointLightDarkensOnlyTheBoxFootprintThroughTheBuiltinCasterCube)
{
    Material* material = MakeGreyFallingBackToVertexLit();
    const Vector3f point(-2, 2.5f, 0);
    Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    const Camera& camera = RenderBoxOverGround(material, kLightPoint, point, Vector3f(0, 0, 0), image);
    ExpectShadowOnlyInTheFootprint(camera, image, Vector4f(point.x, point.y, point.z, 1), 7.0f, 51, 255);
}

// The grey test shader whose shadow passes read values of their own: a caster pushed by "_CasterPush" to
// the far plane casts nothing, and the collected shadow is scaled by "_CollectScale".
std::string ShadowedGreyWithShadowPassValues()
{
    std::string source = kShadowedGreyShader;
    auto replace = [&source](const std::string& from, const std::string& to)
    {
        const size_t at = source.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            source.replace(at, from.size(), to);
    };
    replace("Shader \"Test/ShadowedGrey\" {\n", "Shader \"Test/ShadowedGreyWithShadowPassValues\" {\n"
                                                "Properties { _CasterPush (\"Push\", Vector) = (0, 0, 0, 0) "
                                                "_CollectScale (\"Scale\", Vector) = (1, 1, 1, 1) }\n");
    replace("uniform vec4 zelta_LightShadowBias;\n",
            "uniform vec4 zelta_LightShadowBias;\nuniform vec4 _CasterPush;\n");
    replace("    gl_Position.z += zelta_LightShadowBias.x * gl_Position.w;\n",
            "    gl_Position.z += zelta_LightShadowBias.x * gl_Position.w;\n"
            "    gl_Position.z = mix(gl_Position.z, gl_Position.w, _CasterPush.x);\n");
    replace("uniform vec4 _LightShadowData;\n",
            "uniform vec4 _LightShadowData;\nuniform vec4 _CollectScale;\n");
    replace("    gl_FragColor = vec4(shadow);\n", "    gl_FragColor = vec4(shadow * _CollectScale.x);\n");
    return source;
}

// Renderers sharing a material share its shadow passes, but a renderer's own values stay with its own
// draws: the ground casts first with a push that sends it to the far plane, and the box after it must
// cast with the material's (none); the box collects first with a scale of 0 (its own pixels are not
// judged), and the ground after it must collect with the material's (1).
TEST_F(ShadowGLTest, ARenderersOwnValuesStayWithItsOwnCasterAndCollectorDraws)
{
    Material* material = MakeMaterial(ShadowedGreyWithShadowPassValues());
    Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    const float push[4] = {1, 1, 1, 1}, zero[4] = {0, 0, 0, 0};
    const Camera& camera =
        RenderBoxOverGround(material, kLightDirectional, Vector3f(0, 5, 0), kSunEuler, image, 1,
                            [&](MeshRenderer& ground, MeshRenderer& box)
                            {
                                MaterialPropertyBlock groundValues, boxValues;
                                groundValues.AddVector(MakeFastPropertyName("_CasterPush"), push);
                                boxValues.AddVector(MakeFastPropertyName("_CollectScale"), zero);
                                ground.SetCastShadows(true);
                                ground.SetPropertyBlock(groundValues);
                                box.SetPropertyBlock(boxValues);
                            });
    ExpectShadowOnlyInTheFootprint(camera, image, kToSun, 0.0f, 51, 255);
}

// Pixels between the shadowed and the lit grey: the soft edge.
int CountPartlyShadowed(const Image& image)
{
    int count = 0;
    for (int y = 0; y < gltest::kSize; ++y)
        for (int x = 0; x < gltest::kSize; ++x)
        {
            const int grey = image.GetRowPtr(y)[x * 4 + 1];
            count += grey > 51 + 8 && grey < 255 - 8 ? 1 : 0;
        }
    return count;
}

TEST_F(ShadowGLTest, SoftShadowsAreBlurredAcrossTheFootprintEdgeOnly)
{
    Material* material = MakeGreyFallingBackToVertexLit();
    LoadBuiltinShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    LoadBuiltinShader("Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated");
    Level().shadows = 2;
    Image hard(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderBoxOverGround(material, kLightDirectional, Vector3f(0, 5, 0), kSunEuler, hard, 1);
    EXPECT_LT(CountPartlyShadowed(hard), 20);

    m_Objects.reset(new ScopedGameObjects());
    Image soft(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    const Camera& camera =
        RenderBoxOverGround(material, kLightDirectional, Vector3f(0, 5, 0), kSunEuler, soft, 2);
    // The blur reaches at most three pixels (a seventh of a unit here): inside the judged margin.
    ExpectShadowOnlyInTheFootprint(camera, soft, kToSun, 0.0f, 51, 255);
    EXPECT_GT(CountPartlyShadowed(soft), 60);

    // The quality level forbids soft shadows: a soft light casts hard ones.
    Level().shadows = 1;
    m_Objects.reset(new ScopedGameObjects());
    Image forbidden(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderBoxOverGround(material, kLightDirectional, Vector3f(0, 5, 0), kSunEuler, forbidden, 2);
    EXPECT_LT(CountPartlyShadowed(forbidden), 20);
}

// The disc's first tap, as the blur sets it: the view size picks the scale (1 up to 640 x 480, growing
// with the pixel count to 2 at 1280 x 960), the card picks the disc (rotated with 0.8 of the softness on
// a fast or unknown card, plain on a slow one).
TEST_F(ShadowGLTest, BlurOffsetsFollowTheViewSizeAndTheCard)
{
    LoadBuiltinShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    LoadBuiltinShader("Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated");
    Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(&camera);
    GraphicsCaps& caps = GetGraphicsCaps();
    const int vendor = caps.vendorID, device = caps.rendererID;
    const struct
    {
        int width, height;
        int vendorID, deviceID;
        float scale; // k times the softness factor of the disc
        const char* shader;
    } cases[] = {
        {640, 480, 0x1234, 1, 0.8f, "Hidden/Shadow-ScreenBlurRotated"},
        {1280, 960, 0x1234, 1, 1.6f, "Hidden/Shadow-ScreenBlurRotated"},
        {320, 240, 0x1002, 0x9903, 0.8f, "Hidden/Shadow-ScreenBlurRotated"},
        {2560, 1920, 0x8086, 0xA001, 2.0f, "Hidden/Shadow-ScreenBlur"},
        {960, 480, 0x8086, 0xA001, 1.5f, "Hidden/Shadow-ScreenBlur"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", card " << c.deviceID);
        caps.vendorID = c.vendorID;
        caps.rendererID = c.deviceID;
        const int viewport[4] = {0, 0, c.width, c.height};
        manager.SetCurrentViewport(viewport);
        RenderTexture* collected = GetRenderTexturePool().GetTemporary(64, 32, 0, kRTFormatARGB32, 0, 1);
        ASSERT_NE(collected, nullptr);
        ASSERT_TRUE(collected->Create());
        // Half shadowed, at one depth everywhere: an even texture stays even.
        RenderTexture::SetActive(collected);
        const float even[4] = {0.5f, 0.25f, 0.0f, 0.0f};
        Device().Clear(kGfxClearColor, even, 1.0f, 0);
        RenderTexture* blurred = BlurScreenShadowMap(collected, 50.0f, 4.0f, 1.0f);
        ASSERT_NE(blurred, collected);
        Image image(8, 8, kTexFormatARGB32);
        ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 8, 8, 0, 0));
        EXPECT_NEAR(128, image.GetRowPtr(4)[4 * 4 + 1], 2);
        EXPECT_NEAR(64, image.GetRowPtr(4)[4 * 4 + 2], 2);
        float softnessScale = 0.0f;
        Material* material = GetScreenShadowBlurMaterial(softnessScale);
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(c.shader, material->GetShader()->GetName());
        FastPropertyName tap0;
        tap0.SetName("_BlurOffsets0");
        const ColorRGBAf offset = material->GetColor(tap0);
        EXPECT_NEAR(c.scale * 4.0f / 64.0f * -0.957152f, offset.r, 1e-6f);
        EXPECT_NEAR(c.scale * 4.0f / 32.0f * -0.387798f, offset.g, 1e-6f);
        RenderTexture::SetActive(nullptr);
        GetRenderTexturePool().ReleaseTemporary(blurred);
    }
    caps.vendorID = vendor;
    caps.rendererID = device;
    manager.SetCurrentCamera(nullptr);
}

// The built-in "Diffuse" on a point light that casts: where the box's shadow falls the ground shows its
// ambient alone (as with the light off), elsewhere what the light adds (as with its shadows off).
TEST_F(ShadowGLTest, BuiltinDiffusePointPassReadsTheShadowCube)
{
    LoadBuiltinShader("Normal-VertexLit.shader", "VertexLit");
    LoadBuiltinShader("Normal-Diffuse.shader", "Diffuse");
    Shader* diffuse = m_Environment->GetMapper().FindShader("Diffuse");
    ASSERT_NE(diffuse, nullptr);
    Material* material = Material::CreateMaterial(diffuse, 0);
    m_Made.push_back(material);
    Texture2D* white = CreateGeneratedTexture2D(
        4, 4, kTexFormatRGBA32,
        [](Texture2D*, UInt8* pixel, int, int, int, int) { std::memset(pixel, 255, 4); }, false);
    ASSERT_NE(white, nullptr);
    m_Made.push_back(white);
    material->SetTexture(kPropMainTex, TextureRef::FromInstanceID(white->GetInstanceID()));

    const Vector3f point(-2, 2.5f, 0);
    Image lit(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    Image dark(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    Image shadowed(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderBoxOverGround(material, kLightPoint, point, Vector3f(0, 0, 0), lit, 0);
    m_Objects.reset(new ScopedGameObjects());
    RenderBoxOverGround(material, kLightPoint, Vector3f(100, 100, 100), Vector3f(0, 0, 0), dark, 0);
    m_Objects.reset(new ScopedGameObjects());
    const Camera& camera = RenderBoxOverGround(material, kLightPoint, point, Vector3f(0, 0, 0), shadowed, 1);
    int litAboveDark = 0;
    ExpectShadowOnlyInTheFootprint(camera, shadowed, Vector4f(point.x, point.y, point.z, 1), 5.0f,
                                   [&](int x, int y, bool inShadow)
                                   {
                                       const int on = lit.GetRowPtr(y)[x * 4 + 1];
                                       const int off = dark.GetRowPtr(y)[x * 4 + 1];
                                       litAboveDark += on > off + 10 ? 1 : 0;
                                       return inShadow ? off : on;
                                   });
    EXPECT_GT(litAboveDark, 300);
}
} // namespace
