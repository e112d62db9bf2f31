// Safe reading: data written in one shape with StreamedBinaryWrite and its generated type tree, read
// into a differently shaped current structure.

#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
// Gives the tests below the standard conversion table before their bodies run, so a field whose
// stored and current type names differ can find its converter.
class SafeBinaryReadTest : public testing::Test
{
protected:
    void SetUp() override { RegisterStandardConversions(); }
};

// ---- numeric conversions --------------------------------------------------------------------------
// One field "value" of type T stored under the type name `typeName`.
template <class T> struct OneValue
{
    // Value-initialised, so a field that a read leaves alone stays zero unless the test gives it
    // another start value.
    T value{};
    // Not stored as a field. It is the type name put in the tree on writing and asked for on
    // reading, so one C++ type can appear under several names, such as SInt32 as "int".
    const char* typeName = SerializeTraits<T>::GetTypeString();
    static const char* GetTypeString() { return "OneValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(value, "value", typeName);
    }
};

// One row of the type table. The function pointers hide the C++ type, so a loop can pair a stored
// and a current type at run time, with values passed as UInt64 bit patterns.
struct NumericType
{
    const char* name;
    int bits;      // 1 for bool
    bool isSigned; // sign-extends when widened
    bool isFloat;
    StoredData (*write)(const char* name, UInt64 bits);
    // Reads stored data into a field of this type that holds `initial` first; the field's bits.
    UInt64 (*read)(const StoredData& stored, const char* name, UInt64 initial);
};

// Copies the bytes instead of converting, so float patterns survive. It takes the first sizeof(T)
// bytes of the integer, which are the low ones on a little-endian host: 0xFFFE becomes -2 as
// SInt16. For bool the bits must be 0 or 1.
template <class T> T FromBits(UInt64 bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}
// The inverse of FromBits. The bytes above sizeof(T) stay zero, so a negative value is not
// sign-extended: SInt16 -2 gives 0xFFFE.
template <class T> UInt64 ToBits(T value)
{
    UInt64 bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}
template <class T> StoredData WriteNumber(const char* name, UInt64 bits)
{
    OneValue<T> one;
    one.value = FromBits<T>(bits);
    one.typeName = name;
    return WriteStoredData(one);
}
// A field the reader does not touch comes back as `initial`, which lets the caller tell a missing
// conversion from a completed one.
template <class T> UInt64 ReadNumber(const StoredData& stored, const char* name, UInt64 initial)
{
    OneValue<T> one;
    one.value = FromBits<T>(initial);
    one.typeName = name;
    SafeReadStoredData(stored.tree, stored.bytes, one);
    return ToBits(one.value);
}

#define NUMERIC_TYPE(NAME, T, BITS, SIGNED, FLOAT)                                                           \
    {                                                                                                        \
        NAME, BITS, SIGNED, FLOAT, WriteNumber<T>, ReadNumber<T>                                             \
    }
// Conversions go by type name, so "int" and "SInt32" have separate rows although both use the same
// C++ type. A name used in NamedIntegerConversions must have a row here.
const NumericType kNumericTypes[] = {
    NUMERIC_TYPE("UInt64", UInt64, 64, false, false),
    NUMERIC_TYPE("SInt32", SInt32, 32, true, false),
    NUMERIC_TYPE("UInt32", UInt32, 32, false, false),
    NUMERIC_TYPE("int", SInt32, 32, true, false),
    NUMERIC_TYPE("unsigned int", UInt32, 32, false, false),
    NUMERIC_TYPE("UInt16", UInt16, 16, false, false),
    NUMERIC_TYPE("SInt16", SInt16, 16, true, false),
    NUMERIC_TYPE("UInt8", UInt8, 8, false, false),
    NUMERIC_TYPE("SInt8", SInt8, 8, true, false),
    NUMERIC_TYPE("char", char, 8, true, false),
    NUMERIC_TYPE("bool", bool, 1, false, false),
    NUMERIC_TYPE("float", float, 32, true, true),
    NUMERIC_TYPE("double", double, 64, true, true),
};
#undef NUMERIC_TYPE

// A bool counts as one bit in the table but fills a byte, hence the 8. Width 64 is handled apart
// because shifting a 64-bit value by 64 is undefined.
UInt64 WidthMask(int bits)
{
    return bits >= 64 ? ~UInt64(0) : (UInt64(1) << (bits == 1 ? 8 : bits)) - 1;
}

