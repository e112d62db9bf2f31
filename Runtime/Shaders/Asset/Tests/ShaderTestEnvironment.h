#pragma once
// The engine as shader tests need it: started once, a script mapper in the manager context while the
// environment lives, and at its end every shader left (scripts' included) and the error shader given
// back, as the engine's own shutdown does: their device objects belong to the test's device, which the
// test sets before and clears after, and a shader kept past it would draw with another device's states.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"

class ShaderTestEnvironment
{
public:
    ShaderTestEnvironment()
    {
        InitializeEngineForTests();
        m_Mapper = Object::Produce<ScriptMapper>();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    ~ShaderTestEnvironment()
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroyObjectHighLevel(m_Mapper);
        std::vector<Object*> shaders;
        Object::FindObjectsOfType(ClassID(Shader), &shaders);
        for (Object* shader : shaders)
            DestroyObjectHighLevel(shader);
        CleanupShaders();
    }
    ShaderTestEnvironment(const ShaderTestEnvironment&) = delete;
    ShaderTestEnvironment& operator=(const ShaderTestEnvironment&) = delete;

    ScriptMapper& GetMapper() { return *m_Mapper; }

private:
    ScriptMapper* m_Mapper;
};
