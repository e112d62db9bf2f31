/*
 * Reads an object's bytes into a tree of FieldValues by walking a type tree, and can build default
 * values, change them from a description, write them back to bytes and print them as JSON or text.
 * Each value points at its type tree node, and leaves and byte arrays also at an entry of the leaf
 * tables here, so the type tree has to outlive the values. Leaves are held as raw bits in host
 * byte order, and swapping happens only while reading and writing. Reading and writing have to
 * stay mirror images: count before elements, children in order, padding after the content, counted
 * from the same stream base. Errors come back as false plus a text naming the field.
 */
#include "Tools/assettool/FieldValue.h"

#include "Runtime/Serialize/TransferFunctions/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Tools/assettool/ClassNames.h"
#include "Tools/assettool/Description.h"
#include "Tools/assettool/JsonWriter.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstring>

// Index
//   - leaf types
//   - reading
//   - writing and defaults
//   - applying a description's values
//   - printing

// ---- leaf types -------------------------------------------------------------------------------------

namespace
{
// Matched by type name before the node's stored byte size is looked at, so for these names the
// size here is the one read and written. Values keep pointers to the entries, so the table has to
// live as long as the program.
const LeafType kLeafTypes[] = {
    {"bool", 1, LeafType::kBool},     {"char", 1, LeafType::kChar},
    {"SInt8", 1, LeafType::kSigned},  {"UInt8", 1, LeafType::kUnsigned},
    {"SInt16", 2, LeafType::kSigned}, {"UInt16", 2, LeafType::kUnsigned},
    {"SInt32", 4, LeafType::kSigned}, {"UInt32", 4, LeafType::kUnsigned},
    {"int", 4, LeafType::kSigned},    {"unsigned int", 4, LeafType::kUnsigned},
    {"SInt64", 8, LeafType::kSigned}, {"UInt64", 8, LeafType::kUnsigned},
    {"float", 4, LeafType::kFloat},   {"double", 8, LeafType::kFloat},
};

// A leaf of a type this tool does not know is read as an unsigned number of its byte size.
const LeafType kUnknownLeafTypes[] = {{"", 1, LeafType::kUnsigned},
                                      {"", 2, LeafType::kUnsigned},
                                      {"", 4, LeafType::kUnsigned},
                                      {"", 8, LeafType::kUnsigned}};

// The leaf type of a node without children; null when the node is not a leaf.
const LeafType* FindLeafType(const TypeTree& node)
{
    // Array nodes are ruled out even without children, so that a malformed one reaches the array
    // code and is reported there.
    if (!node.m_Children.empty() || node.m_IsArray != 0)
        return nullptr;
    for (const LeafType& type : kLeafTypes)
        if (node.m_Type == type.name)
            return &type;
    // Only sizes that fit a whole machine integer count as leaves. Any other size makes the node a
    // record without children, which takes no bytes.
    switch (node.m_ByteSize)
    {
    case 1:
        return &kUnknownLeafTypes[0];
    case 2:
        return &kUnknownLeafTypes[1];
    case 4:
        return &kUnknownLeafTypes[2];
    case 8:
        return &kUnknownLeafTypes[3];
    default:
        return nullptr; // an empty record
    }
}

// The first child describes the count and the second is the pattern for each element. Null marks a
// malformed array node, which callers turn into an error.
const TypeTree* ArrayElementNode(const TypeTree& arrayNode)
{
    if (arrayNode.m_Children.size() != 2)
        return nullptr;
    return &arrayNode.m_Children.back();
}

// One-byte elements not aligned one by one are kept together as bytes.
const LeafType* ByteElementType(const TypeTree& element)
{
    // The alignment flag on the element means padding after each one, so such elements do not lie
    // side by side and have to be read one at a time.
    const LeafType* leaf = FindLeafType(element);
    if (leaf == nullptr || leaf->size != 1 || (element.m_MetaFlag & kMetaAlignBytes) != 0)
        return nullptr;
    return leaf;
}

// Swaps within the leaf's own width: 0x0100 of size 2 becomes 0x0001, where swapping all 64 bits
// would move the value to the top. One-byte leaves pass through unchanged.
UInt64 SwapLeaf(UInt64 bits, int size)
{
    switch (size)
    {
    case 2:
    {
        UInt16 value = UInt16(bits);
        SwapEndianBytes(value);
        return value;
    }
    case 4:
    {
        UInt32 value = UInt32(bits);
        SwapEndianBytes(value);
        return value;
    }
    case 8:
        SwapEndianBytes(bits);
        return bits;
    default:
        return bits;
    }
}

UInt32 AlignedTo4(UInt32 position)
{
    // Rounds up and leaves multiples of 4 alone: 5 gives 8, 8 gives 8.
    return (position + 3u) & ~3u;
}

// The fewest bytes one value of the node can take, for checking array counts before allocating.
size_t MinimumByteSize(const TypeTree& node, int depth = 0)
{
    if (const LeafType* leaf = FindLeafType(node))
        return size_t(leaf->size);
    // An array can be empty, so only its 4-byte count is certain. The depth test ends the
    // recursion on very deep trees.
    if (node.m_IsArray != 0 || depth > kMaxTypeTreeDepth)
        return 4;
    size_t total = 0;
    // Padding is left out because it depends on the position, so the sum is a lower bound. A
    // record of an int and a string gives 4 + 4 = 8.
    for (const TypeTree& child : node.m_Children)
        total += MinimumByteSize(child, depth + 1);
    return total;
}

std::string FieldName(const TypeTree& node)
{
    return node.m_Name + " (" + node.m_Type + ")";
}
} // namespace

