// Binary transfers end to end: StreamedBinaryWrite -> CachedWriter -> memory -> CachedReader ->
// StreamedBinaryRead, in both byte orders; the exact byte layout and alignment; references with and
// without file-local identifiers; corrupted counts; reference remapping.

#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <set>

namespace
{
// Element type for the containers in Everything. The Align after the SInt16 puts the count of
// label on a multiple of four, and the closing Align does the same for whatever follows raw. For
// example {1, "one", {1, 2, 3}} takes 4 bytes for a, 4 + 4 for label and 4 + 4 for raw, 20 in all.
struct Nested
{
    SInt16 a = 0;
    std::string label;
    std::vector<UInt8> raw;
    static const char* GetTypeString() { return "Nested"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        transfer.Align();
        TRANSFER(label);
        TRANSFER(raw);
        transfer.Align();
    }
    bool operator==(const Nested& o) const { return a == o.a && label == o.label && raw == o.raw; }
    bool operator<(const Nested& o) const { return a < o.a; }
};

// Holds scalars, strings, containers, nested structs and references side by side. Writer and
// reader share the one Transfer, so the order of its lines is the stored order. A new field has to
// be added to Transfer, Fill and operator== together, otherwise the round trip passes without
// checking it.
struct Everything
{
    bool b = false;
    char c = 0;
    SInt8 s8 = 0;
    UInt8 u8 = 0;
    SInt16 s16 = 0;
    UInt16 u16 = 0;
    SInt32 s32 = 0;
    UInt32 u32 = 0;
    UInt64 u64 = 0;
    float f = 0;
    double d = 0;
    std::string text;
    // Fill leaves this one alone, so that a string of length 0 is stored between two fields that
    // do have content.
    std::string empty;
    std::vector<SInt32> ints;
    dynamic_array<float> floats;
    std::list<UInt16> shorts;
    std::deque<std::string> words;
    std::vector<Nested> nested;
    std::map<SInt32, Nested> byKey;
    std::set<std::string> names;
    std::pair<SInt32, std::string> pair;
    PPtr<Object> reference;
    std::vector<PPtr<Object>> references;

    static const char* GetTypeString() { return "Everything"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(b);
        TRANSFER(c);
        TRANSFER(s8);
        TRANSFER(u8);
        // The four one-byte fields before this already fill a word, so no padding is added here.
        // s16 and u16 then share the next word, and s32 starts at offset 8.
        transfer.Align();
        TRANSFER(s16);
        TRANSFER(u16);
        TRANSFER(s32);
        TRANSFER(u32);
        TRANSFER(u64);
        TRANSFER(f);
        TRANSFER(d);
        TRANSFER(text);
        TRANSFER(empty);
        TRANSFER(ints);
        TRANSFER(floats);
        TRANSFER(shorts);
        // With the values from Fill, shorts holds three elements of two bytes, 6 bytes after its
        // count. Two bytes of padding bring the count of words back to a multiple of four.
        transfer.Align();
        TRANSFER(words);
        TRANSFER(nested);
        TRANSFER(byKey);
        TRANSFER(names);
        TRANSFER(pair);
        TRANSFER(reference);
        TRANSFER(references);
    }

    // Gives the fields values that reveal a wrong width, sign or byte order: 250, 54321 and
    // 3000000000 do not fit the signed type of the same size, and u64 has eight different bytes.
    // Call it once on a fresh object, because ints and floats are appended to; a second call would
    // leave 600 ints.
    void Fill()
    {
        b = true;
        c = 'z';
        s8 = -5;
        u8 = 250;
        s16 = -12345;
        u16 = 54321;
        s32 = -123456789;
        u32 = 3000000000u;
        u64 = 0x0102030405060708ull;
        f = 1.5f;
        d = -2.25;
        text = std::string(700, 'x') + "tail"; // crosses several 256-byte blocks
        // Runs from -1000 to 1093. At four bytes each the 300 elements take 1200 bytes, so the
        // array too is larger than one block.
        for (int i = 0; i < 300; ++i)
            ints.push_back(i * 7 - 1000);
        for (int i = 0; i < 5; ++i)
            floats.push_back(float(i) * 0.5f);
        shorts = {1, 2, 65535};
        words = {"a", "bc", "", "defgh"};
        nested = {{1, "one", {1, 2, 3}}, {-2, "", {}}};
        byKey[3] = {3, "three", {9}};
        byKey[-1] = {-1, "minus", {}};
        names = {"x", "yy"};
        pair = {42, "answer"};
        reference = PPtr<Object>::FromInstanceID(-24);
        // A null reference sits between two set ones, so that it has to survive as an element of
        // an array.
        references = {PPtr<Object>::FromInstanceID(8), PPtr<Object>(), PPtr<Object>::FromInstanceID(-10002)};
    }