// The integer rule written out on bit patterns: extend the stored bits by the stored type's sign, then
// keep the current type's low bits; bool takes 1 for any non-zero value.
UInt64 ExpectedIntegerConversion(const NumericType& stored, const NumericType& current, UInt64 storedBits)
{
    // Example: SInt16 0xFFFE has bit 15 set, so it is extended to 0xFFFFFFFFFFFFFFFE, and a
    // current SInt32 keeps 0xFFFFFFFE. From UInt16 the same bits stay 0xFFFE.
    UInt64 value = storedBits & WidthMask(stored.bits);
    if (stored.bits == 1)
        value = value != 0;
    else if (stored.isSigned && stored.bits < 64 && (value >> (stored.bits - 1)) & 1)
        value |= ~WidthMask(stored.bits);
    // Tested on the whole value before any narrowing: 0x100 is true, although its low byte is
    // zero.
    if (current.bits == 1)
        return value != 0;
    return value & WidthMask(current.bits);
}

TEST_F(SafeBinaryReadTest, IntegerTypesConvertBetweenEveryStoredAndCurrentPair)
{
    // A negative value and a large positive one, so both sign extension and truncation show.
    const UInt64 patterns[] = {0xFFFFFFFFFFFFFFFEull, 0x000000012345812Cull, 0};
    for (const NumericType& stored : kNumericTypes)
    {
        for (const NumericType& current : kNumericTypes)
        {
            // The expected value is worked out on integer bit patterns, which says nothing about
            // floating-point types.
            if (stored.isFloat || current.isFloat)
                continue;
            for (UInt64 pattern : patterns)
            {
                // Cuts the pattern to what the stored type can hold. The second pattern has bit 32
                // set and ends in 0x812C, so it loses bits in a 32-bit type and turns negative as
                // SInt16.
                const UInt64 storedBits =
                    stored.bits == 1 ? UInt64(pattern != 0) : pattern & WidthMask(stored.bits);
                const StoredData data = stored.write(stored.name, storedBits);
                // A bool field can only start from a valid bool.
                const UInt64 initial = current.bits == 1 ? 0 : 0x55;
                // None of the expected results is 0x55, so an integer field that was never written
                // fails the comparison below.
                const UInt64 read = current.read(data, current.name, initial) & WidthMask(current.bits);
                EXPECT_EQ(ExpectedIntegerConversion(stored, current, storedBits), read)
                    << stored.name << " -> " << current.name << " of " << std::hex << storedBits;
            }
        }
    }
}

// Checks literal results, independent of the arithmetic in ExpectedIntegerConversion.
TEST_F(SafeBinaryReadTest, NamedIntegerConversions)
{
    struct Case
    {
        const char* storedType;
        UInt64 storedBits;
        const char* currentType;
        // Given as a bit pattern in the current type's width, so -2 as SInt32 is 0xFFFFFFFE.
        // Likewise 300 is 0x12C, whose low byte 0x2C is 44.
        UInt64 expected;
    } cases[] = {
        {"SInt16", 0xFFFE, "SInt32", 0xFFFFFFFE},        // -2 stays -2
        {"UInt16", 0xFFFE, "SInt32", 65534},             // 65534 stays 65534
        {"SInt32", 300, "UInt8", 44},                    // the low byte
        {"UInt32", 0x80000000, "bool", 1},               // any non-zero value is true
        {"char", 0x80, "UInt64", 0xFFFFFFFFFFFFFF80ull}, // char is signed
        {"UInt64", 0xFFFFFFFF00000005ull, "UInt32", 5},  // narrowing keeps the low bits
        {"bool", 1, "SInt16", 1},
    };
    for (const Case& c : cases)
    {
        const NumericType* stored = nullptr;
        const NumericType* current = nullptr;
        for (const NumericType& type : kNumericTypes)
        {
            if (std::strcmp(type.name, c.storedType) == 0)
                stored = &type;
            if (std::strcmp(type.name, c.currentType) == 0)
                current = &type;
        }
        // Both pointers are used without a check, so the two names of each case must match rows of
        // kNumericTypes exactly.
        const StoredData data = stored->write(stored->name, c.storedBits);
        EXPECT_EQ(c.expected, current->read(data, current->name, 0) & WidthMask(current->bits))
            << c.storedType << " -> " << c.currentType;
    }
}