// The type name alone is not enough: the single child must have been taken as bytes, since callers
// go straight to children[0].bytes.
bool FieldValue::IsString() const
{
    return node != nullptr && node->m_Type == "string" && kind == kRecord && children.size() == 1 &&
           children[0].kind == kBytes;
}

// Recognizes a record that only wraps one child named "Array", so JSON output and descriptions can
// skip that level. Strings have the same shape and are excluded so that they stay text.
bool FieldValue::IsContainer() const
{
    return kind == kRecord && children.size() == 1 && children[0].node->m_Name == "Array" &&
           (children[0].kind == kArray || children[0].kind == kBytes) && !IsString();
}

// ---- reading ----------------------------------------------------------------------------------------

namespace
{
// Walks the data once from front to back. m_Position never passes m_Size, which lets the bounds
// checks subtract the two without wrapping.
class FieldReader
{
public:
    FieldReader(const UInt8* data, size_t size, UInt32 streamBase, bool swapBytes)
        : m_Data(data), m_Size(size), m_Base(streamBase), m_Swap(swapBytes)
    {
    }

    bool Read(const TypeTree& node, FieldValue& value, int depth);
    size_t Position() const { return m_Position; }
    const std::string& Error() const { return m_Error; }

private:
    // Keeps the first message, which names the innermost field that failed; the callers further
    // out only pass the false on.
    bool Fail(const TypeTree& node, const std::string& what)
    {
        if (m_Error.empty())
            m_Error = "field " + FieldName(node) + ": " + what;
        return false;
    }
    bool ReadBits(const TypeTree& node, int size, UInt64& bits);
    bool ReadArray(const TypeTree& node, FieldValue& value, int depth);
    void Align()
    {
        // Aligns the position in the whole stream, then goes back to one within the object. With
        // base 6 and position 3 the stream position 9 becomes 12, so the new position is 6. If the
        // data ends before the padding does, the position stops at the end.
        const size_t aligned = AlignedTo4(UInt32(m_Base + m_Position)) - m_Base;
        m_Position = aligned < m_Size ? aligned : m_Size;
    }

