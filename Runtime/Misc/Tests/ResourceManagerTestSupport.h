#pragma once
// Fixture files of the resource-manager tests: assets produced through the class registry and written
// by the serialized-file writer, plus objects whose bytes a test lays out itself.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <string>
#include <vector>

struct TestAsset
{
    SInt32 pathID;
    int classID;
    const char* name;
};

struct TestRawObject
{
    SInt32 pathID;
    int classID;
    dynamic_array<UInt8> bytes;
};

// A file without type trees holding named assets of the given classes and raw objects.
inline bool WriteAssetFile(const std::string& path, const std::vector<TestAsset>& assets,
                           const std::vector<TestRawObject>& raw = {})
{
    SerializedFileWriter::Settings settings;
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    for (const TestAsset& asset : assets)
    {
        Object* object = Object::Produce(asset.classID);
        if (object == nullptr)
            return false;
        object->SetName(asset.name);
        // A shader's name is the one its text declares.
        if (asset.classID == ClassID(Shader))
            static_cast<Shader*>(object)->AssignScriptText("Shader \"" + std::string(asset.name) +
                                                           "\" { SubShader { Pass { } } }");
        writer.AddObject(asset.pathID, *object);
        DeleteObjectInternal(object);
    }
    for (const TestRawObject& object : raw)
        writer.AddObjectData(object.pathID, object.classID, object.classID, object.bytes.data(),
                             UInt32(object.bytes.size()), nullptr);
    return writer.WriteToFile(path);
}

// Little-endian serialized data written field by field.
class TestBytes
{
public:
    TestBytes& Int(SInt32 value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(UInt8(UInt32(value) >> (8 * i)));
        return *this;
    }
    TestBytes& String(const std::string& text)
    {
        Int(SInt32(text.size()));
        for (char c : text)
            m_Bytes.push_back(UInt8(c));
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // A reference inside the same file.
    TestBytes& Ref(SInt32 pathID) { return Int(0).Int(pathID); }
    const dynamic_array<UInt8>& Bytes() const { return m_Bytes; }

private:
    dynamic_array<UInt8> m_Bytes;
};

// Deletes every object of a file that is still in memory.
inline void DeleteFileObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Object), &objects);
    for (Object* object : objects)
        if (object->GetInstanceID() > 0)
            DeleteObjectInternal(object);
}
