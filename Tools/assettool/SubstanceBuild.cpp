/*
 * Turns a line-based text graph into package bytes, and expands descriptions holding "graph" or
 * "package" into descriptions made of plain assignments. For a graph, DescribeSubstanceArchive
 * reads the file, GraphCompiler fills a ProceduralPackage from it, and the written bytes go both
 * into m_PackageData and back to the caller. DescribeProceduralMaterial reads such bytes again and
 * yields the material followed by one texture per output. The two Is... tests come first: the
 * functions that look up "graph" or "package" afterwards use the found assignment without testing
 * for null. The small value builders in the middle stamp each generated value with a source line.
 */
#include "Tools/assettool/SubstanceBuild.h"

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/Utilities/Digest.h"
#include "Tools/assettool/DescriptionReading.h"
#include "Tools/assettool/ProceduralBake.h"

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{
// ---- Graph text -------------------------------------------------------------------------------------

struct InputKind
{
    // Matched against the fourth word of an input statement.
    const char* word;
    int internalType; // the kit's value type
    int propertyType; // what scripts see
    // How many numbers must follow the kind in the text; 0 for an image, whose statement may end
    // right after the kind.
    int components;
};
// The two type columns vary independently: float3 and color3 share internal type 2 but differ in
// property type (3 and 5), while float and int share property type 1 but differ in internal type
// (0 and 4). Check both when adding a row.
const InputKind kInputKinds[] = {{"bool", 4, 0, 1},   {"float", 0, 1, 1},  {"float2", 1, 2, 2}, {"float3", 2, 3, 3},
                                 {"float4", 3, 4, 4}, {"color3", 2, 5, 3}, {"color4", 3, 6, 4}, {"int", 4, 1, 1},
                                 {"int2", 8, 2, 2},   {"int3", 9, 3, 3},   {"int4", 10, 4, 4},  {"image", 5, 8, 0}};

// Compiles in one pass, so a name has to be declared above the line that uses it. That keeps each
// stored node link pointing to an earlier node, which ComputeAlteredOutputs relies on. The
// statement methods return false once Fail has written the message. Use one instance per text,
// since m_Nodes is not cleared between calls.
class GraphCompiler
{
public:
    GraphCompiler(const std::string& graphName, std::string& error) : m_Name(graphName), m_Error(error) {}

    // Appends to the package as it reads, so after a failure the package holds the statements that
    // came before the bad line.
    bool Compile(const std::string& text, ProceduralPackage& package)
    {
        std::istringstream lines(text);
        std::string line;
        // Blank and comment lines count too, because continue still runs the increment; the number
        // in a message is therefore the line in the text.
        for (m_Line = 1; std::getline(lines, line); ++m_Line)
        {
            // Without a '#' find returns npos and substr keeps the whole line. A '#' inside a word
            // cuts it as well: "a#b" leaves "a".
            const size_t comment = line.find('#');
            std::istringstream words(line.substr(0, comment));
            std::vector<std::string> tokens;
            for (std::string word; words >> word;)
                tokens.push_back(word);
            if (tokens.empty())
                continue;
            const bool known = tokens[0] == "input" || tokens[0] == "node" || tokens[0] == "output";
            if (!known)
                return Fail("unknown statement '" + tokens[0] + "' (input, node or output expected)");
            if (!(tokens[0] == "input" ? Input(tokens, package) : tokens[0] == "node" ? Node(tokens, package)
                                                                                        : Output(tokens, package)))
                return false;
        }
        // The loop has ended by now, so this message carries the number after the last line: 4 for
        // a text of three lines.
        if (package.outputs.empty())
            return Fail("a graph needs at least one output");
        // Has to wait for the whole text: "$randomseed" may be declared below the noise node it
        // alters, and the outputs must be known.
        ComputeAlteredOutputs(package);
        return true;
    }

private:
    // Returns false in each case, so that callers can report and leave in one expression. The
    // message reads like "<graph name>:3: what".
    bool Fail(const std::string& what)
    {
        m_Error = m_Name + ":" + std::to_string(m_Line) + ": " + what;
        return false;
    }
    bool Number(const std::string& word, float& value)
    {
        char* end = nullptr;
        value = std::strtof(word.c_str(), &end);
        // The whole word must be consumed: "1.5x" stops at the 'x' and is refused. The value has
        // been overwritten by then, so callers must not use it after a failure.
        return end != word.c_str() && *end == '\0' ? true : Fail("'" + word + "' is not a number");
    }
    bool Unsigned(const std::string& word, uint32_t& value)
    {
        char* end = nullptr;
        const unsigned long parsed = std::strtoul(word.c_str(), &end, 10);
        // strtoul accepts a minus sign and wraps the result, hence the test of the first
        // character. Zero is refused, as is "12a", which stops at the 'a'. The upper bound guards
        // the narrowing below where unsigned long has 64 bits.
        if (end == word.c_str() || *end != '\0' || word[0] == '-' || parsed == 0 || parsed > 0xFFFFFFFFul)
            return Fail("'" + word + "' is not an identifier (a whole number from 1)");
        value = uint32_t(parsed);
        return true;
    }
    // Finds only nodes already registered. Node registers its own name after resolving its
    // arguments, so a node cannot refer to itself or to a later one.
    bool NodeIndex(const std::string& name, uint32_t& index)
    {
        const auto found = m_Nodes.find(name);
        if (found == m_Nodes.end())
            return Fail("no node '" + name + "' before this line");
        index = found->second;
        return true;
    }
    bool InputIndex(const ProceduralPackage& package, const std::string& name, uint32_t& index)
    {
        // On a miss the index is left at kProceduralNone, and the false result stops the node from
        // being added.
        index = FindProceduralInput(package, name.c_str());
        return index != kProceduralNone ? true : Fail("no input '" + name + "' before this line");
    }

    // input <uid> <name> <kind> <values...> [min <v>] [max <v>]
    bool Input(const std::vector<std::string>& tokens, ProceduralPackage& package)
    {
        if (tokens.size() < 4)
            return Fail("input <uid> <name> <kind> <values...> expected");
        ProceduralPackageInput input;
        if (!Unsigned(tokens[1], input.uid))
            return false;
        // The statement has no separate label, so the name serves as both.
        input.name = input.label = tokens[2];
        const InputKind* kind = nullptr;
        for (const InputKind& candidate : kInputKinds)
            if (tokens[3] == candidate.word)
                kind = &candidate;
        if (kind == nullptr)
            return Fail("unknown input kind '" + tokens[3] + "'");
        // Nodes refer to inputs by name, so a second input of the same name would make that lookup
        // ambiguous.
        if (FindProceduralInput(package, input.name.c_str()) != kProceduralNone)
            return Fail("input '" + input.name + "' is declared twice");
        input.internalType = kind->internalType;
        input.type = kind->propertyType;
        size_t next = 4;
        // Two ways to fail: the words run out, which is reported here, or Number refuses one and
        // has already written its message, so plain false is returned. For "input 1 tint color3 1
        // 0.5" the third value would be word 6 of 6 words, which gives "needs 3 values".
        for (int i = 0; i < kind->components; ++i, ++next)
            if (next >= tokens.size() || !Number(tokens[next], input.value[i]))
                return next >= tokens.size() ? Fail("input '" + input.name + "' needs " +
                                                    std::to_string(kind->components) + " values")
                                             : false;
        // Takes the rest in pairs, in either order; a repeated word overwrites the earlier value.
        // A bad number falls through to the Fail below, whose message replaces the one from
        // Number.
        for (; next + 1 < tokens.size(); next += 2)
        {
            if (tokens[next] == "min" && Number(tokens[next + 1], input.minimum))
                continue;
            if (tokens[next] == "max" && Number(tokens[next + 1], input.maximum))
                continue;
            return Fail("'min <value>' or 'max <value>' expected after the values");
        }
        // A single word left over, such as "min" without its value, does not enter the loop and is
        // caught here.
        if (next != tokens.size())
            return Fail("'min <value>' or 'max <value>' expected after the values");
        package.inputs.push_back(input);
        return true;
    }

    // node <name> <kind> <arguments>
    bool Node(const std::vector<std::string>& tokens, ProceduralPackage& package)
    {
        if (tokens.size() < 3)
            return Fail("node <name> <kind> <arguments> expected");
        if (m_Nodes.count(tokens[1]) != 0)
            return Fail("node '" + tokens[1] + "' is declared twice");
        ProceduralNode node;
        const std::string& kind = tokens[2];
        // Cannot wrap, since at least three words were required above. The branches test this
        // count before they call argument(i), which has no bounds check of its own.
        const size_t arguments = tokens.size() - 3;
        auto argument = [&](size_t i) -> const std::string& { return tokens[3 + i]; };
        bool ok = true;
        // Each branch matches the kind together with its argument count, so a known kind with the
        // wrong count ends in the final else, like an unknown kind.
        if (kind == "constant" && arguments == 4)
        {
            node.kind = kNodeConstant;
            for (size_t i = 0; i < 4 && ok; ++i)
                ok = Number(argument(i), node.params[i]);
        }
        else if (kind == "noise" && arguments == 1)
        {
            node.kind = kNodeNoise;
            ok = Number(argument(0), node.params[0]);
        }
        else if (kind == "gradient" && (arguments == 2 || (arguments == 3 && argument(2) == "vertical")))
        {
            // params[0] holds the direction: 1 when the optional word "vertical" is given,
            // otherwise 0.
            node.kind = kNodeGradient;
            ok = NodeIndex(argument(0), node.first) && NodeIndex(argument(1), node.second);
            node.params[0] = arguments == 3 ? 1.0f : 0.0f;
        }
        else if (kind == "mix" && arguments == 3)
        {
            // Shares its node kind with multiply and add, which set params[0] to 1 and 2. Here
            // params[0] stays at the node's default and the third argument goes into params[1].
            node.kind = kNodeBlend;
            ok = NodeIndex(argument(0), node.first) && NodeIndex(argument(1), node.second) &&
                 Number(argument(2), node.params[1]);
        }
        else if ((kind == "multiply" || kind == "add") && arguments == 2)
        {
            node.kind = kNodeBlend;
            node.params[0] = kind == "multiply" ? 1.0f : 2.0f;
            ok = NodeIndex(argument(0), node.first) && NodeIndex(argument(1), node.second);
        }
        else if (kind == "levels" && arguments == 3)
        {
            node.kind = kNodeLevels;
            ok = NodeIndex(argument(0), node.first) && Number(argument(1), node.params[0]) &&
                 Number(argument(2), node.params[1]);
        }
        else if ((kind == "image" || kind == "value") && arguments == 1)
        {
            // Both words store the index of an input declared earlier; only the node kind tells
            // them apart.
            node.kind = kind == "image" ? kNodeImageInput : kNodeInputValue;
            ok = InputIndex(package, argument(0), node.input);
        }
        else if (kind == "time" && arguments == 0)
            node.kind = kNodeTime;
        else
            return Fail("unknown node '" + kind + "' or wrong arguments (see Tools/README.md)");
        // The helper that failed has written the message already.
        if (!ok)
            return false;
        // The size before the push is the index the node is about to get: 0 for the first.
        // Swapping this with the push would shift each name by one.
        m_Nodes[tokens[1]] = uint32_t(package.nodes.size());
        package.nodes.push_back(node);
        return true;
    }

    // output <uid> <name> <node> [usage <n>]
    bool Output(const std::vector<std::string>& tokens, ProceduralPackage& package)
    {
        ProceduralPackageOutput output;
        // Four words, or six with "usage" as the fifth; five words are refused.
        if (tokens.size() != 4 && !(tokens.size() == 6 && tokens[4] == "usage"))
            return Fail("output <uid> <name> <node> [usage <n>] expected");
        if (!Unsigned(tokens[1], output.uid) || !NodeIndex(tokens[3], output.node))
            return false;
        // The identifier is what alteredOutputs lists and what the texture's UID is built from, so
        // two outputs may not share one.
        if (FindProceduralOutput(package, output.uid) != kProceduralNone)
            return Fail("output identifier " + tokens[1] + " is used twice");
        output.name = tokens[2];
        // Stays 0 when no usage is given. It is read as a float and cut to a whole number below,
        // so "2.7" becomes 2.
        float usage = 0;
        if (tokens.size() == 6 && !Number(tokens[5], usage))
            return false;
        output.usage = uint32_t(usage);
        package.outputs.push_back(output);
        return true;
    }

    // An input alters the outputs whose nodes read it; "$outputsize" alters every output, "$randomseed"
    // those with noise and "$time" those with a time node.
    static void ComputeAlteredOutputs(ProceduralPackage& package)
    {
        // These three inputs are optional; each is kProceduralNone when the graph does not declare
        // it, and is then left out below.
        const uint32_t sizeInput = FindProceduralInput(package, "$outputsize");
        const uint32_t seedInput = FindProceduralInput(package, "$randomseed");
        const uint32_t timeInput = FindProceduralInput(package, "$time");
        // Per node, the inputs it depends on (nodes read only earlier nodes).
        std::vector<std::set<uint32_t>> reads(package.nodes.size());
        // Ascending order matters: a node's sources have smaller indexes, so their sets are
        // complete when they are merged. With noise as node 0 and levels as node 1 reading it,
        // node 1 inherits the seed input from node 0.
        for (size_t i = 0; i < package.nodes.size(); ++i)
        {
            const ProceduralNode& node = package.nodes[i];
            for (uint32_t source : {node.first, node.second})
                if (source != kProceduralNone)
                    reads[i].insert(reads[source].begin(), reads[source].end());
            if (ProceduralNodeReadsInput(node.kind))
                reads[i].insert(node.input);
            if (node.kind == kNodeNoise && seedInput != kProceduralNone)
                reads[i].insert(seedInput);
            if (node.kind == kNodeTime && timeInput != kProceduralNone)
                reads[i].insert(timeInput);
        }
        for (const ProceduralPackageOutput& output : package.outputs)
        {
            // A set, so an input reached along several paths lists the output once. It is a copy,
            // which leaves the node's own set as it was computed.
            std::set<uint32_t> inputs = reads[output.node];
            if (sizeInput != kProceduralNone)
                inputs.insert(sizeInput);
            // Outputs are walked in package order, so each input's alteredOutputs follows that
            // order too.
            for (uint32_t input : inputs)
                package.inputs[input].alteredOutputs.push_back(output.uid);
        }
    }

    // Held by reference, like the error string: both must outlive the compiler.
    const std::string& m_Name;
    std::string& m_Error;
    // Counted by Compile and read by Fail, which puts it in the message.
    int m_Line = 0;
    // Node name to its index in package.nodes.
    std::map<std::string, uint32_t> m_Nodes;
};

// ---- Description values ------------------------------------------------------------------------------

DescriptionValue Number(double value, int line)
{
    DescriptionValue result = NumberValue(value);
    result.line = line;
    return result;
}

// A double holds whole numbers exactly only up to 53 bits, so the exact value is stored beside it
// in the integer fields. From 2^63 on, the signed field holds the same bits as a negative number
// while isNegative stays false.
DescriptionValue Unsigned64(UInt64 value, int line)
{
    DescriptionValue result = Number(double(value), line);
    result.isInteger = true;
    result.unsignedInteger = value;
    result.integer = SInt64(value);
    result.isNegative = false;
    return result;
}

DescriptionValue Text(const std::string& text, int line)
{
    DescriptionValue result;
    result.kind = DescriptionValue::kString;
    result.text = text;
    result.line = line;
    return result;
}

DescriptionValue Record(std::vector<DescriptionField> fields, int line)
{
    DescriptionValue result;
    result.kind = DescriptionValue::kRecord;
    result.fields = std::move(fields);
    result.line = line;
    return result;
}

DescriptionValue Array(std::vector<DescriptionValue> elements, int line)
{
    DescriptionValue result;
    result.kind = DescriptionValue::kArray;
    result.elements = std::move(elements);
    result.line = line;
    return result;
}

// The file ID is 0 in each reference made here; only the path ID varies.
DescriptionValue Reference(SInt32 pathID, int line)
{
    return Record({{"m_FileID", Number(0, line)}, {"m_PathID", Number(pathID, line)}}, line);
}

// Compares the whole path and returns the first match, or null. The pointer leads into the
// object's own list, so it is valid only while that list stays unchanged.
const DescriptionAssignment* FindAssignment(const DescriptionObject& object, const char* path)
{
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == path)
            return &assignment;
    return nullptr;
}

