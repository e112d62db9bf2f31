#pragma once
// The test class of the persistent-manager tests and the fixture files made of it.
//
// PersistentTestObject serializes an SInt32 and one object reference: 12 bytes, written here by hand
// (files without type trees) so that a fixture can hold any reference, external references and
// objects whose stored size disagrees with what the class reads.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/Tests/TestMemoryBlocks.h"

#include <atomic>
#include <string>
#include <vector>

enum
{
    CLASS_PersistentTestObject = 1031,
    kPersistentTestMaximumClassID = 1100
};

class PersistentTestObject : public Object
{
    REGISTER_DERIVED_CLASS(PersistentTestObject, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    PersistentTestObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void CheckConsistency() override;

    SInt32 m_Value = 0;
    PPtr<Object> m_Ref;

    // Not serialized.
    int m_AwakeMode = -1;
    int m_AwakeCount = 0;
    bool m_ThreadedAwake = false;
    int m_CheckCount = 0;
    int m_AwakeCountAtCheck = -1; // the awakes that had run when the consistency was last checked
    // Called from every AwakeFromLoad when set (a test dereferences further objects from there).
    static void (*s_OnAwake)(PersistentTestObject& object);
    // Called from AwakeFromLoadThreaded when set (a test holds a read unfinished from there).
    static void (*s_OnThreadedAwake)(PersistentTestObject& object);
};

// The object model started once per process, with the test class registered.
void InitializePersistentTestClasses();

// One object of a fixture file.
struct TestObjectRecord
{
    SInt32 pathID;
    SInt32 value;
    SInt32 refFileID = 0;
    SInt32 refPathID = 0;
    SInt32 storedSize = 12; // fewer or more bytes than the class reads give the size-mismatch messages
    SInt32 classID = CLASS_PersistentTestObject;
};

// Writes a version-9 file without type trees holding the records, with the external references given
// by path name. False when the file cannot be written.
bool WriteTestFile(const std::string& path, const std::vector<TestObjectRecord>& records,
                   const std::vector<std::string>& externals = {});
// The same file as bytes.
dynamic_array<UInt8> BuildTestFile(const std::vector<TestObjectRecord>& records,
                                   const std::vector<std::string>& externals = {});

// The object of a file handle, loaded when needed.
inline PersistentTestObject* LoadTestObject(int instanceID)
{
    return PPtr<PersistentTestObject>::FromInstanceID(instanceID).Get();
}
