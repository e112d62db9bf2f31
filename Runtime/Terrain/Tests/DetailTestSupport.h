#pragma once
// Test support of the detail tests: a 33 x 33 terrain of 100 x 10 x 100 with a recording device and the
// shader environment, and the textures, materials and prefabs detail prototypes are made of.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class DetailTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        SetGfxDevice(&m_Device);
        m_Environment = std::make_unique<ShaderTestEnvironment>();
        m_Shader = MakeShader("Shader \"Detail Test\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } "
                              "SubShader { Pass { } } }");
        m_Data = NewTerrainData(33);
        m_Data->GetHeightmap().SetSize(Vector3f(100, 10, 100));
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Data);
        TerrainTest::TearDown();
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        m_Environment.reset();
        SetGfxDevice(nullptr);
    }

    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }

    Shader* MakeShader(const std::string& source)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript(source);
        m_Environment->GetMapper().AddShader(shader, EngineString(shader->GetName()));
        m_Made.push_back(shader);
        return shader;
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatARGB32, 0, 1);
        m_Made.push_back(texture);
        return texture;
    }
    Material* MakeMaterial(Texture2D* mainTexture)
    {
        Material* material = Material::CreateMaterial(m_Shader, 0);
        material->SetTexture(MakeFastPropertyName("_MainTex"), TextureRef::FromInstanceID(mainTexture->GetInstanceID()));
        m_Made.push_back(material);
        return material;
    }
    // A prefab of a one-triangle mesh (with uvs when asked) and a renderer of the given materials.
    GameObject& MakePrefab(const char* name, const std::vector<Material*>& materials, bool withUVs)
    {
        Transform& prefab = m_Objects->Make(name);
        Mesh* mesh = Object::Produce<Mesh>();
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        if (withUVs)
        {
            const Vector2f uvs[3] = {{0, 0}, {1, 0}, {0.5f, 1}};
            mesh->SetUv(0, uvs, 3);
        }
        const UInt32 indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        m_Made.push_back(mesh);
        auto& filter = *static_cast<MeshFilter*>(AddComponent(prefab.GetGameObject(), ClassID(MeshFilter)));
        filter.SetSharedMesh(mesh);
        auto& renderer = *static_cast<Renderer*>(AddComponent(prefab.GetGameObject(), ClassID(MeshRenderer)));
        renderer.SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i], int(i));
        return prefab.GetGameObject();
    }

    RecordingGfxDevice m_Device{kGfxRendererNull};
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    Shader* m_Shader = nullptr;
    TerrainData* m_Data = nullptr;
    std::vector<Object*> m_Made;
};
