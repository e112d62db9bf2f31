#pragma once
// BuiltinResourceManager: the objects of the built-in resources file "Library/zelta default resources"
// (shaders, meshes, textures, fonts, the GUI skin, scripts) listed by name and class, so that engine
// code asks for "Internal-Halo.shader" of class Shader and gets the object, loaded on first use through
// the persistent manager. Not an engine class: one plain global instance.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Threads/Mutex.h"

#include <set>
#include <string>
#include <vector>

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name; // static text of the resource table
        int classID;
        int localIdentifier; // in the resources file
        int instanceID;      // from the persistent manager at registration

        // By name (byte-wise, case-sensitive), then class ID.
        bool operator<(const Resource& other) const;
    };

    // Fills the list from the built-in resource table (once, at graphics initialisation). The file
    // itself is opened only when one of its objects is first dereferenced.
    void RegisterBuiltinResources();
    // Appends one entry; the instance ID it was given.
    int RegisterResource(int localIdentifier, const char* name, const char* className);

    // The object of that exact class ID and name, or null. Before registration only the two shaders the
    // start-up screens need are looked up. An entry that cannot be loaded is said so once: callers ask
    // again every frame. When the whole file is missing, that is said instead, once for every entry.
    Object* GetResource(int classID, const std::string& name);
    template <typename T> T* GetResource(const std::string& name)
    {
        return static_cast<T*>(GetResource(T::GetClassIDStatic(), name));
    }

    bool IsRegistered() const { return m_Registered; }
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }

private:
    // True the first time the entry's failure is met.
    bool FirstFailure(const Resource& entry);

    std::vector<Resource> m_Resources; // sorted once registration is complete
    std::set<int> m_FailedInstanceIDs;  // the entries whose failure was said
    Mutex m_FailedLock;
    std::string m_ResourcePath;
    bool m_Registered = false;
};

// The global instance, made by a start-up initialisation callback and freed at exit.
BuiltinResourceManager& GetBuiltinResourceManager();