    const UInt8* m_Data;
    size_t m_Size;
    // Where the object starts in the stream; used only for alignment.
    UInt32 m_Base;
    bool m_Swap;
    size_t m_Position = 0;
    std::string m_Error;
};

bool FieldReader::ReadBits(const TypeTree& node, int size, UInt64& bits)
{
    // Compares with the bytes left instead of adding to the position, so no sum can overflow.
    if (m_Size - m_Position < size_t(size))
        return Fail(node, "the object's data ends inside it");
    // The copy fills only the first `size` bytes, so the rest has to be zero. The value lands in
    // the low bits because the host stores the low byte first.
    bits = 0;
    std::memcpy(&bits, m_Data + m_Position, size_t(size));
    m_Position += size_t(size);
    if (m_Swap)
        bits = SwapLeaf(bits, size);
    return true;
}

// Reads the 4-byte count, checks it against the bytes left, then reads the elements either as one
// block or one by one.
bool FieldReader::ReadArray(const TypeTree& node, FieldValue& value, int depth)
{
    const TypeTree* element = ArrayElementNode(node);
    if (element == nullptr)
        return Fail(node, "an array node needs the children \"size\" and \"data\"");
    UInt64 countBits = 0;
    if (!ReadBits(node.m_Children.front(), 4, countBits))
        return false;
    // Read as signed, so 0xFFFFFFFF becomes -1 and is refused instead of asking for four billion
    // elements.
    const SInt32 count = SInt32(UInt32(countBits));
    const size_t minimum = MinimumByteSize(*element);
    // Has to come before any allocation, as the count is taken from the data. With 40 bytes left
    // and at least 8 per element, a count of 6 needs 48 and fails. A minimum of 0 counts as 1, so
    // even an array of empty records cannot claim more elements than there are bytes.
    if (count < 0 || size_t(count) * (minimum > 0 ? minimum : 1) > m_Size - m_Position)
        return Fail(node, "element count " + std::to_string(count) + " does not fit in the bytes left (" +
                              std::to_string(m_Size - m_Position) + ")");
    if (const LeafType* leaf = ByteElementType(*element))
    {
        value.kind = FieldValue::kBytes;
        value.leafType = leaf;
        value.bytes.assign(reinterpret_cast<const char*>(m_Data + m_Position), size_t(count));
        // Stays within the data because these elements are one byte each, so the check above has
        // covered exactly `count` bytes.
        m_Position += size_t(count);
        return true;
    }
    value.kind = FieldValue::kArray;
    value.children.resize(size_t(count));
    for (FieldValue& child : value.children)
        if (!Read(*element, child, depth + 1))
            return false;
    return true;
}

// Sets the node first, then reads by kind: array, leaf or record, in that order. On failure the
// value is left partly filled. The depth limit bounds the recursion on deeply nested trees.
bool FieldReader::Read(const TypeTree& node, FieldValue& value, int depth)
{
    value.node = &node;
    if (depth > kMaxTypeTreeDepth)
        return Fail(node, "nested too deeply");
    bool ok = true;
    if (node.m_IsArray != 0)
        ok = ReadArray(node, value, depth);
    else if (const LeafType* leaf = FindLeafType(node))
    {
        value.kind = FieldValue::kLeaf;
        value.leafType = leaf;
        ok = ReadBits(node, leaf->size, value.bits);
    }
    else
    {
        value.kind = FieldValue::kRecord;
        value.children.resize(node.m_Children.size());
        size_t i = 0;
        for (const TypeTree& child : node.m_Children)
            if (!(ok = Read(child, value.children[i++], depth + 1)))
                break;
    }
    // The flag applies to any kind of node and pads after its content. A flagged bool at stream
    // position 8 ends at 9 and the next field starts at 12.
    if (ok && (node.m_MetaFlag & kMetaAlignBytes) != 0)
        Align();
    return ok;
}
} // namespace