// The index is the input's position in package.inputs and becomes internalIndex, so callers must
// pass the inputs' own order.
DescriptionValue DescribeInput(const ProceduralPackageInput& input, uint32_t index, int line)
{
    std::vector<DescriptionValue> altered, enums;
    for (uint32_t uid : input.alteredOutputs)
        altered.push_back(Number(uid, line));
    for (const ProceduralEnumItem& item : input.enumValues)
        enums.push_back(Record({{"value", Number(item.value, line)}, {"text", Text(item.text, line)}}, line));
    // A finite range asks for clamping (flag 0x10); every input is pushed at the first generation (0x8).
    const bool ranged = input.minimum > -FLT_MAX || input.maximum < FLT_MAX;
    // All four components are written whatever the input's kind; those the text did not give keep
    // their defaults.
    const DescriptionValue value = Record({{"scalar[0]", Number(input.value[0], line)},
                                           {"scalar[1]", Number(input.value[1], line)},
                                           {"scalar[2]", Number(input.value[2], line)},
                                           {"scalar[3]", Number(input.value[3], line)}},
                                          line);
    // An input with "min 0" counts as ranged and gets flags 0x18, that is 0x10 and 0x8 together;
    // one without either limit gets 0x8.
    return Record({{"name", Text(input.name, line)},
                   {"label", Text(input.label, line)},
                   {"group", Text(input.group, line)},
                   {"type", Number(input.type, line)},
                   {"value", value},
                   {"internalType", Number(input.internalType, line)},
                   {"internalIndex", Number(index, line)},
                   {"internalIdentifier", Number(0, line)},
                   {"minimum", Number(input.minimum, line)},
                   {"maximum", Number(input.maximum, line)},
                   {"step", Number(input.step, line)},
                   {"flags", Number(ranged ? 0x18 : 0x8, line)},
                   {"alteredTexturesUID", Array(altered, line)},
                   {"enumValues", Array(enums, line)}},
                  line);
}

