#pragma once
// Test classes and helpers for the serialized-file, memory-transfer and blob-writer tests: small objects
// registered in the class registry, files laid out by hand for the versions and corruptions the writer
// does not produce, and files held in memory the way the persistent manager hands them over.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/TestMemoryBlocks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <vector>

// Class IDs of the test classes. 1011 is also the number old files store as 1012.
enum
{
    CLASS_SerializeTestObject = 1011,
    CLASS_SerializeTestEmpty = 1013,
    CLASS_SerializeTestLinked = 1014,
    CLASS_SerializeTestPerObjectTree = 1015,
    CLASS_SerializeTestPlaceholder = 1016, // a named object whose class is a placeholder
    kSerializeTestMaximumClassID = 1100
};

// Basic fields of every width, a string, an array and the alignment runs between them.
class SerializeTestObject : public Object
{
    REGISTER_DERIVED_CLASS(SerializeTestObject, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    SerializeTestObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override { m_LastAwakeMode = mode; }

    // Distinct values derived from seed.
    void Fill(int seed);
    bool SameState(const SerializeTestObject& other) const;

    SInt32 m_Int = 0;
    float m_Float = 0.0f;
    UInt8 m_Byte = 0;
    bool m_Flag = false;
    SInt16 m_Short = 0;
    UInt64 m_Wide = 0;
    double m_Double = 0.0;
    std::string m_Text;
    std::vector<SInt32> m_Values;
    int m_LastAwakeMode = -1; // not serialized
};

// Serializes nothing.
class SerializeTestEmpty : public Object
{
    REGISTER_DERIVED_CLASS(SerializeTestEmpty, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    SerializeTestEmpty(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};

// Holds a strong and a plain reference, for the dependency walk.
class SerializeTestLinked : public Object
{
    REGISTER_DERIVED_CLASS(SerializeTestLinked, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    SerializeTestLinked(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    PPtr<Object> m_Strong; // carries kMetaStrongReference
    PPtr<Object> m_Weak;
};

// A class whose layout depends on the object (as script behaviours): its tree is generated per object.
class SerializeTestPerObjectTree : public Object
{
    REGISTER_DERIVED_CLASS(SerializeTestPerObjectTree, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    SerializeTestPerObjectTree(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    bool GetNeedsPerObjectTypeTree() const override { return true; }

    bool m_HasExtra = false; // decides the layout
    SInt32 m_Value = 0;
    SInt32 m_Extra = 0;
};

// The object model started once per process, with the test classes of the test program registered
// (RECORD_TEST_CLASSES; IDs below kSerializeTestMaximumClassID).
void InitializeSerializeTestClasses();

// Objects produced for one test and deleted at its end.
class ScopedTestObjects
{
public:
    ScopedTestObjects() = default;
    ScopedTestObjects(const ScopedTestObjects&) = delete;
    ScopedTestObjects& operator=(const ScopedTestObjects&) = delete;
    ~ScopedTestObjects();

    template <class T> T& Make()
    {
        T* object = Object::Produce<T>();
        m_Objects.push_back(object);
        return *object;
    }
    // Takes an object produced elsewhere (by a file read).
    Object* Adopt(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }

private:
    std::vector<Object*> m_Objects;
};

// A file held in memory blocks of the size SerializedFile::InitializeMemory expects.
class MemoryFile
{
public:
    explicit MemoryFile(const dynamic_array<UInt8>& bytes) : m_Blocks(bytes) {}

    bool Open(SerializedFile& file, int options = 0, UInt32 readOffset = 0);

private:
    TestMemoryBlocks m_Blocks;
};

// Lays a file out by hand for any version 2 to 9: header, the metadata written by the metadata writer
// and the object data (object byte starts in `metadata` are taken relative to `data`'s start, which
// sits at 24 before version 9 and at the data offset from version 9).
dynamic_array<UInt8> BuildFileByHand(int version, bool bigEndian, const SerializedFileMetadata& metadata,
                                     const dynamic_array<UInt8>& data);
// Where BuildFileByHand puts the data for the version.
UInt32 HandBuiltDataStart(int version, size_t metadataSize);

// Collects the messages of the log channel while it lives.
class ScopedLogCatcher
{
public:
    ScopedLogCatcher();
    ~ScopedLogCatcher();
    bool Contains(const std::string& text) const;
    size_t Count() const { return Messages().size(); }
    const std::vector<std::string>& All() const { return Messages(); }

private:
    static std::vector<std::string>& Messages();
    static void Catch(const char* message, const char*, LogType);
};