// The root counts as depth 1. `bytesRead` is set on failure too and then tells how far the reader
// got. On success it may be less than `size`, which the caller has to judge.
bool ReadFieldValues(const TypeTree& root, const UInt8* data, size_t size, UInt32 streamBase, bool swapBytes,
                     FieldValue& value, size_t& bytesRead, std::string& error)
{
    FieldReader reader(data, size, streamBase, swapBytes);
    const bool ok = reader.Read(root, value, 1);
    bytesRead = reader.Position();
    error = reader.Error();
    return ok;
}

// ---- writing and defaults ---------------------------------------------------------------------------

namespace
{
// The reverse of ReadBits: swaps within the width, then appends the low `size` bytes.
void AppendBits(UInt64 bits, int size, bool swapBytes, std::vector<UInt8>& output)
{
    if (swapBytes)
        bits = SwapLeaf(bits, size);
    const size_t at = output.size();
    output.resize(at + size_t(size));
    std::memcpy(output.data() + at, &bits, size_t(size));
}

// `streamBase` is the stream position of output[0], so adding the output's size gives the position
// of the next byte. At position 9 this appends three zero bytes, at 12 none.
void AppendAlignment(UInt32 streamBase, std::vector<UInt8>& output)
{
    const UInt32 position = streamBase + UInt32(output.size());
    output.resize(output.size() + (AlignedTo4(position) - position), 0);
}

// Every value in the tree needs its node, as the alignment flag is read from there.
void WriteValue(const FieldValue& value, UInt32 streamBase, bool swapBytes, std::vector<UInt8>& output)
{
    switch (value.kind)
    {
    case FieldValue::kLeaf:
        AppendBits(value.bits, value.leafType->size, swapBytes, output);
        break;
    case FieldValue::kRecord:
        for (const FieldValue& child : value.children)
            WriteValue(child, streamBase, swapBytes, output);
        break;
    case FieldValue::kArray:
        // The count comes from the children present now, so it follows any change made to the
        // array since it was read.
        AppendBits(UInt32(value.children.size()), 4, swapBytes, output);
        for (const FieldValue& child : value.children)
            WriteValue(child, streamBase, swapBytes, output);
        break;
    case FieldValue::kBytes:
        AppendBits(UInt32(value.bytes.size()), 4, swapBytes, output);
        output.insert(output.end(), value.bytes.begin(), value.bytes.end());
        break;
    }
    // Padding comes after the content, and for arrays after the last element, just where Read
    // skips it.
    if ((value.node->m_MetaFlag & kMetaAlignBytes) != 0)
        AppendAlignment(streamBase, output);
}
} // namespace

void WriteFieldValues(const FieldValue& value, UInt32 streamBase, bool swapBytes, std::vector<UInt8>& output)
{
    // The output may already hold bytes, while WriteValue wants the stream position of its first
    // byte. With 20 bytes present and a base of 100 it passes 80, and 80 + 20 puts the value at
    // 100. If more bytes are present than the base, the unsigned subtraction wraps and the later
    // addition wraps back.
    WriteValue(value, streamBase - UInt32(output.size()), swapBytes, output);
}

// Drops whatever `value` held and gives it the shape of the node: records get all their children,
// arrays start empty. False means an array node somewhere below is malformed.
bool MakeDefaultFieldValue(const TypeTree& node, FieldValue& value, std::string& error)
{
    value = FieldValue();
    value.node = &node;
    if (node.m_IsArray != 0)
    {
        const TypeTree* element = ArrayElementNode(node);
        if (element == nullptr)
        {
            error = "field " + FieldName(node) + ": an array node needs the children \"size\" and \"data\"";
            return false;
        }
        // Set even though the array is empty, since applying and printing bytes both need the
        // element type. It is null for arrays of anything else, and that also picks the kind.
        value.leafType = ByteElementType(*element);
        value.kind = value.leafType != nullptr ? FieldValue::kBytes : FieldValue::kArray;
        return true;
    }
    if (const LeafType* leaf = FindLeafType(node))
    {
        value.kind = FieldValue::kLeaf;
        value.leafType = leaf;
        return true;
    }
    value.kind = FieldValue::kRecord;
    value.children.resize(node.m_Children.size());
    size_t i = 0;
    for (const TypeTree& child : node.m_Children)
        if (!MakeDefaultFieldValue(child, value.children[i++], error))
            return false;
    return true;
}