// The values are exactly representable as both float and double, so the results can be compared
// without a tolerance.
TEST_F(SafeBinaryReadTest, FloatingPointConversionsAndUnregisteredPairs)
{
    OneValue<double> storedDouble;
    storedDouble.value = 1.5;
    OneValue<float> asFloat;
    const StoredData doubles = WriteStoredData(storedDouble);
    SafeReadStoredData(doubles.tree, doubles.bytes, asFloat);
    EXPECT_EQ(1.5f, asFloat.value);

    OneValue<float> storedFloat;
    storedFloat.value = -0.25f;
    OneValue<double> asDouble;
    const StoredData floats = WriteStoredData(storedFloat);
    SafeReadStoredData(floats.tree, floats.bytes, asDouble);
    EXPECT_EQ(-0.25, asDouble.value);

    OneValue<SInt32> storedInt;
    storedInt.value = -7;
    storedInt.typeName = "int";
    // Clears the 1.5 left by the first read, so the result can only come from this one.
    asFloat.value = 0;
    const StoredData ints = WriteStoredData(storedInt);
    SafeReadStoredData(ints.tree, ints.bytes, asFloat);
    EXPECT_EQ(-7.0f, asFloat.value);

    // No conversion from float to an integer, nor from "SInt32" to float: the field keeps its value.
    OneValue<SInt32> unchanged;
    unchanged.value = 99;
    SafeReadStoredData(floats.tree, floats.bytes, unchanged);
    EXPECT_EQ(99, unchanged.value);
    // Same value and C++ type as before; only the stored name changes, and that alone decides
    // whether a converter is found.
    storedInt.typeName = "SInt32";
    const StoredData sints = WriteStoredData(storedInt);
    asFloat.value = 3.0f;
    SafeReadStoredData(sints.tree, sints.bytes, asFloat);
    EXPECT_EQ(3.0f, asFloat.value);
}

// ---- structures -----------------------------------------------------------------------------------
TEST_F(SafeBinaryReadTest, ReadsReorderedRemovedAddedRenamedAndWidenedFields)
{
    // Must come before the read: the tree holds m_OldSpeed, and without the rename m_Speed would
    // keep its default of -1.
    RegisterShapeRenames();
    ShapeV1 v1 = MakeShapeV1();
    const StoredData stored = WriteStoredData(v1);

    ShapeV2 v2;
    // ShapeV2 asks for its fields in the opposite order to the stored one, so the reader has to
    // find each by name in the tree and not by its place in the stream.
    SafeReadStoredData(stored.tree, stored.bytes, v2);
    EXPECT_EQ(v1.m_Lookup, v2.m_Lookup);
    ASSERT_EQ(2u, v2.m_Inners.size());
    EXPECT_EQ(-3, v2.m_Inners[1].x);
    EXPECT_EQ(4, v2.m_Inners[1].y);
    EXPECT_EQ((std::vector<SInt32>{-1, 2, -32768}), v2.m_Small);
    EXPECT_EQ(-5, v2.m_Inner.x);
    EXPECT_EQ(7, v2.m_Inner.y);
    EXPECT_TRUE(v2.m_Flag);
    EXPECT_EQ(v1.m_Names, v2.m_Names);
    EXPECT_EQ(2.5f, v2.m_Speed);
    // The stored SInt32 -3 is sign-extended to 64 bits before it lands in the unsigned field.
    EXPECT_EQ(0xFFFFFFFFFFFFFFFDull, v2.m_Count);
    // No stored field has this name, so the member's initial value stays.
    EXPECT_EQ(1234, v2.m_Added);
}

TEST_F(SafeBinaryReadTest, EqualShapeReadsEveryFieldAndEmptyArraysReadOnlyTheirCount)
{
    ShapeV1 v1 = MakeShapeV1();
    v1.m_Names.clear();
    v1.m_Small.clear();
    const StoredData stored = WriteStoredData(v1);

    ShapeV1 read;
    // Old contents show that a stored count of zero empties the container instead of leaving it as
    // it was.
    read.m_Names = {"stale"};
    read.m_Small = {9};
    SafeReadStoredData(stored.tree, stored.bytes, read);
    EXPECT_TRUE(read.m_Names.empty());
    EXPECT_TRUE(read.m_Small.empty());
    EXPECT_EQ(v1.m_Removed, read.m_Removed);
    // m_Lookup is stored after both empty arrays, so it only matches if the reader steps over them
    // by the right amount.
    EXPECT_EQ(v1.m_Lookup, read.m_Lookup);
    EXPECT_EQ(v1.m_Inners[0].x, read.m_Inners[0].x);
}