// Sixteen bytes of the SHA-1 of the package and the material's path ID: the output cache's folder.
DescriptionValue DescribeHash(const std::vector<uint8_t>& package, SInt32 pathID, int line)
{
    // The path ID is appended as four bytes, lowest first: 258 adds 2, 1, 0, 0. Two materials
    // using the same package thus hash different data.
    std::vector<uint8_t> bytes = package;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(UInt32(pathID) >> shift));
    const EngineString digest = GenerateHash(bytes.data(), bytes.size());
    std::vector<DescriptionField> fields;
    for (int i = 0; i < 16; ++i)
    {
        // The digest is hexadecimal text, so byte i comes from the two characters at 2 * i, and 16
        // bytes need 32 characters. A shorter digest gives zero bytes instead of reading past its
        // end.
        const unsigned value = digest.size() >= 32 ? unsigned(std::stoul(std::string(digest.c_str() + 2 * i, 2), nullptr, 16)) : 0u;
        fields.push_back({"bytes[" + std::to_string(i) + "]", Number(value, line)});
    }
    return Record(fields, line);
}
} // namespace

// The presence of "graph" alone decides. DescribeSubstanceArchive needs this to be true, because
// it uses that assignment without a null test.
bool IsSubstanceGraphDescription(const DescriptionObject& object)
{
    return FindAssignment(object, "graph") != nullptr;
}

