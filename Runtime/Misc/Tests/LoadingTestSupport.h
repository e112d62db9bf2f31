#pragma once
// Test support of the loading tests: the fixtures of LoadingFixtures.h, a persistent manager per test,
// and everything deleted after each test.

#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Per test: the engine started, a scratch folder, fixtures written first, then the persistent manager;
// at the end the preload manager stopped and every object deleted before the persistent manager goes.
class LoadingTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeEngineForTests(); }
    void TearDown() override
    {
        DeletePreloadManager();
        DestroyAllObjects(); // game objects with their hierarchies first, then everything else
        m_Manager.reset();
    }

    // Called once the fixtures are written.
    PersistentManager& StartPersistentManager()
    {
        m_Manager = std::make_unique<TestPersistentManager>();
        return *m_Manager;
    }
    PersistentManager& Manager() { return *m_Manager; }
    std::string Path(const std::string& name) const { return m_Folder.File(name); }

    ScratchFolder m_Folder;
    std::unique_ptr<TestPersistentManager> m_Manager;
};