// A stored Vector3f read by a class that now holds a Vector2f (a registered type rename), and a stored
// reference of a concrete class read by a script-typed reference.
struct Vector3Value
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
};
// Has no z. The stored z must still be stepped over, or the field after the vector would be read
// from the wrong place.
struct Vector2Value
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
    }
};
// Two plain integers laid out like a reference. Renamed passes its own type name for this field,
// so "PPtr<Object>" is not the name the tests compare.
struct Reference
{
    SInt32 m_FileID = 0;
    SInt32 m_PathID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FileID);
        TRANSFER(m_PathID);
    }
};
// Both instantiations share the class name and the field names, so stored and current data differ
// only in the type of m_Position and in targetType.
template <class Position> struct Renamed
{
    Position m_Position;
    Reference m_Target;
    const char* targetType = "PPtr<Transform>";
    static const char* GetTypeString() { return "Renamed"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Position);
        transfer.TransferWithTypeString(m_Target, "m_Target", targetType);
    }
};

TEST_F(SafeBinaryReadTest, RenamedTypesAndScriptReferencesAreAccepted)
{
    Renamed<Vector3Value> stored;
    stored.m_Position = {1, 2, 3};
    stored.m_Target = {4, 5};
    const StoredData data = WriteStoredData(stored);

    Renamed<Vector2Value> current;
    current.targetType = "PPtr<$MyScript>";
    // m_Target lies behind the unread z, so the 4 and 5 checked below also prove that the skip is
    // right.
    SafeReadStoredData(data.tree, data.bytes, current);
    EXPECT_EQ(1, current.m_Position.x);
    EXPECT_EQ(2, current.m_Position.y);
    EXPECT_EQ(4, current.m_Target.m_FileID);
    EXPECT_EQ(5, current.m_Target.m_PathID);

    // A type that is neither renamed nor convertible is left alone.
    Renamed<Vector2Value> other;
    other.targetType = "PPtr<Material>";
    other.m_Target = {8, 9};
    // "PPtr<Transform>" is stored but "PPtr<Material>" is asked for, so the field keeps the 8 it
    // was given.
    SafeReadStoredData(data.tree, data.bytes, other);
    EXPECT_EQ(8, other.m_Target.m_FileID);
}

// Type renames go one way, from the stored name to the current one; a stored name may have several.
TEST_F(SafeBinaryReadTest, TypeRenamesAcceptOnlyTheRegisteredDirection)
{
    struct Case
    {
        const char* storedType;
        const char* currentType;
        bool accepted;
    } cases[] = {
        {"PPtr<TransformComponent>", "PPtr<Transform>", true},
        {"PPtr<FileTexture>", "PPtr<Texture2D>", true},
        {"PPtr<FileTexture>", "PPtr<Texture>", true},
        {"PPtr<Transform>", "PPtr<TransformComponent>", false},
        {"PPtr<GOComponent>", "PPtr<Transform>", false},
        {"PPtr<Material>", "PPtr<$AnyScript>", true},
        {"Vector3f", "PPtr<$AnyScript>", false},
    };
    for (const Case& c : cases)
    {
        Renamed<Vector3Value> stored;
        stored.targetType = c.storedType;
        stored.m_Target = {6, 7};
        const StoredData data = WriteStoredData(stored);
        Renamed<Vector3Value> current;
        current.targetType = c.currentType;
        SafeReadStoredData(data.tree, data.bytes, current);
        // m_FileID starts at 0 in a fresh object, so 6 means the stored reference was taken and 0
        // that it was refused.
        EXPECT_EQ(c.accepted ? 6 : 0, current.m_Target.m_FileID) << c.storedType << " as " << c.currentType;
    }
}

// Versions and byte order.
struct Versioned
{
    SInt32 m_Value = 0;
    // Neither this nor sawOld is stored as a field. The version reaches the tree through
    // SetVersion, so a test can write as version 1 and read as version 2.
    int version = 2;
    bool sawOld = false;
    static const char* GetTypeString() { return "Versioned"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // Also assigned while writing and generating the tree; only the value left by a read is
        // checked.
        sawOld = transfer.IsOldVersion(1);
        TRANSFER(m_Value);
    }
};

TEST_F(SafeBinaryReadTest, VersionQueriesCompareWithTheStoredVersion)
{
    Versioned old;
    old.version = 1;
    old.m_Value = 11;
    const StoredData data = WriteStoredData(old);
    ASSERT_EQ(1, data.tree.m_Version);

    Versioned current;
    SafeReadStoredData(data.tree, data.bytes, current);
    EXPECT_TRUE(current.sawOld);
    EXPECT_EQ(11, current.m_Value);
}