// The same condition is what ProceduralMaterialPackageID needs before it is called.
bool IsProceduralMaterialDescription(const DescriptionObject& object)
{
    return FindAssignment(object, "package") != nullptr;
}

// Writes the package bytes only on success; on failure they stay as they were and the error holds
// the graph name, line and reason.
bool CompileProceduralGraph(const std::string& text, const std::string& graphName, std::vector<uint8_t>& package,
                            std::string& error)
{
    ProceduralPackage graph;
    GraphCompiler compiler(graphName, error);
    if (!compiler.Compile(text, graph))
        return false;
    package = WriteProceduralPackage(graph);
    return true;
}

// Expects an object that has a "graph" assignment. Hands the bytes back separately from the
// description, in the form DescribeProceduralMaterial takes them.
bool DescribeSubstanceArchive(const DescriptionObject& object, const std::string& sourceName,
                              DescriptionObject& described, std::vector<uint8_t>& package)
{
    const DescriptionReader reader(sourceName);
    const DescriptionAssignment* graph = FindAssignment(object, "graph");
    std::string graphPath;
    if (!reader.Text(graph->value, "graph", graphPath))
        return false;
    const std::string path = ResolveDescriptionPath(graphPath, sourceName);
    std::ifstream in(path);
    if (!in)
        return reader.Fail(graph->line, "cannot read '" + path + "'");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // The resolved path serves as the graph name, so a compile error points into the graph file.
    // It is printed as it is, since reader.Fail would add the description's position instead.
    if (!CompileProceduralGraph(text.str(), path, package, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // Copied whole to keep the object's other fields; the assignments are then rebuilt in their
    // order without "graph", which m_PackageData replaces.
    described = object;
    described.assignments.clear();
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path != "graph")
            described.assignments.push_back(assignment);
    std::vector<DescriptionValue> bytes;
    for (uint8_t byte : package)
        bytes.push_back(Number(byte, graph->line));
    described.assignments.push_back({"m_PackageData", Array(bytes, graph->line), graph->line});
    return true;
}

// Reads just the reference, so that a caller can tell which package's bytes to pass to
// DescribeProceduralMaterial.
bool ProceduralMaterialPackageID(const DescriptionObject& object, const std::string& sourceName, SInt32& pathID)
{
    return DescriptionReader(sourceName).Reference(FindAssignment(object, "package")->value, "package", pathID);
}

// Puts the material first and then its textures, in output order. Each failure returns before
// anything is added, so the list is unchanged when the result is false.
bool DescribeProceduralMaterial(const DescriptionObject& object, const std::vector<uint8_t>& packageBytes,
                                const std::string& sourceName, std::vector<DescriptionObject>& described)
{
    const DescriptionReader reader(sourceName);
    ProceduralPackage package;
    ReadProceduralPackage(packageBytes.data(), packageBytes.size(), package);
    DescriptionObject material = object;
    material.assignments.clear();
    bool raw = false;
    bool bake = false;
    SInt32 packageID = 0;
    // "raw", "bake" and "package" are taken out here and the rest is carried over. They may come
    // in any order, as they are not used until the loop is done.
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        if (assignment.path == "raw")
        {
            if (!reader.Bool(assignment.value, "raw", raw))
                return false;
        }
        else if (assignment.path == "bake")
        {
            if (!reader.Bool(assignment.value, "bake", bake))
                return false;
        }
        else if (assignment.path == "package")
        {
            if (!reader.Reference(assignment.value, "package", packageID))
                return false;
        }
        else
            material.assignments.push_back(assignment);
    }
    const int line = object.line;
    std::vector<BakedProceduralOutput> baked;
    std::string bakeError;
    // The results are indexed by output position further down, so they must match package.outputs
    // one for one.
    if (bake && !BakeProceduralOutputs(packageBytes, raw, baked, bakeError))
        return reader.Fail(line, "bake: " + bakeError);
    std::vector<DescriptionValue> inputs, textures;
    for (uint32_t i = 0; i < package.inputs.size(); ++i)
        inputs.push_back(DescribeInput(package.inputs[i], i, line));
    for (size_t i = 0; i < package.outputs.size(); ++i)
    {
        const ProceduralPackageOutput& output = package.outputs[i];
        DescriptionObject texture;
        texture.className = "ProceduralTexture";
        // Textures take the path IDs right after the material's: a material at 100 with three
        // outputs uses 101 to 103, so the description must keep those free.
        texture.pathID = object.pathID + SInt32(i) + 1;
        texture.line = line;
        // The texture UID carries the output's identifier in both halves: 3 becomes 3 * 2^32 + 3 =
        // 12884901891. Widening to 64 bits must come before the shift, as shifting a 32-bit value
        // by 32 is undefined.
        texture.assignments = {{"m_Name", Text(output.name, line), line},
                               {"m_SubstanceMaterial", Reference(object.pathID, line), line},
                               {"m_SubstanceTextureUID", Unsigned64(UInt64(output.uid) << 32 | output.uid, line), line},
                               {"Type", Number(output.usage, line), line},
                               {"Format", Number(raw ? 1 : 0, line), line},
                               // The usage mode is what picks the output's channel order when it is linked.
                               {"m_LightmapFormat", Number(output.usage, line), line}};
        if (bake)
        {
            std::vector<DescriptionValue> bytes;
            for (UInt8 byte : baked[i].data)
                bytes.push_back(Number(byte, line));
            texture.assignments.push_back({"m_BakedData", Array(bytes, line), line});
            texture.assignments.push_back({"m_BakedParameters",
                                           Record({{"width", Number(baked[i].width, line)},
                                                   {"height", Number(baked[i].height, line)},
                                                   {"mipLevels", Number(baked[i].mipLevels, line)},
                                                   {"textureFormat", Number(baked[i].textureFormat, line)}},
                                                  line),
                                           line});
        }
        described.push_back(texture);
        // Added in step with the outputs, so entry i of m_Textures refers to output i.
        textures.push_back(Reference(texture.pathID, line));
    }
    // The size the outputs start at, from the package's "$outputsize" (log2 of each side).
    const uint32_t size = FindProceduralInput(package, "$outputsize");
    // The exponents are passed on as they are: an input of 9 and 8 gives m_Width 9 and m_Height 8,
    // not 512 and 256. Without the input neither is written.
    if (size != kProceduralNone)
        material.assignments.insert(material.assignments.begin(),
                                    {{"m_Width", Number(int(package.inputs[size].value[0]), line), line},
                                     {"m_Height", Number(int(package.inputs[size].value[1]), line), line}});
    // Inserted in front of the size, so the final order is package, textures, inputs, hash, then
    // width and height if present, then the assignments carried over from the description.
    material.assignments.insert(material.assignments.begin(),
                                {{"m_SubstancePackage", Reference(packageID, line), line},
                                 {"m_Textures", Array(textures, line), line},
                                 {"m_Inputs", Array(inputs, line), line},
                                 {"m_Hash", DescribeHash(packageBytes, object.pathID, line), line}});
    described.insert(described.begin(), material);
    return true;
}
