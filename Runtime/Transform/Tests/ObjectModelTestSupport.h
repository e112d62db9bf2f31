#pragma once
// Test support shared by the transform and game-code tests: the object model started as at engine
// start (class registry with the test program's classes, message identifiers, class callbacks, message
// handlers), once per process, and a scope that destroys the game objects a test made.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

// Test classes are recorded with RECORD_TEST_CLASSES (TestClassRegistry.h), which every suite of the
// test program shares.
inline void InitializeObjectModelForTests()
{
    InitializeClassRegistryForTests();
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    GameObject::InitializeMessageHandlers();
}

// Game objects with a Transform; every root made through it is destroyed with its hierarchy at the end.
class ScopedGameObjects
{
public:
    ScopedGameObjects() = default;
    ScopedGameObjects(const ScopedGameObjects&) = delete;
    ScopedGameObjects& operator=(const ScopedGameObjects&) = delete;
    ~ScopedGameObjects()
    {
        for (int id : m_Made)
        {
            // Children went with their roots; whatever is left is destroyed on its own.
            Object* object = Object::IDToPointer(id);
            if (object != nullptr)
                DestroyObjectHighLevel(object, true);
        }
    }

    // A new active game object with a Transform under father (keeping the local pose), or a root.
    Transform& Make(const char* name, Transform* father = nullptr)
    {
        GameObject& gameObject = CreateGameObject(name, {"Transform"});
        Transform& transform = gameObject.GetComponent<Transform>();
        if (father != nullptr)
            transform.SetParent(father, 0);
        m_Made.insert(m_Made.begin(), gameObject.GetInstanceID()); // children before fathers
        return transform;
    }

private:
    std::vector<int> m_Made; // instance IDs, most recent first
};
