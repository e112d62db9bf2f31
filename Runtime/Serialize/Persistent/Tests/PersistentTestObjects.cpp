/*
 * Supplies the object class and the serialized files that the persistent manager tests load. The
 * class counts its checks and awakes and passes itself to optional hooks, so a test can see the
 * order of loading steps. The file builder lays out each record by hand in the field order that
 * Transfer reads, so the two must change together.
 */
#include "Runtime/Serialize/Persistent/Tests/PersistentTestObjects.h"

#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <cstring>

IMPLEMENT_CLASS(PersistentTestObject)

void (*PersistentTestObject::s_OnAwake)(PersistentTestObject& object) = nullptr;
void (*PersistentTestObject::s_OnThreadedAwake)(PersistentTestObject& object) = nullptr;

template <class TransferFunction> void PersistentTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Ref);
}
IMPLEMENT_OBJECT_SERIALIZE(PersistentTestObject)

void PersistentTestObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    m_AwakeMode = mode;
    ++m_AwakeCount;
    // The hook runs after the mode and count are updated, so it sees the current awake included.
    if (s_OnAwake != nullptr)
        s_OnAwake(*this);
}

void PersistentTestObject::CheckConsistency()
{
    Super::CheckConsistency();
    ++m_CheckCount;
    // Shows that the check precedes its awake: 0 after a first load, 1 after a reload, when
    // m_AwakeCount ends at 2.
    m_AwakeCountAtCheck = m_AwakeCount;
}

void PersistentTestObject::AwakeFromLoadThreaded()
{
    m_ThreadedAwake = true;
    if (s_OnThreadedAwake != nullptr)
        s_OnThreadedAwake(*this);
}

namespace
{
void RecordPersistentTestClasses()
{
    RegisterClass_PersistentTestObject();
    Object::SetMaximumClassID(kPersistentTestMaximumClassID);
}
RECORD_TEST_CLASSES(RecordPersistentTestClasses);
} // namespace

void InitializePersistentTestClasses()
{
    InitializeClassRegistryForTests();
}

namespace
{
void AppendInt(dynamic_array<UInt8>& data, SInt32 value)
{
    const size_t at = data.size();
    data.resize_uninitialized(at + 4);
    std::memcpy(data.data() + at, &value, 4);
}
} // namespace

dynamic_array<UInt8> BuildTestFile(const std::vector<TestObjectRecord>& records,
                                   const std::vector<std::string>& externals)
{
    SerializedFileWriter::Settings settings;
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    // Order matters: a record's refFileID of 1 names the first external, 0 this file itself.
    for (const std::string& external : externals)
    {
        FileIdentifier identifier;
        identifier.pathName = external;
        writer.AddExternalRef(identifier);
    }
    for (const TestObjectRecord& record : records)
    {
        dynamic_array<UInt8> data;
        AppendInt(data, record.value);
        AppendInt(data, record.refFileID);
        AppendInt(data, record.refPathID);
        // Pads with zeros in steps of four, then cuts to the exact size: 16 gains one zero
        // integer, while 10 skips the loop and keeps only two bytes of refPathID.
        while (data.size() < size_t(record.storedSize))
            AppendInt(data, 0);
        data.resize_uninitialized(size_t(record.storedSize));
        writer.AddObjectData(record.pathID, record.classID, record.classID, data.data(), UInt32(data.size()),
                             nullptr);
    }
    dynamic_array<UInt8> file;
    writer.Finish(file);
    return file;
}

bool WriteTestFile(const std::string& path, const std::vector<TestObjectRecord>& records,
                   const std::vector<std::string>& externals)
{
    const dynamic_array<UInt8> file = BuildTestFile(records, externals);
    FILE* stream = fopen(path.c_str(), "wb");
    if (stream == nullptr)
        return false;
    const bool written = fwrite(file.data(), 1, file.size(), stream) == file.size();
    // Closing comes first in the condition so that the stream is closed even after a short write;
    // a failed flush also returns false.
    return fclose(stream) == 0 && written;
}