// ---- applying a description's values -----------------------------------------------------------------

namespace
{
const char* KindName(DescriptionValue::Kind kind)
{
    switch (kind)
    {
    case DescriptionValue::kNumber:
        return "a number";
    case DescriptionValue::kString:
        return "a string";
    case DescriptionValue::kBool:
        return "true/false";
    case DescriptionValue::kName:
        return "a name";
    case DescriptionValue::kRecord:
        return "a record";
    case DescriptionValue::kArray:
        return "an array";
    }
    return "a value";
}

// Returns false in every case, so a caller can report and leave in one statement.
bool WrongKind(const std::string& path, const char* expected, const DescriptionValue& given,
               std::string& error)
{
    error = "'" + path + "' takes " + expected + ", not " + KindName(given.kind);
    return false;
}

// A whole number (or true/false) into a leaf of `leaf`'s type, checked against its range.
bool ConvertInteger(const LeafType& leaf, const DescriptionValue& given, const std::string& path,
                    UInt64& bits, std::string& error)
{
    const int bitCount = leaf.size * 8;
    // Starts false so that a float leaf, which has no integer range here, would be refused.
    bool inRange = false;
    switch (leaf.kind)
    {
    case LeafType::kBool:
        inRange = !given.isNegative && given.unsignedInteger <= 1;
        break;
    case LeafType::kUnsigned:
        // The 64-bit case is tested first because shifting a 64-bit one by 64 is undefined.
        inRange = !given.isNegative && (bitCount == 64 || given.unsignedInteger < (UInt64(1) << bitCount));
        break;
    case LeafType::kChar: // either signedness of one byte
        inRange = given.isNegative ? given.integer >= -128 : given.unsignedInteger <= 255;
        break;
    case LeafType::kSigned:
    {
        // For one byte the maximum is 127 and the lowest value -127 - 1 = -128. Negative and
        // positive numbers are compared through different members, so that values above INT64_MAX
        // are refused and not taken as negative.
        const SInt64 maximum = bitCount == 64 ? INT64_MAX : (SInt64(1) << (bitCount - 1)) - 1;
        inRange = given.isNegative ? given.integer >= -maximum - 1 : given.unsignedInteger <= UInt64(maximum);
        break;
    }
    case LeafType::kFloat:
        break;
    }
    if (!inRange)
    {
        error = "'" + path + "': " +
                (given.isNegative ? std::to_string(given.integer) : std::to_string(given.unsignedInteger)) +
                " is out of range for " + (leaf.name[0] != '\0' ? leaf.name : "its type");
        return false;
    }
    // Cuts the number to the leaf's width: -1 for a 2-byte leaf becomes 0xFFFF. This relies on
    // unsignedInteger holding the two's complement of a negative number.
    bits = bitCount == 64 ? given.unsignedInteger : given.unsignedInteger & ((UInt64(1) << bitCount) - 1);
    return true;
}

// The field's path without its array indices: "m_Component[0].first" is "m_Component.first".
std::string WithoutIndices(const std::string& path)
{
    std::string fieldPath;
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] == '[')
            i = path.find(']', i);
        else
            fieldPath += path[i];
    }
    return fieldPath;
}

// A class name in a field that holds a class ID, as the class's ID.
bool ApplyClassName(FieldValue& target, const DescriptionValue& given, const std::string& path,
                    int ownerClassID, std::string& error)
{
    // The indices are removed so that every element of an array asks about the same field path.
    if (target.leafType->kind == LeafType::kFloat || !IsClassIDField(ownerClassID, WithoutIndices(path)))
    {
        error = "'" + path + "' takes a number, not a name ('" + given.text +
                "'); only a field holding a class ID takes a class name";
        return false;
    }
    const int classID = ClassIDForName(given.text);
    if (classID < 0)
    {
        error = "'" + path + "': unknown class '" + given.text + "'";
        return false;
    }
    // Wrapped as a number so that the usual range check applies: a class ID of 300 is refused by a
    // one-byte field.
    DescriptionValue number;
    number.kind = DescriptionValue::kNumber;
    number.isInteger = true;
    number.integer = classID;
    number.unsignedInteger = UInt64(classID);
    return ConvertInteger(*target.leafType, number, path, target.bits, error);
}

