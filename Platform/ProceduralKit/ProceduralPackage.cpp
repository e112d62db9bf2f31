/*
 * Turns the kit's binary packages into ProceduralPackage structures and back, and answers lookups
 * on a loaded one. Reading has two stages: a bounds-checked cursor fills the records in file order
 * and gives up at the first one that does not fit, then the indices that nodes and outputs hold
 * are checked against the finished lists. The writer emits the same fields in the same order, so a
 * change to a record has to be made on both sides. The lookups are linear scans that stop at the
 * first match.
 */
#include "Platform/ProceduralKit/ProceduralPackage.h"

#include <cstring>

namespace
{
// Four characters with no terminating zero, so it has to be compared and written with an explicit
// count of 4.
const char kPackageMagic[4] = {'P', 'K', 'I', 'T'};
constexpr uint32_t kPackageVersion = 1;

// Cursor over the caller's bytes, which it neither copies nor owns, so they must outlive it. m_At
// and m_Left move together, and a read that does not fit returns false.
class PackageReader
{
public:
    PackageReader(const void* bytes, size_t size) : m_At(static_cast<const uint8_t*>(bytes)), m_Left(size) {}

    bool Bytes(void* out, size_t count)
    {
        // Compares with what is left instead of adding to the pointer, so a huge count cannot wrap
        // around the check.
        if (count > m_Left)
            return false;
        // An empty buffer may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (count != 0)
            std::memcpy(out, m_At, count);
        m_At += count;
        m_Left -= count;
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        // Built from single bytes, so the result does not depend on the host's byte order: 2C 01
        // 00 00 gives 44 + 256 = 300.
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool I32(int32_t& value)
    {
        uint32_t raw;
        if (!U32(raw))
            return false;
        value = static_cast<int32_t>(raw);
        return true;
    }
    bool F32(float& value)
    {
        uint32_t raw;
        if (!U32(raw))
            return false;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&value, &raw, 4);
        return true;
    }
    bool String(std::string& text)
    {
        uint32_t length;
        // The length's own four bytes are already taken here. With 10 bytes left and a length of
        // 7, only 6 remain and the read fails before the string allocates anything.
        if (!U32(length) || length > m_Left)
            return false;
        text.assign(reinterpret_cast<const char*>(m_At), length);
        m_At += length;
        m_Left -= length;
        return true;
    }
    // A count of records that each take at least minimumBytes: larger counts cannot fit what is left.
    bool Count(uint32_t& count, size_t minimumBytes) { return U32(count) && count <= m_Left / minimumBytes; }
    bool AtEnd() const { return m_Left == 0; }

private:
    const uint8_t* m_At;
    size_t m_Left;
};

// Counterpart of PackageReader: appends to a growing buffer.
class PackageWriter
{
public:
    void U32(uint32_t value)
    {
        // Low byte first, as PackageReader::U32 expects: 300 becomes 2C 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void F32(float value)
    {
        uint32_t raw;
        std::memcpy(&raw, &value, 4);
        U32(raw);
    }
    void String(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    }
    void Bytes(const void* data, size_t count)
    {
        const uint8_t* at = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), at, at + count);
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads one input in the order WriteProceduralPackage emits it. The two lists are sized only after
// Count has shown that so many entries could fit in the remaining bytes.
bool ReadInput(PackageReader& reader, ProceduralPackageInput& input)
{
    if (!reader.U32(input.uid) || !reader.String(input.name) || !reader.String(input.label) ||
        !reader.String(input.group) || !reader.I32(input.type))
        return false;
    for (float& component : input.value)
        if (!reader.F32(component))
            return false;
    if (!reader.I32(input.internalType) || !reader.F32(input.minimum) || !reader.F32(input.maximum) ||
        !reader.F32(input.step))
        return false;
    uint32_t count;
    if (!reader.Count(count, 4))
        return false;
    input.alteredOutputs.resize(count);
    for (uint32_t& uid : input.alteredOutputs)
        if (!reader.U32(uid))
            return false;
    // Eight bytes is the smallest enum entry: its value plus the length of an empty text.
    if (!reader.Count(count, 8))
        return false;
    input.enumValues.resize(count);
    for (ProceduralEnumItem& item : input.enumValues)
        if (!reader.I32(item.value) || !reader.String(item.text))
            return false;
    return reader.U32(input.linkGroup);
}

bool ReadNode(PackageReader& reader, ProceduralNode& node)
{
    if (!reader.U32(node.kind) || !reader.U32(node.first) || !reader.U32(node.second) || !reader.U32(node.input))
        return false;
    for (float& param : node.params)
        if (!reader.F32(param))
            return false;
    return true;
}

bool ReadOutput(PackageReader& reader, ProceduralPackageOutput& output)
{
    return reader.U32(output.uid) && reader.String(output.name) && reader.U32(output.node) &&
           reader.U32(output.usage) && reader.U32(output.alphaNode) && reader.U32(output.pixelFormat) &&
           reader.U32(output.linkGroup);
}

// Tells whether a node kind reads its first source, or its second when the flag is set. Levels and
// channel nodes read only the first. A new kind with sources has to be added here, or its indices
// go unchecked.
bool NodeUsesSources(uint32_t kind, bool second)
{
    if (kind == kNodeGradient || kind == kNodeBlend || kind == kNodeInsert)
        return true;
    return !second && (kind == kNodeLevels || kind == kNodeChannel);
}

// Sources must come earlier so evaluation in list order never meets a cycle.
bool NodesConsistent(const ProceduralPackage& package)
{
    for (size_t index = 0; index < package.nodes.size(); ++index)
    {
        const ProceduralNode& node = package.nodes[index];
        if (node.kind >= kNodeKindCount)
            return false;
        // Strictly earlier, so a node cannot read itself and node 0 cannot be of a kind with
        // sources. Node 3 may read nodes 0 to 2. An unset source is all ones and fails here too,
        // while fields the kind does not use are not looked at.
        if (NodeUsesSources(node.kind, false) && node.first >= index)
            return false;
        if (NodeUsesSources(node.kind, true) && node.second >= index)
            return false;
        if (ProceduralNodeReadsInput(node.kind) && node.input >= package.inputs.size())
            return false;
    }
    for (const ProceduralPackageOutput& output : package.outputs)
    {
        if (output.node >= package.nodes.size())
            return false;
        // All ones is a valid choice for alpha, unlike for the colour node above.
        if (output.alphaNode != kProceduralNone && output.alphaNode >= package.nodes.size())
            return false;
    }
    return true;
}
} // namespace

// Clears the package first, then fills it in place. After false it may hold some of the records,
// so the caller should discard it.
bool ReadProceduralPackage(const void* bytes, size_t size, ProceduralPackage& package)
{
    package = ProceduralPackage();
    PackageReader reader(bytes, size);
    char magic[4];
    uint32_t version, inputCount, nodeCount, outputCount, constantCount;
    if (!reader.Bytes(magic, 4) || std::memcmp(magic, kPackageMagic, 4) != 0)
        return false;
    if (!reader.U32(version) || version != kPackageVersion)
        return false;
    // The minimums are the sizes of records with empty strings and lists. An input has 16
    // four-byte fields: uid, three string lengths, type, four values, internal type, three range
    // floats, two counts and the link group, which makes 64. This bounds the resizes below by the
    // size of the data.
    if (!reader.Count(inputCount, 64) || !reader.Count(nodeCount, 32) || !reader.Count(outputCount, 28) ||
        !reader.Count(constantCount, 24))
        return false;
    // Tested before the node list is allocated.
    if (nodeCount > kMaxProceduralNodes)
        return false;
    package.inputs.resize(inputCount);
    for (ProceduralPackageInput& input : package.inputs)
        if (!ReadInput(reader, input))
            return false;
    package.nodes.resize(nodeCount);
    for (ProceduralNode& node : package.nodes)
        if (!ReadNode(reader, node))
            return false;
    package.outputs.resize(outputCount);
    for (ProceduralPackageOutput& output : package.outputs)
        if (!ReadOutput(reader, output))
            return false;
    package.constants.resize(constantCount);
    for (ProceduralConstant& constant : package.constants)
    {
        if (!reader.String(constant.name))
            return false;
        for (float& component : constant.value)
            if (!reader.F32(component))
                return false;
        if (!reader.U32(constant.linkGroup))
            return false;
    }
    // Leftover bytes are refused, and the indices can be checked only now that every list has its
    // final size.
    return reader.AtEnd() && NodesConsistent(package);
}

// Writes without checking indices or the node limit; those rules are applied when the bytes are
// read back.
std::vector<uint8_t> WriteProceduralPackage(const ProceduralPackage& package)
{
    PackageWriter writer;
    writer.Bytes(kPackageMagic, 4);
    writer.U32(kPackageVersion);
    // The four counts come before any record, in the order the reader takes them.
    writer.U32(static_cast<uint32_t>(package.inputs.size()));
    writer.U32(static_cast<uint32_t>(package.nodes.size()));
    writer.U32(static_cast<uint32_t>(package.outputs.size()));
    writer.U32(static_cast<uint32_t>(package.constants.size()));
    for (const ProceduralPackageInput& input : package.inputs)
    {
        writer.U32(input.uid);
        writer.String(input.name);
        writer.String(input.label);
        writer.String(input.group);
        // Signed fields go through the unsigned writer with their bits unchanged, and I32 turns
        // them back: -1 is stored as FF FF FF FF.
        writer.U32(static_cast<uint32_t>(input.type));
        for (float component : input.value)
            writer.F32(component);
        writer.U32(static_cast<uint32_t>(input.internalType));
        writer.F32(input.minimum);
        writer.F32(input.maximum);
        writer.F32(input.step);
        writer.U32(static_cast<uint32_t>(input.alteredOutputs.size()));
        for (uint32_t uid : input.alteredOutputs)
            writer.U32(uid);
        writer.U32(static_cast<uint32_t>(input.enumValues.size()));
        for (const ProceduralEnumItem& item : input.enumValues)
        {
            writer.U32(static_cast<uint32_t>(item.value));
            writer.String(item.text);
        }
        writer.U32(input.linkGroup);
    }
    for (const ProceduralNode& node : package.nodes)
    {
        writer.U32(node.kind);
        writer.U32(node.first);
        writer.U32(node.second);
        writer.U32(node.input);
        for (float param : node.params)
            writer.F32(param);
    }
    for (const ProceduralPackageOutput& output : package.outputs)
    {
        writer.U32(output.uid);
        writer.String(output.name);
        writer.U32(output.node);
        writer.U32(output.usage);
        writer.U32(output.alphaNode);
        writer.U32(output.pixelFormat);
        writer.U32(output.linkGroup);
    }
    for (const ProceduralConstant& constant : package.constants)
    {
        writer.String(constant.name);
        for (float component : constant.value)
            writer.F32(component);
        writer.U32(constant.linkGroup);
    }
    return writer.Take();
}

uint32_t FindProceduralInput(const ProceduralPackage& package, const char* name)
{
    for (size_t index = 0; index < package.inputs.size(); ++index)
        if (package.inputs[index].name == name)
            return static_cast<uint32_t>(index);
    return kProceduralNone;
}

// The current input values win over constants of the same name and group. When neither has it,
// value is left as it was, so a caller can set its default beforehand.
bool FindProceduralValue(const ProceduralPackage& package, const std::vector<std::array<float, 4>>& values,
                         const char* name, uint32_t group, std::array<float, 4>& value)
{
    // values runs parallel to package.inputs; the second bound covers a shorter list.
    for (size_t index = 0; index < package.inputs.size() && index < values.size(); ++index)
        if (package.inputs[index].linkGroup == group && package.inputs[index].name == name)
        {
            value = values[index];
            return true;
        }
    for (const ProceduralConstant& constant : package.constants)
        if (constant.linkGroup == group && constant.name == name)
        {
            value = {constant.value[0], constant.value[1], constant.value[2], constant.value[3]};
            return true;
        }
    return false;
}

// Used by NodesConsistent to decide which input indices must be valid.
bool ProceduralNodeReadsInput(uint32_t kind) { return kind == kNodeImageInput || kind == kNodeInputValue; }

// If two outputs share an identifier, only the first can be reached this way.
uint32_t FindProceduralOutput(const ProceduralPackage& package, uint32_t uid)
{
    for (size_t index = 0; index < package.outputs.size(); ++index)
        if (package.outputs[index].uid == uid)
            return static_cast<uint32_t>(index);
    return kProceduralNone;
}
