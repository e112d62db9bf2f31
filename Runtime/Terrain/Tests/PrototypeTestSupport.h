#pragma once
// Test support of the tree and detail prototype tests: a recording device and the shader environment,
// the shaders and prefabs prototypes are made of, and the objects made for a test destroyed after it.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class PrototypeTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        SetGfxDevice(&m_Device);
        m_Environment = std::make_unique<ShaderTestEnvironment>();
    }
    void TearDown() override
    {
        TerrainTest::TearDown();
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        m_Environment.reset();
        SetGfxDevice(nullptr);
    }

    Shader* MakeShader(const std::string& source)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript(source);
        m_Environment->GetMapper().AddShader(shader, EngineString(shader->GetName()));
        m_Made.push_back(shader);
        return shader;
    }
    // A prefab game object with the mesh (destroyed after the test) and a renderer of the given materials.
    GameObject& MakePrefab(const char* name, Mesh* mesh, const std::vector<Material*>& materials)
    {
        Transform& prefab = m_Objects->Make(name);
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
    std::vector<Object*> m_Made;
};
