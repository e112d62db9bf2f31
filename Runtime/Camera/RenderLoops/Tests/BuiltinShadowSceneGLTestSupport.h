#pragma once
// The fixture of the shadow tests with the built-in shaders on the OpenGL device (Mesa, headless): a grey
// box over a ground quad under a slanting white sun, in the built-in "Diffuse", seen by a camera of either
// rendering path, and a comparison of two frames off the edges.

#include "External/prismal/Library/Tests/BuiltinShaderTestSupport.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/DeferredPathBuiltinShaders.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/ShadowGLTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

// A grey box over a ground quad under a slanting white light, in the built-in "Diffuse".
class BuiltinShadowSceneGLTest : public ShadowQualityGLTest
{
protected:
    void SetUp() override
    {
        ShadowQualityGLTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        m_Settings->SetAmbientLight(ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
        // As the engine's graphics start-up does: textures named by ID reach the materials.
        SetTextureRefResolver(ResolveTextureInstanceID);
        for (const auto& [file, name] : kDeferredPathBuiltinShaders)
            LoadBuiltinShader(file, name);
        m_Diffuse = Material::CreateMaterial(LoadBuiltinShader("Normal-Diffuse.shader", "Diffuse"), 0);
        m_Made.push_back(m_Diffuse);
        // The same material without Diffuse's deferred passes.
        std::string forwardOnly = ReadBuiltinShader("Normal-Diffuse.shader");
        const size_t prepassStart = forwardOnly.find("    Pass {\n        Name \"PREPASS\"");
        const size_t prepassEnd = forwardOnly.find("}\n\nSubShader {", prepassStart);
        ASSERT_NE(prepassStart, std::string::npos);
        ASSERT_NE(prepassEnd, std::string::npos);
        forwardOnly.erase(prepassStart, prepassEnd - prepassStart);
        m_ForwardOnly = MakeMaterial(forwardOnly);
        Texture2D* white = Object::Produce<Texture2D>();
        white->Reset();
        white->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(white->InitTexture(2, 2, kTexFormatARGB32, 0));
        for (int i = 0; i < 4; ++i)
            white->SetPixel(0, i % 2, i / 2, ColorRGBAf(1, 1, 1, 1));
        white->Apply(false, false);
        m_Made.push_back(white);
        for (Material* material : {m_Diffuse, m_ForwardOnly})
        {
            material->SetColor(FastPropertyNameFor("_Color"), ColorRGBAf(0.8f, 0.8f, 0.8f, 1));
            material->SetTexture(FastPropertyNameFor("_MainTex"),
                                 TextureRef::FromInstanceID(white->GetInstanceID()));
        }
    }

    void TearDown() override
    {
        ShadowQualityGLTest::TearDown();
        SetTextureRefResolver(nullptr);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        if (m_Settings != nullptr)
            DeleteObjectInternal(m_Settings);
    }

    static FastPropertyName FastPropertyNameFor(const char* text)
    {
        FastPropertyName name;
        name.SetName(text);
        return name;
    }

    Mesh* MakeLitMesh(const Vector3f* positions, int count, const UInt32* indices, int indexCount)
    {
        Mesh* mesh = MakeMeshForTests(positions, count);
        mesh->SetIndices(indices, indexCount, 0, kPrimitiveTriangles);
        mesh->RecalculateNormals();
        m_Made.push_back(mesh);
        return mesh;
    }

    // groundForwardOnly: the ground's material has no deferred passes, so the deferred path hands it to
    // the forward loop, which lights it with the shadow the deferred loop collected. The box is a unit cube
    // around boxCentre; the sun is turned by sunEuler (degrees).
    void BuildScene(int shadows, bool groundForwardOnly, const Vector3f& boxCentre = Vector3f(0, 1, 0),
                    const Vector3f& sunEuler = Vector3f(50, 30, 0))
    {
        const Vector3f ground[4] = {Vector3f(-8, 0, -8), Vector3f(-8, 0, 8), Vector3f(8, 0, 8),
                                    Vector3f(8, 0, -8)};
        const UInt32 quad[6] = {0, 1, 2, 0, 2, 3};
        MakeMeshRenderer(*m_Objects, MakeLitMesh(ground, 4, quad, 6),
                         groundForwardOnly ? m_ForwardOnly : m_Diffuse, Vector3f(0, 0, 0));
        // A box of separate faces, so each face has its own flat normal.
        Vector3f faces[24];
        UInt32 indices[36];
        for (int face = 0; face < 6; ++face)
        {
            const int axis = face / 2;
            const float side = face % 2 ? 1.0f : -1.0f;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k)
            {
                Vector3f p;
                p[axis] = side * 0.5f;
                p[u] = us[k] * 0.5f;
                p[v] = vs[k] * 0.5f;
                faces[face * 4 + k] = p;
            }
            const UInt32 front[6] = {0, 1, 2, 0, 2, 3}, back[6] = {0, 2, 1, 0, 3, 2};
            for (int k = 0; k < 6; ++k)
                indices[face * 6 + k] = UInt32(face * 4) + (side > 0 ? front[k] : back[k]);
        }
        MakeMeshRenderer(*m_Objects, MakeLitMesh(faces, 24, indices, 36), m_Diffuse, boxCentre);

        Transform& sun = m_Objects->Make("Sun");
        sun.SetLocalEulerAngles(sunEuler);
        Light& light = *static_cast<Light*>(AddComponent(sun.GetGameObject(), ClassID(Light)));
        light.SetType(kLightDirectional);
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetIntensity(0.45f);
        light.SetShadows(shadows);
        light.Precalc();
    }