    bool operator==(const Everything& o) const
    {
        // Floating point values are compared exactly, which works because Fill picks only numbers
        // that binary floats hold without rounding. The sizes of floats are compared before
        // std::equal, which takes its length from the first range and would otherwise run past the
        // end of a shorter o.floats.
        return b == o.b && c == o.c && s8 == o.s8 && u8 == o.u8 && s16 == o.s16 && u16 == o.u16 &&
               s32 == o.s32 && u32 == o.u32 && u64 == o.u64 && f == o.f && d == o.d && text == o.text &&
               empty == o.empty && ints == o.ints && floats.size() == o.floats.size() &&
               std::equal(floats.begin(), floats.end(), o.floats.begin()) && shorts == o.shorts &&
               words == o.words && nested == o.nested && byKey == o.byKey && names == o.names &&
               pair == o.pair && reference == o.reference && references == o.references;
    }
};

// Writes a filled object, reads it into a fresh one and then reads the same bytes again into that
// copy after changing it. Comparing the reader's final position with the size of the data shows
// that reading consumed exactly what writing produced, which equal values alone would not prove.
template <bool kSwap> void ExpectRoundTrip()
{
    Everything source;
    source.Fill();
    dynamic_array<UInt8> bytes = WriteValue<kSwap>(source);
    EXPECT_EQ(bytes.size() % 4, 0u) << "the last field is aligned";
    Everything copy;
    ScopedLogCatcher log;
    EXPECT_EQ(ReadValue<kSwap>(bytes, copy), bytes.size());
    EXPECT_TRUE(copy == source);

    // Read again over what it holds (an object reloaded from its file): containers with the stored
    // count keep their storage and take the stored values, the others take the stored count.
    copy.ints[0] += 1;
    copy.ints.back() += 1;
    // Now six elements against the five stored, so this read has to shrink the array.
    copy.floats.push_back(9.0f);
    copy.shorts.front() = 7;
    // The stored raw of this element is empty. The outer vector keeps its count of two, so its
    // elements are reused, and the read has to clear the bytes left inside one of them.
    copy.nested[1].raw = {4, 5};
    EXPECT_EQ(ReadValue<kSwap>(bytes, copy), bytes.size());
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace

TEST(StreamedBinaryTransfer, EveryKindOfFieldRoundTripsInNativeOrder)
{
    ExpectRoundTrip<false>();
}

TEST(StreamedBinaryTransfer, EveryKindOfFieldRoundTripsByteSwapped)
{
    ExpectRoundTrip<true>();
}

namespace
{
// Small enough to spell out byte by byte. The offsets are word 0, byte 4, half 8, the count of
// text 12, its characters 16, the count of halves 20, its elements 24 and wide 28, which makes 36
// bytes.
struct Layout
{
    SInt32 word = 0x01020304;
    UInt8 byte = 5;
    SInt16 half = 0x0607;
    std::string text = "ab";
    std::vector<SInt16> halves = {1, 2};
    UInt64 wide = 0x1122334455667788ull;
    static const char* GetTypeString() { return "Layout"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(word);
        TRANSFER(byte);
        transfer.Align();
        TRANSFER(half);
        transfer.Align();
        TRANSFER(text);
        TRANSFER(halves);
        transfer.Align();
        TRANSFER(wide);
    }
};
} // namespace

TEST(StreamedBinaryTransfer, ByteLayoutAndAlignmentInBothOrders)
{
    Layout layout;
    // The string pads itself: "ab" is followed by two zeros although Transfer has no Align after
    // text. wide starts at 28, which is not a multiple of eight, so eight-byte values get no
    // alignment beyond four.
    EXPECT_EQ(
        ToVector(WriteValue<false>(layout)),
        ToVector(Bytes({4, 3, 2, 1, 5, 0, 0, 0, 7, 6, 0,    0,    2,    0,    0,    0,    'a',  'b',
                        0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11})));
    // Swapping reverses the bytes within each number, the counts included. Characters, the single
    // byte and the padding stay where they were.
    EXPECT_EQ(
        ToVector(WriteValue<true>(layout)),
        ToVector(Bytes({1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 0,    0,    0,    0,    0,    2,    'a',  'b',
                        0, 0, 0, 0, 0, 2, 0, 1, 0, 2, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})));
}

namespace
{
// A lone bool and an array of bools, with one-byte integers between them that must not be
// normalized like bools.
struct Flags
{
    bool one = false;
    std::vector<SInt8> bytes;
    dynamic_array<bool> block;
    static const char* GetTypeString() { return "Flags"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(one);
        transfer.Align();
        TRANSFER(bytes);
        transfer.Align();
        TRANSFER(block);
    }
};

// The stored byte of a bool as the object holds it (anything but 0 or 1 is no valid bool).
UInt8 HeldByte(const bool& value)
{
    // Copying the byte out shows what is really in memory. Converting the bool to an integer would
    // not do, since the compiler may assume that it is already 0 or 1.
    UInt8 byte;
    std::memcpy(&byte, &value, 1);
    return byte;
}

template <bool kSwap> void ExpectBoolBytesNormalized()
{
    // In stored order: one as 2 with three bytes of padding, a count of 2, the bytes 0xFF and 0
    // with two of padding, a count of 3, then 0, 0x80 and 1. Only the two counts differ between
    // the byte orders. Nothing pads the end, so the data is 19 bytes long.
    const dynamic_array<UInt8> bytes =
        kSwap ? Bytes({2, 0, 0, 0, 0, 0, 0, 2, 0xFF, 0, 0, 0, 0, 0, 0, 3, 0, 0x80, 1})
              : Bytes({2, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0, 0, 0, 3, 0, 0, 0, 0, 0x80, 1});
    Flags flags;
    ScopedLogCatcher log;
    EXPECT_EQ(ReadValue<kSwap>(bytes, flags), bytes.size());
    EXPECT_EQ(HeldByte(flags.one), 1);
    EXPECT_EQ(flags.bytes, (std::vector<SInt8>{-1, 0})) << "other one-byte values stay as stored";
    ASSERT_EQ(flags.block.size(), 3u);
    EXPECT_EQ(HeldByte(flags.block[0]), 0);
    EXPECT_EQ(HeldByte(flags.block[1]), 1);
    EXPECT_EQ(HeldByte(flags.block[2]), 1);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace

TEST(StreamedBinaryTransfer, StoredBoolBytesReadAsZeroOrOneInBothOrders)
{
    ExpectBoolBytesNormalized<false>();
    ExpectBoolBytesNormalized<true>();
}

namespace
{
struct EmptyString
{
    std::string text;
    SInt32 after = 9;
    static const char* GetTypeString() { return "EmptyString"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(text);
        TRANSFER(after);
    }
};

struct TypelessBlob
{
    std::vector<UInt8> data;
    bool skip = false; // read with a null destination
    SInt32 after = 77;
    static const char* GetTypeString() { return "Typeless"; }
    // The count travels first. When writing it comes from data; when reading it is replaced by the
    // stored one, and data is resized before its pointer is taken, because resizing may move the
    // storage. A count of 0 passes null rather than rely on what data() gives for an empty vector.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        UInt32 count = UInt32(data.size());
        transfer.TransferTypeless(&count, "m_Data");
        if (transfer.IsReading())
            data.resize(skip ? 0 : count);
        transfer.TransferTypelessData(count, skip || count == 0 ? nullptr : data.data());
        TRANSFER(after);
    }
};
} // namespace

TEST(StreamedBinaryTransfer, EmptyStringIsOneWordWithoutPadding)
{
    EmptyString value;
    EXPECT_EQ(ToVector(WriteValue<false>(value)), ToVector(Bytes({0, 0, 0, 0, 9, 0, 0, 0})));
}

TEST(StreamedBinaryTransfer, TypelessDataIsCountBytesAndPadding)
{
    TypelessBlob none;
    EXPECT_EQ(ToVector(WriteValue<false>(none)), ToVector(Bytes({0, 0, 0, 0, 77, 0, 0, 0})))
        << "a count of 0 writes no bytes and no padding";

    TypelessBlob five;
    five.data = {1, 2, 3, 4, 5};
    const dynamic_array<UInt8> bytes = WriteValue<false>(five);
    EXPECT_EQ(ToVector(bytes), ToVector(Bytes({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 77, 0, 0, 0})));

    TypelessBlob read;
    // The default is 77, the very value stored, so it is cleared first to prove that the read sets
    // it. The skipping case below does the same.
    read.after = 0;
    EXPECT_EQ(ReadValue<false>(bytes, read), bytes.size());
    EXPECT_EQ(read.data, five.data);
    EXPECT_EQ(read.after, 77);

    TypelessBlob skipped;
    skipped.skip = true;
    skipped.after = 0;
    // The position still has to reach 16: 4 for the count, 5 + 3 for the skipped bytes and their
    // padding, 4 for after.
    EXPECT_EQ(ReadValue<false>(bytes, skipped), bytes.size());
    EXPECT_EQ(skipped.after, 77) << "a null destination skips the bytes and their padding";
}

// ---- object references --------------------------------------------------------------------------------

namespace
{
struct References
{
    PPtr<Object> first;
    ImmediatePtr<Object> second;
    static const char* GetTypeString() { return "References"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

// File index 1, path ID = instance ID * 10; and back.
void ToLocal(SInt32 instanceID, LocalSerializedObjectIdentifier& local)
{
    local.localSerializedFileIndex = 1;
    local.localIdentifierInFile = instanceID * 10;
}
void ToInstance(const LocalSerializedObjectIdentifier& local, SInt32& instanceID)
{
    // A file index other than 1 gives -1, so a reader that mixed up the two stored words would not
    // arrive at the expected instance ID.
    instanceID = local.localSerializedFileIndex == 1 ? local.localIdentifierInFile / 10 : -1;
}

// Installs the two conversions above for as long as it lives, so it must outlive each transfer
// that uses kTransferRemapIDs. The destructor puts back a default-constructed remapper, not the
// previous one, so do not nest two of these.
struct ScopedRemapper
{
    ScopedRemapper()
    {
        LocalSerializedObjectIdentifierRemapper remapper;
        remapper.toInstanceID = &ToInstance;
        remapper.toLocalIdentifier = &ToLocal;
        SetLocalSerializedObjectIdentifierRemapper(remapper);
    }
    ~ScopedRemapper()
    {
        SetLocalSerializedObjectIdentifierRemapper(LocalSerializedObjectIdentifierRemapper());
    }
};
} // namespace

TEST(StreamedBinaryTransfer, ReferencesWithoutRemappingStoreTheInstanceIDAndZero)
{
    References value;
    value.first = PPtr<Object>::FromInstanceID(-12);
    value.second.SetInstanceID(40);
    dynamic_array<UInt8> bytes = WriteValue<false>(value);
    // Each reference takes two words. -12 is 0xFFFFFFF4, stored low byte first as F4 FF FF FF, and
    // the second word is 0.
    EXPECT_EQ(ToVector(bytes),
              ToVector(Bytes({0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0})));

    bytes[4] = 99; // m_PathID is ignored when read
    References read;
    ReadValue<false>(bytes, read);
    EXPECT_EQ(read.first.GetInstanceID(), -12);
    EXPECT_EQ(read.second.GetInstanceID(), 40);
    EXPECT_FALSE(read.second.IsResolved()) << "a read immediate reference is stored unresolved";
}

TEST(StreamedBinaryTransfer, ReferencesWithRemappingUseFileLocalIdentifiers)
{
    ScopedRemapper remapper;
    References value;
    value.first = PPtr<Object>::FromInstanceID(6);
    value.second.SetInstanceID(8);
    const dynamic_array<UInt8> bytes = WriteValue<true>(value, kTransferRemapIDs);
    // Byte-swapped, so the high byte comes first. ToLocal turns 6 into file index 1 and identifier
    // 60, and 8 into 1 and 80; reading divides by ten again.
    EXPECT_EQ(ToVector(bytes), ToVector(Bytes({0, 0, 0, 1, 0, 0, 0, 60, 0, 0, 0, 1, 0, 0, 0, 80})));
    References read;
    ReadValue<true>(bytes, read, kTransferRemapIDs);
    EXPECT_EQ(read.first.GetInstanceID(), 6);
    EXPECT_EQ(read.second.GetInstanceID(), 8);
}

// ---- corrupted counts and ranges -----------------------------------------------------------------------

namespace
{
// A container at the very start of the data, so that its count is the first word read, followed by
// a field that is still transferred after the count was refused.
template <class Container> struct Holder
{
    Container items;
    SInt32 after = 5;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(items);
        TRANSFER(after);
    }
};

// Reads bytes whose leading count is impossible for the container and expects it to stay empty.
// The read of after still follows, yet the log must hold one message only.
template <class Container> void ExpectCountRejected(const dynamic_array<UInt8>& bytes)
{
    Holder<Container> holder;
    ScopedLogCatcher log;
    ReadValue<false>(bytes, holder);
    EXPECT_TRUE(holder.items.empty());
    EXPECT_EQ(log.Count(), 1u) << "one report per reader";
    EXPECT_TRUE(log.Contains("is corrupted! Remove it and launch zelta again!"));
}
} // namespace

TEST(StreamedBinaryTransfer, CountsThatCannotFitAreCorruptedFilesNotAllocations)
{
    // The count is 0x7FFFFFFF, the largest SInt32, with only 8 bytes left behind it.
    const dynamic_array<UInt8> huge = Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0});
    // The count is -2 when taken as signed and 4294967294 when taken as unsigned. Neither can be
    // met by the 4 bytes that follow.
    const dynamic_array<UInt8> negative = Bytes({0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0});
    // Three strings need at least 12 bytes; 8 are left.
    const dynamic_array<UInt8> tooManyStrings = Bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Two 8-byte references need 16 bytes; 12 are left.
    const dynamic_array<UInt8> tooManyReferences = Bytes({2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ExpectCountRejected<std::vector<SInt32>>(huge);
    ExpectCountRejected<dynamic_array<UInt8>>(huge);
    ExpectCountRejected<std::string>(huge);
    ExpectCountRejected<std::map<SInt32, SInt32>>(huge);
    ExpectCountRejected<std::vector<SInt32>>(negative);
    ExpectCountRejected<std::set<SInt32>>(negative);
    ExpectCountRejected<std::vector<std::string>>(tooManyStrings);
    ExpectCountRejected<std::vector<PPtr<Object>>>(tooManyReferences);

    TypelessBlob typeless;
    ScopedLogCatcher log;
    // TypelessBlob resizes data to the count it gets back, so an empty data shows that the refused
    // count was handed over as 0.
    ReadValue<false>(huge, typeless);
    EXPECT_TRUE(typeless.data.empty());
    EXPECT_EQ(log.Count(), 1u);
}

TEST(StreamedBinaryTransfer, CountThatExactlyFillsTheRangeIsAccepted)
{
    Holder<std::vector<SInt16>> holder;
    ScopedLogCatcher log;
    // After the count 8 bytes are left: two elements of two bytes and the four of after. The last
    // read ends exactly on the end of the range, which must not count as running past it.
    ReadValue<false>(Bytes({2, 0, 0, 0, 1, 0, 2, 0, 5, 0, 0, 0}), holder);
    EXPECT_EQ(holder.items, (std::vector<SInt16>{1, 2}));
    EXPECT_EQ(holder.after, 5);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(StreamedBinaryTransfer, ReadingPastTheRangeGivesZerosAndOneReport)
{
    Holder<std::vector<SInt32>> holder;
    holder.after = 123;
    ScopedLogCatcher log;
    // The array fills the range; "after" lies beyond it and every later read too.
    const dynamic_array<UInt8> bytes = Bytes({1, 0, 0, 0, 7, 0, 0, 0});
    // Built by hand instead of with ReadValue, because a second value has to be read through the
    // same reader after the range is exhausted.
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(cacher, 0, 8);
    holder.Transfer(reader);
    // Starts at a value other than 0, as after does with 123, so that the zeros checked below must
    // have been stored by the failed reads.
    SInt32 more = 5;
    reader.Transfer(more, "more");
    reader.GetCachedReader().End();
    EXPECT_EQ(holder.items, std::vector<SInt32>{7});
    EXPECT_EQ(holder.after, 0);
    EXPECT_EQ(more, 0);
    ASSERT_EQ(log.Count(), 1u);
    // 12 is where the read of after would end, 8 + 4, against a range of 8. The later read of more
    // adds no message of its own.
    EXPECT_TRUE(
        log.Contains("The file 'MemoryStream' is corrupted! Remove it and launch zelta again!\n[Position "
                     "out of bounds! 12 > 8]"));
}

// ---- reference remapping -------------------------------------------------------------------------------

namespace
{
// References with and without the strong flag, alone and inside containers. number is no
// reference, so the functor must not be called for it.
struct Remapped
{
    PPtr<Object> plain;
    PPtr<Object> strong;
    std::vector<PPtr<Object>> strongList;
    std::map<SInt32, PPtr<Object>> byKey;
    SInt32 number = 3;
    static const char* GetTypeString() { return "Remapped"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(plain);
        transfer.Transfer(strong, "strong", kMetaStrongReference);
        transfer.Transfer(strongList, "strongList", kMetaStrongReference);
        TRANSFER(byKey);
        TRANSFER(number);
    }
};

// Notes each call in order and answers with the old ID plus 1000, so that a stored answer can be
// told from an untouched reference.
struct RecordingFunctor : GenerateIDFunctor
{
    std::vector<std::pair<SInt32, int>> seen;
    SInt32 GenerateInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override
    {
        seen.emplace_back(oldInstanceID, int(metaFlags));
        return oldInstanceID + 1000;
    }
};
} // namespace

TEST(RemapPPtrTransfer, FunctorSeesEveryReferenceWithItsFlagsAndAnswersAreStoredOnlyWhenAsked)
{
    for (bool readPPtrs : {false, true})
    {
        Remapped value;
        value.plain = PPtr<Object>::FromInstanceID(2);
        value.strong = PPtr<Object>::FromInstanceID(4);
        value.strongList = {PPtr<Object>::FromInstanceID(6)};
        value.byKey[1] = PPtr<Object>::FromInstanceID(8);
        // Made anew in each pass, so that seen starts out empty.
        RecordingFunctor functor;
        RemapPPtrTransfer remap(kTransferObjectCopy, readPPtrs);
        remap.SetGenerateIDFunctor(&functor);
        value.Transfer(remap);

        // The flags given for strongList reach its element, and the 0 for the map value after it
        // shows that they are dropped again once the list is done.
        const std::vector<std::pair<SInt32, int>> expected = {
            {2, 0}, {4, kMetaStrongReference}, {6, kMetaStrongReference}, {8, 0}};
        EXPECT_EQ(functor.seen, expected);
        // The functor is called in both modes, but its answer is written back only with readPPtrs:
        // plain becomes 1002 then and stays 2 otherwise.
        const int shift = readPPtrs ? 1000 : 0;
        EXPECT_EQ(value.plain.GetInstanceID(), 2 + shift);
        EXPECT_EQ(value.strong.GetInstanceID(), 4 + shift);
        EXPECT_EQ(value.strongList[0].GetInstanceID(), 6 + shift);
        EXPECT_EQ(value.byKey[1].GetInstanceID(), 8 + shift);
        EXPECT_EQ(remap.GetCurrentMetaFlags(), 0);
    }
}

TEST(RemapPPtrTransfer, MetaFlagStackKeepsItsBottomEntry)
{
    RemapPPtrTransfer remap(0, false);
    RecordingFunctor functor;
    remap.SetGenerateIDFunctor(&functor);
    // Nothing has been pushed yet, so this pop must leave the bottom entry in place.
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetCurrentMetaFlags(), 0);
    remap.PushMetaFlag(0x40);
    // A pushed entry is combined with the flags below it: 0x40 and 0x1 give 0x41, and that is also
    // what the functor receives.
    remap.PushMetaFlag(0x1);
    EXPECT_EQ(remap.GetCurrentMetaFlags(), 0x41);
    EXPECT_EQ(remap.GetNewInstanceIDforOldInstanceID(10), 1010);
    EXPECT_EQ(functor.seen.back(), std::make_pair(SInt32(10), 0x41));
    remap.PopMetaFlag();
    remap.PopMetaFlag();
    // One pop more than there were pushes; the bottom entry with its 0 remains.
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetCurrentMetaFlags(), 0);
    // Changes the current entry without pushing one, which here is the bottom entry itself.
    remap.AddMetaFlag(0x10);
    EXPECT_EQ(remap.GetCurrentMetaFlags(), 0x10);
}
