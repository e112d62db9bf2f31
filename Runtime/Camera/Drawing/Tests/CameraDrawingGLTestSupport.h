#pragma once
// The fixture of the camera drawing tests on the OpenGL device: shaders, a render manager over the test
// window and game objects, and a material from source that is destroyed with its shader.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <memory>

// One constant red, drawn whatever the depth buffer holds.
inline constexpr char kRedShaderForTests[] =
    R"(Shader "Test/Red" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Color (1, 0, 0, 1) } } })";

// A mesh made from code with these vertex positions and no sub-meshes yet, for the caller to destroy.
inline Mesh* MakeMeshForTests(const Vector3f* positions, int count)
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetVertices(positions, count);
    return mesh;
}

// Sub-mesh 0 of a mesh of four corners in order around a quad: its two triangles.
inline void SetQuadIndicesForTests(Mesh& mesh)
{
    const UInt32 indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
}

class CameraDrawingGLTest : public gltest::GLDeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Environment.reset(new ShaderTestEnvironment());
        m_Manager.reset(new ScopedRenderManager());
        (*m_Manager)->SetWindowRect(Rectf(0, 0, gltest::kSize, gltest::kSize));
        m_Objects.reset(new ScopedGameObjects());
    }
    // Everything made on the device goes before the device.
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            DestroyObjectHighLevel(m_Mesh, true);
        m_Objects.reset();
        if (m_Material != nullptr)
        {
            Shader* shader = m_Material->GetShader();
            DestroyObjectHighLevel(m_Material);
            DestroyObjectHighLevel(shader);
        }
        m_Manager.reset();
        // Pool textures (grabs, temporaries) hold surfaces of this device.
        if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
            pool->DestroyAll();
        m_Environment.reset();
        gltest::GLDeviceTest::TearDown();
    }

    // The red material and a mesh of these positions (no sub-meshes yet), both destroyed by TearDown.
    void MakeRedMaterialAndMesh(const Vector3f* positions, int count)
    {
        m_Material = Material::CreateMaterialFromSource(kRedShaderForTests, 0);
        m_Mesh = MakeMeshForTests(positions, count);
    }

    // The red material and a quad (two triangles) through these corners, in order around it.
    void MakeRedMaterialAndQuad(const Vector3f corners[4])
    {
        MakeRedMaterialAndMesh(corners, 4);
        SetQuadIndicesForTests(*m_Mesh);
    }
    // A camera at the origin looking along +z that clears to the background colour.
    Camera& MakeClearingCamera(const ColorRGBAf& background)
    {
        Camera& camera = MakeCamera(*m_Objects, "Camera");
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        return camera;
    }

    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    std::unique_ptr<ScopedRenderManager> m_Manager;
    std::unique_ptr<ScopedGameObjects> m_Objects;
    Material* m_Material = nullptr;
    Mesh* m_Mesh = nullptr;
};