// Names are handled first, as they are valid only for class ID fields. After that only numbers and
// true/false remain, and whole-number leaves refuse a fraction instead of rounding it.
bool ApplyLeaf(FieldValue& target, const DescriptionValue& given, const std::string& path, int ownerClassID,
               std::string& error)
{
    const LeafType& leaf = *target.leafType;
    if (given.kind == DescriptionValue::kName)
        return ApplyClassName(target, given, path, ownerClassID, error);
    if (given.kind != DescriptionValue::kNumber && given.kind != DescriptionValue::kBool)
        return WrongKind(path, leaf.kind == LeafType::kBool ? "true/false" : "a number", given, error);
    if (leaf.kind != LeafType::kFloat)
    {
        if (given.kind == DescriptionValue::kNumber && !given.isInteger)
        {
            error = "'" + path + "' takes a whole number";
            return false;
        }
        return ConvertInteger(leaf, given, path, target.bits, error);
    }
    if (leaf.size == 8)
    {
        std::memcpy(&target.bits, &given.real, 8);
        return true;
    }
    // Infinity and NaN pass through, as float can hold them. A finite number such as 1e39 is
    // refused, because converting it to float would be out of range.
    if (std::isfinite(given.real) && std::fabs(given.real) > FLT_MAX)
    {
        error = "'" + path + "': the number is out of range for float";
        return false;
    }
    const float single = static_cast<float>(given.real);
    UInt32 singleBits = 0;
    std::memcpy(&singleBits, &single, 4);
    // The float's 32 bits sit in the low half with zeros above: 1.0 is stored as 0x3F800000.
    target.bits = singleBits;
    return true;
}

bool ApplyValue(FieldValue& target, const DescriptionValue& given, const std::string& path, int ownerClassID,
                std::string& error);

// A string replaces the bytes as they are, whatever the one-byte element type; an array is
// converted and checked element by element.
bool ApplyBytes(FieldValue& target, const DescriptionValue& given, const std::string& path,
                std::string& error)
{
    if (given.kind == DescriptionValue::kString)
    {
        target.bytes = given.text;
        return true;
    }
    if (given.kind != DescriptionValue::kArray)
        return WrongKind(path, "an array or a string", given, error);
    target.bytes.clear();
    for (size_t i = 0; i < given.elements.size(); ++i)
    {
        // A temporary without a node. That is enough because ApplyLeaf uses only its leaf type and
        // bits, and it is not written or printed.
        FieldValue element;
        element.kind = FieldValue::kLeaf;
        element.leafType = target.leafType;
        if (!ApplyLeaf(element, given.elements[i], path + "[" + std::to_string(i) + "]", -1, error))
            return false;
        // Keeps the low byte, so -1 in an SInt8 array is stored as 0xFF.
        target.bytes += static_cast<char>(element.bits);
    }
    return true;
}

// Replaces the array instead of merging into it: two given elements leave two, however many there
// were before.
bool ApplyArray(FieldValue& target, const DescriptionValue& given, const std::string& path, int ownerClassID,
                std::string& error)
{
    if (target.kind == FieldValue::kBytes)
        return ApplyBytes(target, given, path, error);
    if (given.kind != DescriptionValue::kArray)
        return WrongKind(path, "an array", given, error);
    // Not null here: both reading and making defaults refuse an array node without an element
    // before they set this kind.
    const TypeTree& element = *ArrayElementNode(*target.node);
    target.children.clear();
    target.children.resize(given.elements.size());
    for (size_t i = 0; i < given.elements.size(); ++i)
    {
        const std::string elementPath = path + "[" + std::to_string(i) + "]";
        // Each element starts from defaults, so a record that names only some of its fields still
        // has all of them.
        if (!MakeDefaultFieldValue(element, target.children[i], error) ||
            !ApplyValue(target.children[i], given.elements[i], elementPath, ownerClassID, error))
            return false;
    }
    return true;
}

