/*
 * Defines small serializable classes and builds complete serialized files in memory, so tests can
 * control both the objects and the bytes around them. The classes are recorded through a callback,
 * and InitializeSerializeTestClasses has to run before objects of them are produced.
 * BuildFileByHand turns metadata and object bytes into a file image, which MemoryFile then opens
 * from blocks. Log messages gathered along the way go to one static list shared by all catchers.
 */
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PlaceholderObject.h"
#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <cstring>

IMPLEMENT_CLASS(SerializeTestObject)
IMPLEMENT_CLASS(SerializeTestEmpty)
IMPLEMENT_CLASS(SerializeTestLinked)
IMPLEMENT_CLASS(SerializeTestPerObjectTree)

template <class TransferFunction> void SerializeTestObject::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, with the base class's data first. Moving a
    // line changes the format of this class.
    Super::Transfer(transfer);
    TRANSFER(m_Int);
    TRANSFER(m_Float);
    TRANSFER(m_Byte);
    TRANSFER(m_Flag);
    transfer.Align();
    TRANSFER(m_Short);
    transfer.Align();
    TRANSFER(m_Wide);
    TRANSFER(m_Double);
    TRANSFER(m_Text);
    TRANSFER(m_Values);
}
// Transfer is a template defined only in this source file, so its instantiations have to come from
// here.
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestObject)

void SerializeTestObject::Reset()
{
    // Puts back the stored fields only; m_LastAwakeMode keeps its value.
    m_Int = 0;
    m_Float = 0.0f;
    m_Byte = 0;
    m_Flag = false;
    m_Short = 0;
    m_Wide = 0;
    m_Double = 0.0;
    m_Text.clear();
    m_Values.clear();
}

void SerializeTestObject::Fill(int seed)
{
    // The four bytes differ, so a wrong byte order shows up in the value.
    m_Int = 0x01020304 + seed;
    m_Float = 1.5f + float(seed);
    m_Byte = UInt8(0xA0 + seed);
    // Depends on parity alone: seeds 0 and 2 give the same flag, and the other fields tell them
    // apart.
    m_Flag = (seed & 1) != 0;
    m_Short = SInt16(-2 - seed);
    m_Wide = 0x1122334455667788ull + UInt64(seed);
    m_Double = -3.25 * double(seed + 1);
    m_Text = "text " + std::to_string(seed);
    m_Values = {seed, seed * 2, -seed};
}

bool SerializeTestObject::SameState(const SerializeTestObject& other) const
{
    // Floating-point fields are compared exactly, as a stored copy should be bit for bit the same.
    // m_LastAwakeMode is left out because it is not stored.
    return m_Int == other.m_Int && m_Float == other.m_Float && m_Byte == other.m_Byte &&
           m_Flag == other.m_Flag && m_Short == other.m_Short && m_Wide == other.m_Wide &&
           m_Double == other.m_Double && m_Text == other.m_Text && m_Values == other.m_Values;
}

template <class TransferFunction> void SerializeTestEmpty::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestEmpty)

template <class TransferFunction> void SerializeTestLinked::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER_WITH_FLAGS(m_Strong, kMetaStrongReference);
    TRANSFER(m_Weak);
}
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestLinked)

template <class TransferFunction> void SerializeTestPerObjectTree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    // m_HasExtra is not stored itself, so it must be set on the object before reading as well as
    // before writing.
    if (m_HasExtra)
        TRANSFER(m_Extra);
}
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestPerObjectTree)

namespace
{
// Stands in as a registered class whose subsystem is not built: its stored bytes after the name are
// kept as they were read.
DECLARE_PLACEHOLDER_ROW(SerializeTestPlaceholder, NamedObject, kConcreteClass, NamedObject)

void RecordSerializeTestClasses()
{
    RegisterClass_SerializeTestObject();
    RegisterClass_SerializeTestEmpty();
    RegisterClass_SerializeTestLinked();
    RegisterClass_SerializeTestPerObjectTree();
    Placeholder_SerializeTestPlaceholder::RecordClassCallbacks();
    Object::SetMaximumClassID(kSerializeTestMaximumClassID);
}
RECORD_TEST_CLASSES(RecordSerializeTestClasses);
} // namespace

