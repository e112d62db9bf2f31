#pragma once
// The engine as shader tests need it: started once, a script mapper in the manager context while the
// environment lives, and at its end the default and error shaders given back (their device objects
// belong to the test's device, which the test sets before and clears after).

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
        if (Shader* defaultShader = GetDefaultShader())
            DestroyObjectHighLevel(defaultShader);
        CleanupShaders();
    }
    ShaderTestEnvironment(const ShaderTestEnvironment&) = delete;
    ShaderTestEnvironment& operator=(const ShaderTestEnvironment&) = delete;

    ScriptMapper& GetMapper() { return *m_Mapper; }

private:
    ScriptMapper* m_Mapper;
};