    // The camera over the scene, 4 above and 4 back, looking 40 degrees down.
    Camera& MakeSceneCamera(int path, bool hdr)
    {
        Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
        Transform& eye = camera.GetGameObject().GetComponent<Transform>();
        eye.SetPosition(Vector3f(0, 4, -4));
        eye.SetLocalEulerAngles(Vector3f(40, 0, 0));
        camera.SetNear(0.3f);
        camera.SetFar(30.0f);
        camera.SetRenderingPath(path);
        camera.SetHDR(hdr);
        EXPECT_EQ(camera.CalculateRenderingPath(), path);
        return camera;
    }

    // The scene drawn to the screen as the frame's camera pass draws it, read back; the camera, disabled
    // after its render.
    Camera& RenderWithPath(int path, bool hdr, Image& image)
    {
        Camera& camera = MakeSceneCamera(path, hdr);
        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget | kRenderFlagPrepareImageFilters, nullptr, EngineString());
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        camera.SetEnabled(false);
        return camera;
    }

    // Off the edges (where the expected frame's neighbours differ by more than 8), no channel more than
    // maxWorst levels apart and on average within maxMean; most of the frame lit.
    static void ExpectFramesMatchOffEdges(const Image& expected, const Image& actual, double maxMean,
                                          int maxWorst)
    {
        long total = 0;
        int judged = 0, lit = 0, worst = 0;
        auto at = [](const Image& image, int x, int y, int c) { return int(image.GetRowPtr(y)[x * 4 + c]); };
        for (int y = 1; y + 1 < gltest::kSize; ++y)
            for (int x = 1; x + 1 < gltest::kSize; ++x)
                for (int c = 1; c < 4; ++c)
                {
                    const int f = at(expected, x, y, c);
                    const bool edge = std::abs(at(expected, x + 1, y, c) - f) > 8 ||
                                      std::abs(at(expected, x - 1, y, c) - f) > 8 ||
                                      std::abs(at(expected, x, y + 1, c) - f) > 8 ||
                                      std::abs(at(expected, x, y - 1, c) - f) > 8;
                    if (edge)
                        continue;
                    const int difference = std::abs(at(actual, x, y, c) - f);
                    total += difference;
                    worst = std::max(worst, difference);
                    ++judged;
                    lit += f > 40 ? 1 : 0;
                }
        ASSERT_GT(judged, 0);
        EXPECT_GT(lit, judged / 4);
        EXPECT_LE(double(total) / judged, maxMean);
        EXPECT_LE(worst, maxWorst);
    }

    Material* m_Diffuse = nullptr;
    Material* m_ForwardOnly = nullptr;
    RenderSettings* m_Settings = nullptr;
};
