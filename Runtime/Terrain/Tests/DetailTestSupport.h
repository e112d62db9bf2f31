#pragma once
// Test support of the detail tests: a 33 x 33 terrain of 100 x 10 x 100 over the prototype test support,
// and the textures, materials and prefabs detail prototypes are made of.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Terrain/Tests/PrototypeTestSupport.h"

#include <vector>

class DetailTest : public PrototypeTest
{
protected:
    void SetUp() override
    {
        PrototypeTest::SetUp();
        m_Shader = MakeShader("Shader \"Detail Test\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } "
                              "SubShader { Pass { } } }");
        m_Data = NewTerrainData(33);
        m_Data->GetHeightmap().SetSize(Vector3f(100, 10, 100));
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Data);
        PrototypeTest::TearDown();
    }

    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }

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
        return PrototypeTest::MakePrefab(name, mesh, materials);
    }

    Shader* m_Shader = nullptr;
    TerrainData* m_Data = nullptr;
};
