#pragma once
// Fixture files for the loading tests and benchmarks: the engine started the way the player starts it
// (without a graphics device), serialized files written from objects built in memory, and the
// "mainData" of the global managers.
//
// Fixture files are written before the persistent manager exists: FixtureFile installs its own
// reference conversion while it writes (references to objects added to it become file-local
// identifiers), and the persistent manager installs the real one when it is created.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GlobalManagers.h"
#include "Runtime/Registration/EngineInitialization.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Transform/Transform.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The class list lives in the library above the loading code; naming it here keeps it in the link.
[[maybe_unused]] static void (*const kLinkClassList)() = &RegisterAllClasses;

// InitializeEngineNoGraphics and the class and message post-initialisation of the graphics step (the
// tests run without a graphics device). Once per process. Every suite of these tests that needs the
// object model starts it here: the engine's start registers the class list itself, so a second start
// through the object-model test support would record every class twice.
inline void InitializeEngineForTests()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    InitializeEngineNoGraphics();
    Object::CallPostInitializeClass();
    GameObject::InitializeMessageHandlers();
}

// A serialized file made of objects built in memory.
class FixtureFile
{
public:
    // Referencing an object of another file: `fileIndex` is 1 + the external reference's position.
    int AddExternal(const std::string& path)
    {
        FileIdentifier identifier;
        identifier.pathName = path;
        m_Externals.push_back(identifier);
        return int(m_Externals.size());
    }
    void Add(SInt32 pathID, Object& object)
    {
        m_Objects.emplace_back(pathID, &object);
        m_Local[object.GetInstanceID()] = {0, pathID};
    }
    void MapExternal(Object& object, int fileIndex, SInt32 pathID)
    {
        m_Local[object.GetInstanceID()] = {fileIndex, pathID};
    }
    // The references of the added objects become file-local; unknown ones become null.
    bool Write(const std::string& path)
    {
        s_Current = this;
        LocalSerializedObjectIdentifierRemapper remapper;
        remapper.toLocalIdentifier = &ToLocal;
        SetLocalSerializedObjectIdentifierRemapper(remapper);
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        for (const FileIdentifier& external : m_Externals)
            writer.AddExternalRef(external);
        bool written = true;
        for (auto& [pathID, object] : m_Objects)
            written = writer.AddObject(pathID, *object, kTransferRemapIDs) && written;
        written = writer.WriteToFile(path) && written;
        SetLocalSerializedObjectIdentifierRemapper(LocalSerializedObjectIdentifierRemapper());
        s_Current = nullptr;
        return written;
    }

private:
    static void ToLocal(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
    {
        auto found = s_Current->m_Local.find(instanceID);
        identifier = LocalSerializedObjectIdentifier();
        if (found != s_Current->m_Local.end())
        {
            identifier.localSerializedFileIndex = found->second.first;
            identifier.localIdentifierInFile = found->second.second;
        }
    }

    static inline FixtureFile* s_Current = nullptr;
    std::vector<std::pair<SInt32, Object*>> m_Objects;
    std::map<SInt32, std::pair<int, SInt32>> m_Local; // instance ID -> (file index, path ID)
    std::vector<FileIdentifier> m_Externals;
};

// Objects built in memory for fixtures, deleted by Clear (before the test's persistent manager exists).
class FixtureObjects
{
public:
    ~FixtureObjects() { Clear(); }

    // A root game object with a Transform, or a child of father.
    GameObject& MakeGameObject(const char* name, Transform* father = nullptr,
                               std::vector<const char*> components = {"Transform"})
    {
        GameObject& gameObject = CreateGameObject(name, components);
        if (father != nullptr)
            gameObject.QueryComponent<Transform>()->SetParent(father, 0);
        m_GameObjects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    Object& Make(int classID, const char* name = nullptr)
    {
        Object* object = Object::Produce(classID);
        object->Reset();
        if (name != nullptr)
            object->SetName(name);
        m_Others.push_back(object->GetInstanceID());
        return *object;
    }
    template <typename T> T& Make(const char* name = nullptr)
    {
        return static_cast<T&>(Make(T::GetClassIDStatic(), name));
    }

    void Clear()
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, true);
        for (SInt32 instanceID : m_Others)
            if (Object* object = Object::IDToPointer(instanceID))
                DeleteObjectInternal(object);
        m_GameObjects.clear();
        m_Others.clear();
    }

private:
    std::vector<SInt32> m_GameObjects;
    std::vector<SInt32> m_Others;
};

// Writes a "mainData" of the seventeen global managers (local identifier = slot + 1), each produced
// from its slot's class unless `classOfSlot` names another class (-1: no object at that identifier),
// followed by the extra objects (local identifiers from 18 on). Returns whether it was written.
inline bool WriteMainData(const std::string& path, const std::map<int, int>& classOfSlot = {},
                          const std::vector<Object*>& extraObjects = {})
{
    FixtureObjects objects;
    FixtureFile file;
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        int classID = context.m_ManagerClassIDs[slot];
        auto replaced = classOfSlot.find(slot);
        if (replaced != classOfSlot.end())
            classID = replaced->second;
        if (classID == -1)
            continue;
        file.Add(slot + 1, objects.Make(classID));
    }
    SInt32 pathID = ManagerContext::kGlobalManagerCount + 1;
    for (Object* object : extraObjects)
        file.Add(pathID++, *object);
    return file.Write(path);
}

// The slots' managers and the settings of a level: the global managers loaded from the given mainData
// the way the player's start-up loads them.
inline std::string LoadGlobalManagersForTests(const std::string& mainData)
{
    std::string error = PreloadGlobalManagers(mainData.c_str());
    if (!error.empty())
        return error;
    return PlayerLoadGlobalManagers(mainData.c_str());
}

// A level of `count` renderable game objects (a Transform, a MeshFilter and a MeshRenderer each, without
// mesh or material): four objects each.
inline bool WriteRendererLevel(const std::string& path, int count)
{
    FixtureObjects objects;
    FixtureFile level;
    SInt32 pathID = 1;
    for (int i = 0; i < count; ++i)
    {
        GameObject& gameObject =
            objects.MakeGameObject("Sphere", nullptr, {"Transform", "MeshFilter", "MeshRenderer"});
        level.Add(pathID++, gameObject);
        for (int j = 0; j < gameObject.GetComponentCount(); ++j)
            level.Add(pathID++, gameObject.GetComponentAtIndex(j));
    }
    return level.Write(path);
}