// The first child wins if two share a name. The pointer leads into the record's children and is
// invalid once that vector is resized.
FieldValue* FindChild(FieldValue& record, const std::string& name)
{
    for (FieldValue& child : record.children)
        if (child.node->m_Name == name)
            return &child;
    return nullptr;
}

// Applies by the target's shape, not the given value's. A record is merged: fields not named keep
// their values. On failure the changes made before the error stay, so the caller should not go on
// with the target.
bool ApplyValue(FieldValue& target, const DescriptionValue& given, const std::string& path, int ownerClassID,
                std::string& error)
{
    target.line = given.line;
    switch (target.kind)
    {
    case FieldValue::kLeaf:
        return ApplyLeaf(target, given, path, ownerClassID, error);
    case FieldValue::kArray:
    case FieldValue::kBytes:
        return ApplyArray(target, given, path, ownerClassID, error);
    case FieldValue::kRecord:
        break;
    }
    // Tested before the plain record case, as a string is stored as a record around its bytes but
    // takes only text.
    if (target.IsString())
    {
        if (given.kind != DescriptionValue::kString)
            return WrongKind(path, "a string", given, error);
        target.children[0].bytes = given.text;
        return true;
    }
    // The wrapper can be left out, so an array goes straight into the child. A given record falls
    // through to the lookup by name, where the child has to be called "Array".
    if (target.IsContainer() && given.kind != DescriptionValue::kRecord)
        return ApplyArray(target.children[0], given, path, ownerClassID, error);
    if (given.kind != DescriptionValue::kRecord)
        return WrongKind(path, "a record", given, error);
    for (const auto& [name, value] : given.fields)
    {
        FieldValue* child = FindChild(target, name);
        if (child == nullptr)
        {
            error = "'" + path + "' (" + target.node->m_Type + ") has no field '" + name + "'";
            return false;
        }
        if (!ApplyValue(*child, value, path + "." + name, ownerClassID, error))
            return false;
    }
    return true;
}
} // namespace

// Follows the dotted path one field at a time and applies the value to the last. For "offset.x"
// the dot is at 6, so the first name is "offset", the search goes on at 7, and with no further dot
// "x" is the target. An index is not understood in the path: "items[0]" is looked up as a field of
// exactly that name.
bool ApplyAssignment(FieldValue& root, const DescriptionAssignment& assignment, int ownerClassID,
                     std::string& error)
{
    FieldValue* target = &root;
    std::string walked;
    size_t begin = 0;
    while (true)
    {
        const size_t dot = assignment.path.find('.', begin);
        const std::string name =
            assignment.path.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin);
        // Only records can be stepped into; a dot after a leaf or an array gives the same "has no
        // field" error.
        FieldValue* child = target->kind == FieldValue::kRecord ? FindChild(*target, name) : nullptr;
        if (child == nullptr)
        {
            error = (walked.empty() ? root.node->m_Type : "'" + walked + "' (" + target->node->m_Type + ")") +
                    " has no field '" + name + "'";
            return false;
        }
        walked += (walked.empty() ? "" : ".") + name;
        target = child;
        if (dot == std::string::npos)
            break;
        begin = dot + 1;
    }
    return ApplyValue(*target, assignment.value, walked, ownerClassID, error);
}

// ---- printing ---------------------------------------------------------------------------------------