void InitializeSerializeTestClasses()
{
    InitializeClassRegistryForTests();
}

// ---- ScopedTestObjects ---------------------------------------------------------------------------------

ScopedTestObjects::~ScopedTestObjects()
{
    for (Object* object : m_Objects)
        DeleteObjectInternal(object);
}

// ---- MemoryFile ----------------------------------------------------------------------------------------

bool MemoryFile::Open(SerializedFile& file, int options, UInt32 readOffset)
{
    // The last two arguments trade places here: Open takes options first, InitializeMemory the
    // read offset.
    return file.InitializeMemory("memory file", m_Blocks.Blocks(), m_Blocks.Size(), readOffset, options);
}

// ---- files laid out by hand ---------------------------------------------------------------------------

UInt32 HandBuiltDataStart(int version, size_t metadataSize)
{
    // Rounds up to a multiple of 16: a sum of 96 stays 96, while 100 becomes 112.
    if (version >= kHeaderDataOffsetVersion)
        return UInt32((kSerializedFileHeaderSize + metadataSize + 15) / 16 * 16);
    return 24;
}

// The metadata is serialized before the header is filled in, because its size decides the data
// start and the file size.
dynamic_array<UInt8> BuildFileByHand(int version, bool bigEndian, const SerializedFileMetadata& metadata,
                                     const dynamic_array<UInt8>& data)
{
    SerializedFileMetadata adjusted = metadata;
    if (version < kHeaderDataOffsetVersion)
        for (SerializedObjectInfo& info : adjusted.objects)
            info.byteStart =
                SInt32(UInt32(info.byteStart) + HandBuiltDataStart(version, 0)); // wraps as a file would
    dynamic_array<UInt8> metadataBytes;
    MetadataWriter writer(metadataBytes, bigEndian);
    WriteSerializedFileMetadata(writer, version, adjusted);

    SerializedFileHeader header = {};
    header.version = UInt32(version);
    const UInt32 dataStart = HandBuiltDataStart(version, metadataBytes.size());
    dynamic_array<UInt8> file;
    if (version >= kHeaderDataOffsetVersion)
    {
        header.metadataSize = UInt32(metadataBytes.size());
        header.dataOffset = dataStart;
        header.endianness = bigEndian ? 1 : 0;
        header.fileSize = dataStart + UInt32(data.size());
        file.resize(header.fileSize, 0);
        std::memcpy(file.data() + kSerializedFileHeaderSize, metadataBytes.data(), metadataBytes.size());
    }
    else
    {
        // The extra one is the byte-order byte in front of the metadata, which follows the data
        // here. With 40 data bytes and 100 of metadata, that byte sits at 64, the metadata starts
        // at 65 and the file is 165 bytes long.
        header.metadataSize = UInt32(metadataBytes.size()) + 1;
        header.fileSize = dataStart + UInt32(data.size()) + header.metadataSize;
        file.resize(header.fileSize, 0);
        file[dataStart + data.size()] = bigEndian ? 1 : 0;
        std::memcpy(file.data() + dataStart + data.size() + 1, metadataBytes.data(), metadataBytes.size());
    }
    WriteSerializedFileHeader(header, file.data());
    if (!data.empty())
        std::memcpy(file.data() + dataStart, data.data(), data.size());
    return file;
}

// ---- ScopedLogCatcher ----------------------------------------------------------------------------------

ScopedLogCatcher::ScopedLogCatcher()
{
    Messages().clear();
    RegisterLogCallback(&Catch, false);
}

// Removes the callback without restoring an earlier one, so catchers must not overlap; a second
// one would also clear the first one's messages.
ScopedLogCatcher::~ScopedLogCatcher()
{
    RegisterLogCallback(nullptr, false);
}

bool ScopedLogCatcher::Contains(const std::string& text) const
{
    for (const std::string& message : Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// Static because the log callback receives no catcher instance.
std::vector<std::string>& ScopedLogCatcher::Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

void ScopedLogCatcher::Catch(const char* message, const char*, LogType)
{
    Messages().push_back(message);
}