TEST_F(SafeBinaryReadTest, BigEndianDataIsSwappedIncludingCountsAndConversions)
{
    ShapeV1 v1 = MakeShapeV1();
    // The swapping writer and kTransferSwapEndian below must go together. Read unswapped, the
    // count 4 of m_Names would be 0x04000000.
    const StoredData stored = StoredDataWriter<true>::Write(v1);
    RegisterShapeRenames();
    ShapeV2 v2;
    SafeReadStoredData(stored.tree, stored.bytes, v2, kTransferSwapEndian);
    EXPECT_EQ(v1.m_Names, v2.m_Names);
    EXPECT_EQ((std::vector<SInt32>{-1, 2, -32768}), v2.m_Small);
    EXPECT_EQ(2.5f, v2.m_Speed);
    // The four stored bytes have to be swapped before widening; sign-extending them first would
    // give another number.
    EXPECT_EQ(0xFFFFFFFFFFFFFFFDull, v2.m_Count);
}

struct Typeless
{
    std::vector<UInt8> m_Bytes;
    SInt32 m_After = 0;
    static const char* GetTypeString() { return "Typeless"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // One function serves both directions: on writing this is the real size, on reading it is
        // replaced by the stored count.
        UInt32 size = UInt32(m_Bytes.size());
        transfer.TransferTypeless(&size, "m_Bytes");
        // Must stand between the two calls, since the data call needs a buffer of the size just
        // read. On writing the size is unchanged.
        m_Bytes.resize(size);
        transfer.TransferTypelessData(size, m_Bytes.data());
        TRANSFER(m_After);
    }
};

TEST_F(SafeBinaryReadTest, TypelessDataIsReadAfterItsCount)
{
    Typeless stored;
    stored.m_Bytes = {1, 2, 3, 4, 5};
    stored.m_After = 77;
    const StoredData data = WriteStoredData(stored);
    Typeless read;
    SafeReadStoredData(data.tree, data.bytes, read);
    EXPECT_EQ(stored.m_Bytes, read.m_Bytes);
    EXPECT_EQ(77, read.m_After);
}

// ---- corrupted data -------------------------------------------------------------------------------
void WriteWord(dynamic_array<UInt8>& bytes, size_t offset, SInt32 value)
{
    // Writes in host byte order, which matches the unswapped data of WriteStoredData. The four
    // bytes at `offset` must lie inside the array.
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Offsets in ShapeV1's stream: m_Count 0, m_Removed's length 4, its bytes 8, m_OldSpeed 12,
// m_Names' count 16, the first name's length 20.
TEST_F(SafeBinaryReadTest, CorruptCountsAreReportedWithoutAllocatingOrWalkingPastTheData)
{
    struct Case
    {
        const char* what;
        size_t offset;
        SInt32 count;
    } cases[] = {
        {"a removed string's length", 4, 0x7FFFFFFF},
        {"a removed string's negative length", 4, -1},
        {"an array count", 16, 0x40000000},
        {"an array's negative count", 16, -7},
        {"an element string's length", 20, 0x10000000},
    };
    RegisterShapeRenames();
    ShapeV1 v1 = MakeShapeV1();
    const StoredData stored = WriteStoredData(v1);
    for (const Case& c : cases)
    {
        // Each case damages its own copy, so no corruption carries over to the next.
        StoredData corrupt = stored;
        WriteWord(corrupt.bytes, c.offset, c.count);
        LogListenerCapture log;
        ShapeV2 v2;
        v2.m_Names = {"kept"};
        SafeReadStoredData(corrupt.tree, corrupt.bytes, v2);
        EXPECT_TRUE(log.Contains("is corrupted")) << c.what;
        // The data really holds four names, so a larger vector would mean a corrupt count had been
        // used as a size.
        EXPECT_LE(v2.m_Names.size(), v1.m_Names.size()) << c.what;
        EXPECT_EQ(1234, v2.m_Added) << c.what;
    }
}

// The sizes cut real data (the last one the final string's last byte; padding alone is never read).
TEST_F(SafeBinaryReadTest, TruncatedDataIsReportedAndReadsAsZeros)
{
    RegisterShapeRenames();
    ShapeV1 v1 = MakeShapeV1();
    const StoredData stored = WriteStoredData(v1);
    // Size 6 ends inside m_Removed's length (bytes 4 to 7) and 22 inside the first name's length
    // (bytes 20 to 23).
    for (size_t size : {size_t(0), size_t(6), size_t(22), stored.bytes.size() / 2, stored.bytes.size() - 4})
    {
        LogListenerCapture log;
        ShapeV2 v2;
        SafeReadStoredData(stored.tree, stored.bytes, v2, 0, int(size));
        EXPECT_TRUE(log.Contains("is corrupted")) << size;
        if (size == 0)
        {
            // m_Speed starts at -1, so zero shows that the missing bytes were read as zeros and
            // the field was not skipped.
            EXPECT_EQ(0.0f, v2.m_Speed);
            EXPECT_TRUE(v2.m_Names.empty());
        }
    }
}
} // namespace