namespace
{
void WriteLeafJson(const FieldValue& value, JsonWriter& json)
{
    const LeafType& leaf = *value.leafType;
    const int bitCount = leaf.size * 8;
    switch (leaf.kind)
    {
    case LeafType::kBool:
        json.Bool(value.bits != 0);
        break;
    case LeafType::kUnsigned:
        json.Unsigned(value.bits);
        break;
    case LeafType::kChar:
    case LeafType::kSigned:
    {
        // Sign-extend from the leaf's width.
        const UInt64 shift = UInt64(64 - bitCount);
        // For an SInt8 holding 0xFF the shift is 56: the byte moves to the top, becomes the sign,
        // and shifting back as a signed number gives -1. An 8-byte leaf shifts by 0.
        json.Integer(SInt64(value.bits << shift) >> shift);
        break;
    }
    case LeafType::kFloat:
        if (leaf.size == 4)
        {
            float single;
            const UInt32 bits = UInt32(value.bits);
            std::memcpy(&single, &bits, 4);
            json.Real(single, true);
        }
        else
        {
            double real;
            std::memcpy(&real, &value.bits, 8);
            json.Real(real);
        }
        break;
    }
}

// Char bytes are written as text and other one-byte types as an array, with each byte shown by the
// element type: 0xFF is -1 as SInt8, 255 as UInt8 and true as bool.
void WriteBytesJson(const FieldValue& value, JsonWriter& json)
{
    if (value.leafType->kind == LeafType::kChar)
        return json.String(value.bytes);
    json.BeginArray();
    for (unsigned char byte : value.bytes)
    {
        if (value.leafType->kind == LeafType::kBool)
            json.Bool(byte != 0);
        else if (value.leafType->kind == LeafType::kSigned)
            json.Integer(static_cast<signed char>(byte));
        else
            json.Unsigned(byte);
    }
    json.EndArray();
}
} // namespace

// Strings and containers are unwrapped before the general record case, so a container shows as a
// plain array without its "Array" key. These are the same short forms ApplyValue accepts. An empty
// record becomes an empty object.
void WriteFieldValueJson(const FieldValue& value, JsonWriter& json)
{
    switch (value.kind)
    {
    case FieldValue::kLeaf:
        return WriteLeafJson(value, json);
    case FieldValue::kBytes:
        return WriteBytesJson(value, json);
    case FieldValue::kArray:
        json.BeginArray();
        for (const FieldValue& element : value.children)
            WriteFieldValueJson(element, json);
        json.EndArray();
        return;
    case FieldValue::kRecord:
        break;
    }
    if (value.IsString())
        return json.String(value.children[0].bytes);
    if (value.IsContainer())
        return WriteFieldValueJson(value.children[0], json);
    json.BeginObject();
    for (const FieldValue& child : value.children)
    {
        json.Key(child.node->m_Name);
        WriteFieldValueJson(child, json);
    }
    json.EndObject();
}

// Unlike the JSON form, this keeps the container levels: the wrapping record and its "Array" node
// each get a line, and the elements follow below with the element node's name.
void PrintFieldValue(const FieldValue& value, FILE* output, int indent)
{
    // The text form prints scalars exactly as the JSON form does, one field a line.
    const bool scalar = value.kind == FieldValue::kLeaf || value.IsString() ||
                        (value.kind == FieldValue::kBytes && value.leafType->kind == LeafType::kChar);
    std::fprintf(output, "%*s%s (%s)", indent, "", value.node->m_Name.c_str(), value.node->m_Type.c_str());
    // Byte arrays of any element type stay on one line, as their elements are not stored as
    // children that could be printed below.
    if (scalar || value.kind == FieldValue::kBytes)
    {
        std::fputs(" = ", output);
        JsonWriter json(output);
        WriteFieldValueJson(value, json);
        std::fputc('\n', output);
        return;
    }
    // The count is printed because the element lines carry no index, and because an empty array
    // would otherwise look like an empty record.
    if (value.kind == FieldValue::kArray)
        std::fprintf(output, " [%zu]", value.children.size());
    std::fputc('\n', output);
    for (const FieldValue& child : value.children)
        PrintFieldValue(child, output, indent + 2);
}
