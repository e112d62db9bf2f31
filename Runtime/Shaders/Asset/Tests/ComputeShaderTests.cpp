// Compute shaders and compute buffers: the stored form (generated tree, files of both byte orders written by
// the asset tool and loaded through the persistent manager), the device resources a load makes, values
// set by name into the constant buffers, textures and buffers bound per kernel, dispatching with the dirty
// constant buffers sent per kernel, shaders beyond the device tables refused, devices without compute,
// and the buffers' data calls cut to whole elements.

#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Kernel 0 "KMain" uses "Params" (64 bytes) and "Shared"; kernel 1 "KOther" uses "Shared" and "Second".
// The code bytes stand in for a compiled kernel: the devices here do not run them.
const char* const kDescription = R"(
object ComputeShader 1 {
    m_Name = "Doubler"
    kernels = [
        {
            name = { name = "KMain" }
            cbs = [ { name = { name = "Params" } bindPoint = 0 } { name = { name = "Shared" } bindPoint = 1 }
                    { name = { name = "NotDeclared" } bindPoint = 5 } ]
            textures = [ { name = { name = "_Input" } bindPoint = 0x00030002 } ]
            builtinSamplers = [ { sampler = 7 bindPoint = 4 } ]
            inBuffers = [ { name = { name = "source" } bindPoint = 3 } ]
            outBuffers = [ { name = { name = "result" } bindPoint = 1 } { name = { name = "_Output" } bindPoint = 2 } ]
            code = "DXBC\x01\x02\x03\x04\x05"
        }
        {
            name = { name = "KOther" }
            cbs = [ { name = { name = "Second" } bindPoint = 2 } { name = { name = "Shared" } bindPoint = 0 } ]
            code = "DXBC\x09"
        }
    ]
    constantBuffers = [
        { name = { name = "Params" } byteSize = 64
          params = [ { name = { name = "scale" } type = 0 offset = 60 arraySize = 0 rowCount = 1 colCount = 1 }
                     { name = { name = "origin" } type = 0 offset = 0 rowCount = 1 colCount = 4 } ] }
        { name = { name = "Shared" } byteSize = 16
          params = [ { name = { name = "time" } offset = 4 } ] }
        { name = { name = "Second" } byteSize = 32
          params = [ { name = { name = "gain" } offset = 16 } { name = { name = "time" } offset = 0 } ] }
    ]
}
)";

// Beyond what the device tables hold, for the refusal cases: path ID and the object's own fields.
struct OversizedCase
{
    const char* label;
    int pathID;
    const char* error; // null: loads
};
const OversizedCase kOversizedCases[] = {
    {"sixteen textures", 10, nullptr},
    {"seventeen input buffers", 11,
     "Compute shader 'Big': kernel 'K' has 17 entries in inBuffers; at most 16 are supported"},
    {"seventeen constant buffers", 12, "Compute shader 'Big' declares 17 constant buffers; at most 16 are supported"},
    {"negative size", 13, "Compute shader 'Big': constant buffer 'c' has a size of -16 bytes (0 to 65536 are supported)"},
    {"huge size", 14,
     "Compute shader 'Big': constant buffer 'c' has a size of 2147483647 bytes (0 to 65536 are supported)"},
};

// Object 1 as above; object 2 the same with "scale" at an offset near int's limit and the first "time" at a
// negative one; objects 10 to 14 the oversized cases.
std::string Description()
{
    std::string text = kDescription;
    std::string hostile = kDescription;
    hostile.replace(hostile.find("ComputeShader 1"), 15, "ComputeShader 2");
    hostile.replace(hostile.find("offset = 60"), 11, "offset = 2147483646");
    hostile.replace(hostile.find("offset = 4 }"), 10, "offset = -4");
    text += hostile;

    std::string sixteen, seventeen, seventeenCBs;
    for (int i = 0; i < 17; ++i)
    {
        const std::string entry = "{ name = { name = \"t" + std::to_string(i) + "\" } bindPoint = 0 } ";
        if (i < 16)
            sixteen += entry;
        seventeen += entry;
        seventeenCBs += "{ name = { name = \"c" + std::to_string(i) + "\" } byteSize = 16 } ";
    }
    const std::string fields[] = {
        "kernels = [ { name = { name = \"K\" } textures = [ " + sixteen + "] } ]",
        "kernels = [ { name = { name = \"K\" } inBuffers = [ " + seventeen + "] } ]",
        "constantBuffers = [ " + seventeenCBs + "] kernels = [ { name = { name = \"K\" } } ]",
        "constantBuffers = [ { name = { name = \"c\" } byteSize = -16 } ] kernels = [ { name = { name = \"K\" } } ]",
        "constantBuffers = [ { name = { name = \"c\" } byteSize = 2147483647 } ] kernels = [ { name = { name = \"K\" } } ]",
    };
    for (size_t i = 0; i < std::size(fields); ++i)
        text += "object ComputeShader " + std::to_string(kOversizedCases[i].pathID) + " { m_Name = \"Big\" " +
                fields[i] + " }\n";
    // Object 20: the smallest sound kernel (a header, no chunks) between two that are no container: one
    // cut inside its header, one whose header states 52 bytes and whose program chunk is cut off at 44.
    text += R"(object ComputeShader 20 { m_Name = "Mixed" kernels = [
        { name = { name = "KBroken" } code = "DXBC\x01\x02" }
        { name = { name = "KSound" } code = "DXBC\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00" }
        { name = { name = "KCut" } code = "DXBC\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x34\x00\x00\x00\x01\x00\x00\x00\x24\x00\x00\x00SHEX\x08\x00\x00\x00" } ] }
)";
    return text;
}

FastPropertyName Name(const char* name)
{
    return MakeFastPropertyName(name);
}

std::vector<std::string> LinesBeginning(const RecordingGfxDevice& device, const char* prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : device.GetLog())
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

class ComputeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Environment.reset(new ShaderTestEnvironment());
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasComputeShaders = true;
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Environment.reset();
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(nullptr);
    }

    // The asset tool writes the description once a byte order for the whole suite.
    static void SetUpTestSuite()
    {
        s_Folder = new ScratchFolder;
        for (const char* order : {"little", "big"})
        {
            std::ofstream(s_Folder->File(std::string("compute-") + order + ".txt"))
                << "byteorder " << order << "\n"
                << Description();
            const std::string command = std::string("'") + SHADER_TEST_ASSET_TOOL + "' build '" +
                                        s_Folder->File(std::string("compute-") + order + ".txt") + "' '" +
                                        s_Folder->File(std::string("compute-") + order + ".assets") + "'";
            s_Built = std::system(command.c_str()) == 0;
            if (!s_Built)
                return;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_Folder;
        s_Folder = nullptr;
    }

    // The object of that path ID from the file of that byte order.
    ComputeShader* LoadFromTool(const char* byteOrder, int pathID = 1)
    {
        if (!s_Built)
            return nullptr;
        PPtr<ComputeShader> shader;
        shader.SetInstanceID(m_Persistent.GetInstanceIDFromPathAndFileID(
            s_Folder->File(std::string("compute-") + byteOrder + ".assets"), pathID));
        ComputeShader* loaded = shader.Get();
        if (loaded != nullptr)
            m_Objects.push_back(loaded);
        return loaded;
    }

    ComputeShader* Load(int pathID = 1)
    {
        ComputeShader* shader = LoadFromTool("little", pathID);
        m_Device.ClearLog();
        return shader;
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    GraphicsCaps m_SavedCaps;
    TestPersistentManager m_Persistent;
    std::vector<Object*> m_Objects;
    static inline ScratchFolder* s_Folder = nullptr;
    static inline bool s_Built = false;
};
} // namespace

TEST_F(ComputeShaderTest, GeneratedTreeNamesEveryStoredField)
{
    Rows expected;
    const auto name = [&](int depth)
    {
        expected.push_back(Row(depth, "name", "FastPropertyName", -1, 0x8000));
        expected.push_back(Row(depth + 1, "name", "string", -1, 0x8000));
        expected.push_back(Row(depth + 2, "Array", "Array", -1, 0x4001, 1, true));
        expected.push_back(Row(depth + 3, "size", "SInt32", 4, 0x1));
        expected.push_back(Row(depth + 3, "data", "char", 1, 0x1));
    };
    // A vector's head; its "data" row and the element's fields follow at depth + 2.
    const auto vector = [&](int depth, const char* field, int flags, int arrayFlags)
    {
        expected.push_back(Row(depth, field, "vector", -1, flags));
        expected.push_back(Row(depth + 1, "Array", "Array", -1, arrayFlags, 1, true));
        expected.push_back(Row(depth + 2, "size", "SInt32", 4, 0));
    };
    const auto ints = [&](int depth, std::initializer_list<const char*> fields)
    {
        for (const char* field : fields)
            expected.push_back(Row(depth, field, "SInt32", 4, 0));
    };
    const auto resources = [&](const char* field)
    {
        vector(4, field, 0x8000, 0x8000);
        expected.push_back(Row(6, "data", "ComputeShaderResource", -1, 0x8000));
        name(7);
        ints(7, {"bindPoint"});
    };

    expected.push_back(Row(0, "Base", "ComputeShader", -1, 0x8000));
    AppendString(expected, 1, "m_Name", 0x1);
    vector(1, "kernels", 0x8000, 0x8000);
    expected.push_back(Row(3, "data", "ComputeShaderKernel", -1, 0x8000));
    name(4);
    resources("cbs");
    resources("textures");
    vector(4, "builtinSamplers", 0, 0);
    expected.push_back(Row(6, "data", "ComputeShaderBuiltinSampler", 8, 0));
    ints(7, {"sampler", "bindPoint"});
    resources("inBuffers");
    resources("outBuffers");
    vector(4, "code", 0x4000, 0); // the bytes are followed by the alignment
    expected.push_back(Row(6, "data", "UInt8", 1, 0));
    vector(1, "constantBuffers", 0x8000, 0x8000);
    expected.push_back(Row(3, "data", "ComputeShaderCB", -1, 0x8000));
    name(4);
    ints(4, {"byteSize"});
    vector(4, "params", 0x8000, 0x8000);
    expected.push_back(Row(6, "data", "ComputeShaderParam", -1, 0x8000));
    name(7);
    ints(7, {"type", "offset", "arraySize", "rowCount", "colCount"});

    ScopedObject object(Object::Produce(ClassID(ComputeShader)));
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    EXPECT_EQ(FlattenTree(tree), expected);
}

TEST_F(ComputeShaderTest, ToolFilesOfBothByteOrdersLoadTheSameShader)
{
    std::vector<std::vector<UInt8>> streams;
    for (const char* order : {"little", "big"})
    {
        SCOPED_TRACE(order);
        m_Device.ClearLog();
        ComputeShader* shader = LoadFromTool(order);
        ASSERT_NE(shader, nullptr);
        EXPECT_STREQ("Doubler", shader->GetName());
        ASSERT_EQ(2u, shader->GetKernels().size());
        const ComputeShaderKernel& main = shader->GetKernels()[0];
        EXPECT_STREQ("KMain", main.name.GetName());
        EXPECT_EQ(std::vector<UInt8>({'D', 'X', 'B', 'C', 1, 2, 3, 4, 5}), main.code);
        ASSERT_EQ(1u, main.textures.size());
        EXPECT_EQ(0x00030002, main.textures[0].bindPoint);
        ASSERT_EQ(1u, main.builtinSamplers.size());
        EXPECT_EQ(7, main.builtinSamplers[0].sampler);
        ASSERT_EQ(2u, main.outBuffers.size());
        EXPECT_STREQ("_Output", main.outBuffers[1].name.GetName());
        ASSERT_EQ(3u, shader->GetConstantBuffers().size());
        const ComputeShaderParam& scale = shader->GetConstantBuffers()[0].params[0];
        EXPECT_STREQ("scale", scale.name.GetName());
        EXPECT_EQ(60, scale.offset);
        EXPECT_EQ(1, scale.colCount);
        EXPECT_EQ(16, shader->GetConstantBuffers()[1].byteSize);

        // One program a kernel, one device buffer a declared constant buffer.
        const std::string first = std::to_string(1 + 5 * streams.size()); // each load makes five objects
        const std::string second = std::to_string(2 + 5 * streams.size());
        const std::vector<std::string> expected = {"CreateComputeProgram(9) = " + first,
                                                   "CreateComputeProgram(5) = " + second,
                                                   "CreateComputeConstantBuffers(3: 64 16 32)"};
        EXPECT_EQ(m_Device.GetLog(), expected);
        EXPECT_EQ(0, shader->FindKernel(Name("KMain")));
        EXPECT_EQ(1, shader->FindKernel(Name("KOther")));

        // The same bytes in the native order from either file.
        const dynamic_array<UInt8> written = WriteSwappedObject(*shader);
        streams.emplace_back(written.begin(), written.end());
    }
    EXPECT_EQ(streams[0], streams[1]);

    // Loading again releases what the first load made before making it anew.
    ComputeShader* shader = static_cast<ComputeShader*>(m_Objects.back());
    m_Device.ClearLog();
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    const std::vector<std::string> again = {"DestroyComputeProgram(6)", "DestroyComputeProgram(7)",
                                            "DestroyComputeConstantBuffers(3)", "CreateComputeProgram(9) = 11",
                                            "CreateComputeProgram(5) = 12",
                                            "CreateComputeConstantBuffers(3: 64 16 32)"};
    EXPECT_EQ(m_Device.GetLog(), again);
}

TEST_F(ComputeShaderTest, UnknownKernelAndOutOfRangeIndicesDoNothing)
{
    ComputeShader* shader = Load();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(-1, shader->FindKernel(Name("NoSuchKernel")));
    for (int kernel : {-1, 2, INT_MAX})
    {
        shader->DispatchComputeShader(kernel, 1, 1, 1);
        shader->SetTextureParam(kernel, Name("_Input"), 5);
        shader->SetBufferParam(kernel, Name("source"), 5);
    }
    EXPECT_TRUE(m_Device.GetLog().empty());
}

TEST_F(ComputeShaderTest, ValuesAreWrittenOnlyWhereTheyFitTheirBuffer)
{
    ComputeShader* shader = Load();
    ASSERT_NE(shader, nullptr);
    const float vector[4] = {1, 2, 3, 4};

    // "scale" sits at 60 of 64 bytes: a float fits, a vector does not.
    shader->SetValueParam(Name("scale"), 16, vector);
    EXPECT_EQ(0u, shader->GetDirtyMask());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0, shader->GetConstantBufferData()[i]) << i;
    const float scale = 2.5f;
    shader->SetValueParam(Name("scale"), 4, &scale);
    EXPECT_EQ(0x1u, shader->GetDirtyMask());
    float stored = 0;
    std::memcpy(&stored, shader->GetConstantBufferData() + 60, 4);
    EXPECT_EQ(2.5f, stored);

    // A name in two buffers is written into each, at each buffer's own offset.
    const float time = 7.0f;
    shader->SetValueParam(Name("time"), 4, &time);
    EXPECT_EQ(0x7u, shader->GetDirtyMask());
    std::memcpy(&stored, shader->GetConstantBufferData() + 64 + 4, 4);
    EXPECT_EQ(7.0f, stored);
    std::memcpy(&stored, shader->GetConstantBufferData() + 80 + 0, 4);
    EXPECT_EQ(7.0f, stored);

    // A vector at the start of its buffer fits.
    shader->SetValueParam(Name("origin"), 16, vector);
    EXPECT_EQ(0, std::memcmp(shader->GetConstantBufferData(), vector, 16));
}

TEST_F(ComputeShaderTest, OffsetsNearIntsLimitOrBelowZeroWriteNothing)
{
    ComputeShader* shader = Load(2);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(2147483646, shader->GetConstantBuffers()[0].params[0].offset);
    ASSERT_EQ(-4, shader->GetConstantBuffers()[1].params[0].offset);
    const float value = 1.0f;
    shader->SetValueParam(Name("scale"), 4, &value);
    shader->SetValueParam(Name("time"), 4, &value);
    EXPECT_EQ(0u, shader->GetDirtyMask());
    for (int i = 0; i < 64 + 16 + 32; ++i)
        ASSERT_EQ(0, shader->GetConstantBufferData()[i]) << i;
}

TEST_F(ComputeShaderTest, DispatchSendsDirtyBuffersAndClearsOnlyTheKernelsOwn)
{
    ComputeShader* shader = Load();
    ASSERT_NE(shader, nullptr);
    const float value = 3.0f;
    shader->SetValueParam(Name("time"), 4, &value); // "Shared" and "Second"
    shader->SetValueParam(Name("gain"), 4, &value); // "Second"
    ASSERT_EQ(0x6u, shader->GetDirtyMask());

    shader->DispatchComputeShader(0, 8, 4, 1);
    // "Second" is not KMain's: it stays dirty for KOther; the undeclared name binds nothing.
    EXPECT_EQ(0x4u, shader->GetDirtyMask());
    shader->DispatchComputeShader(1, 2, 1, 1);
    EXPECT_EQ(0u, shader->GetDirtyMask());
    shader->DispatchComputeShader(1, 2, 1, 1);

    const std::vector<std::string> expected = {
        "UpdateComputeConstantBuffers(3, 0x6, 112, [0+64@0 64+16@1 80+32@-1])",
        "UpdateComputeResources(textures [0@196610], samplers [0x70004], in [0@3], out [0/0@0x1 0/0@0x2])",
        "DispatchComputeProgram(8, 4, 1)",
        "UpdateComputeConstantBuffers(3, 0x4, 112, [0+64@-1 64+16@0 80+32@2])",
        "UpdateComputeResources(textures [], samplers [], in [], out [])",
        "DispatchComputeProgram(2, 1, 1)",
        "UpdateComputeConstantBuffers(3, 0x0, 112, [0+64@-1 64+16@0 80+32@2])",
        "UpdateComputeResources(textures [], samplers [], in [], out [])",
        "DispatchComputeProgram(2, 1, 1)"};
    EXPECT_EQ(m_Device.GetLog(), expected);
}

TEST_F(ComputeShaderTest, TexturesAndBuffersBindByNameOnTheirKernel)
{
    ComputeShader* shader = Load();
    ASSERT_NE(shader, nullptr);
    shader->SetTextureParam(0, Name("_Input"), 11);
    shader->SetBufferParam(0, Name("source"), 12);
    shader->SetBufferParam(0, Name("result"), 13);
    shader->SetTextureParam(0, Name("_Output"), 14);  // an output texture: bit 31 on its bind point
    shader->SetTextureParam(1, Name("_Input"), 99);   // not KOther's
    shader->SetBufferParam(0, Name("NoSuchName"), 99);
    shader->DispatchComputeShader(0, 1, 1, 1);
    shader->SetBufferParam(0, Name("_Output"), 15);   // a buffer again: the bit goes
    shader->DispatchComputeShader(0, 1, 1, 1);

    const std::vector<std::string> resources = LinesBeginning(m_Device, "UpdateComputeResources");
    const std::vector<std::string> expected = {
        "UpdateComputeResources(textures [11@196610], samplers [0x70004], in [12@3], out [13/0@0x1 0/14@0x80000002])",
        "UpdateComputeResources(textures [11@196610], samplers [0x70004], in [12@3], out [13/0@0x1 15/14@0x2])"};
    EXPECT_EQ(resources, expected);
}

TEST_F(ComputeShaderTest, ShadersBeyondTheDeviceTablesAreRefusedByName)
{
    for (const OversizedCase& c : kOversizedCases)
    {
        SCOPED_TRACE(c.label);
        m_Device.ClearLog();
        LogCatcher log;
        ComputeShader* shader = LoadFromTool("little", c.pathID);
        ASSERT_NE(shader, nullptr);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(log.All().empty());
            EXPECT_EQ(0, shader->FindKernel(Name("K")));
            continue;
        }
        EXPECT_TRUE(log.Contains(c.error)) << (log.All().empty() ? "no message" : log.All().front());
        EXPECT_EQ(-1, shader->FindKernel(Name("K")));
        const float value = 1.0f;
        shader->SetValueParam(Name("c"), 4, &value);
        shader->DispatchComputeShader(0, 1, 1, 1);
        EXPECT_TRUE(m_Device.GetLog().empty());
    }
}

// Direct3D 11 hands a kernel's code to the system: a kernel that is no sound container is refused by name
// before the device sees it; the sound kernel beside it is created and dispatches, and dispatching a
// refused one hands the device no program.
TEST_F(ComputeShaderTest, KernelsThatAreNoContainerAreRefusedBeforeDirect3D11SeesThem)
{
    struct ProgramRecordingDevice : RecordingGfxDevice
    {
        ProgramRecordingDevice() : RecordingGfxDevice(kGfxRendererD3D11) {}
        ComputeProgramHandle CreateComputeProgram(const UInt8* code, int codeSize) override
        {
            created.push_back(RecordingGfxDevice::CreateComputeProgram(code, codeSize));
            return created.back();
        }
        void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override
        {
            dispatched.push_back(program);
            RecordingGfxDevice::DispatchComputeProgram(program, x, y, z);
        }
        std::vector<ComputeProgramHandle> created, dispatched;
    } d3d11;
    SetGfxDevice(&d3d11);
    LogCatcher log;
    ComputeShader* shader = LoadFromTool("little", 20);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ((std::vector<std::string>{
                  "Compute shader 'Mixed': kernel 'KBroken' is no valid compiled kernel; it is not created",
                  "Compute shader 'Mixed': kernel 'KCut' is no valid compiled kernel; it is not created"}),
              log.All());
    const std::vector<std::string> created = LinesBeginning(d3d11, "CreateComputeProgram");
    ASSERT_EQ(1u, created.size());
    EXPECT_EQ(0u, created[0].find("CreateComputeProgram(32)"));

    ASSERT_EQ(1, shader->FindKernel(Name("KSound")));
    shader->DispatchComputeShader(1, 4, 1, 1);
    shader->DispatchComputeShader(shader->FindKernel(Name("KCut")), 4, 1, 1);
    EXPECT_EQ((std::vector<ComputeProgramHandle>{d3d11.created[0], nullptr}), d3d11.dispatched);
    EXPECT_EQ(2u, log.All().size());

    m_Objects.pop_back();
    DestroyObjectHighLevel(shader);
    SetGfxDevice(&m_Device);
}

// Files whose kernel count, or whose first kernel's name, claims more than the object's data holds: the
// reader refuses them with its error, and no shader with kernels comes of them.
TEST_F(ComputeShaderTest, DamagedFilesAreRefusedByTheReader)
{
    std::ifstream in(s_Folder->File("compute-little.assets"), std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The object starts with its name, "Doubler" (length, 7 letters, one byte of padding), then the count.
    const std::string nameRun = std::string("\x07\0\0\0Doubler", 11);
    const auto name = std::search(file.begin(), file.end(), nameRun.begin(), nameRun.end());
    ASSERT_NE(name, file.end());
    const size_t countAt = size_t(name - file.begin()) + 12;
    ASSERT_EQ(2, file[countAt]);

    std::vector<char> huge = file;
    huge[countAt] = char(0xFF), huge[countAt + 1] = char(0xFF), huge[countAt + 2] = char(0xFF),
    huge[countAt + 3] = 0x7F;
    std::vector<char> longName = file;
    ASSERT_EQ(5, longName[countAt + 4]); // "KMain"
    longName[countAt + 4] = char(0xF0), longName[countAt + 5] = char(0xFF), longName[countAt + 6] = char(0xFF),
    longName[countAt + 7] = 0x0F;

    int index = 0;
    for (const std::vector<char>* damaged : {&huge, &longName})
    {
        SCOPED_TRACE(damaged == &huge ? "huge count" : "long name");
        const std::string path = s_Folder->File("damaged" + std::to_string(index++) + ".assets");
        std::ofstream(path, std::ios::binary).write(damaged->data(), std::streamsize(damaged->size()));
        LogCatcher log;
        PPtr<ComputeShader> pointer;
        pointer.SetInstanceID(m_Persistent.GetInstanceIDFromPathAndFileID(path, 1));
        ComputeShader* shader = pointer.Get();
        EXPECT_FALSE(log.All().empty());
        if (shader != nullptr)
        {
            m_Objects.push_back(shader);
            EXPECT_EQ(-1, shader->FindKernel(Name("KMain")));
        }
    }
}

TEST_F(ComputeShaderTest, ComputeBufferDataIsCutToWholeElementsOfTheBuffer)
{
    ComputeBuffer plain(16, 4, 0);
    ComputeBuffer append(16, 4, kComputeBufferAppend);
    const std::vector<UInt8> bytes(1000, 1);
    std::vector<UInt8> out(1000);
    m_Device.ClearLog();
    plain.SetData(bytes.data(), 10);
    plain.SetData(bytes.data(), 1000);
    plain.SetData(bytes.data(), 3);    // less than one element: nothing
    plain.SetData(nullptr, 1000);
    plain.GetData(out.data(), 1000);
    ComputeBuffer::CopyCount(&plain, &append, 0);  // a plain buffer has no counter
    ComputeBuffer::CopyCount(&append, &plain, 8);
    ComputeBuffer::CopyCount(&append, nullptr, 8);

    const UInt32 p = plain.GetHandle(), a = append.GetHandle();
    const std::vector<std::string> expected = {
        "SetComputeBufferData(" + std::to_string(p) + ", 8)", "SetComputeBufferData(" + std::to_string(p) + ", 64)",
        "GetComputeBufferData(" + std::to_string(p) + ", 64)",
        "CopyComputeBufferCount(" + std::to_string(a) + ", " + std::to_string(p) + ", 8)"};
    EXPECT_EQ(m_Device.GetLog(), expected);
}

// Group counts the device would take unsigned, or beyond its limit, and buffers whose byte size an int
// cannot hold are refused with a message naming them; nothing reaches the device.
TEST_F(ComputeShaderTest, HostileGroupCountsAndOverflowingBuffersAreRefused)
{
    ComputeShader* shader = Load();
    ASSERT_NE(shader, nullptr);
    const int counts[][3] = {{-5, 1, 1}, {0, 1, 1}, {1, -1, 1}, {1, 1, 0}, {65536, 1, 1}, {1, 1, INT_MAX}, {INT_MIN, 1, 1}};
    for (const auto& count : counts)
    {
        m_Device.ClearLog();
        LogCatcher log;
        shader->DispatchComputeShader(0, count[0], count[1], count[2]);
        EXPECT_TRUE(log.Contains("kernel 'KMain' dispatched with")) << count[0] << " " << count[1] << " " << count[2];
        EXPECT_TRUE(m_Device.GetLog().empty());
    }
    m_Device.ClearLog();
    shader->DispatchComputeShader(0, 65535, 1, 1); // the limit itself goes through
    EXPECT_EQ(LinesBeginning(m_Device, "DispatchComputeProgram").size(), 1u);

    const int sizes[][2] = {{INT_MAX, 4}, {1 << 20, 1 << 12}, {4, INT_MAX}};
    for (const auto& size : sizes)
    {
        m_Device.ClearLog();
        LogCatcher log;
        ComputeBuffer huge(size[0], size[1], 0);
        const std::vector<UInt8> bytes(64, 1);
        huge.SetData(bytes.data(), 64);
        EXPECT_TRUE(log.Contains("are more than a buffer can hold")) << size[0] << " x " << size[1];
        EXPECT_EQ(huge.GetHandle(), 0u);
        EXPECT_TRUE(m_Device.GetLog().empty());
    }
}

// Devices without compute leave the caps' flag false (the OpenGL device's caps are checked with its own
// tests), and a dispatch then only logs the error.
TEST_F(ComputeShaderTest, NullDeviceDoesNotSupportComputeShaders)
{
    ComputeShader* shader = Load();
    ASSERT_NE(shader, nullptr);
    testing::internal::CaptureStdout();
    GfxDevice* null = CreateNullGfxDevice();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(GetGraphicsCaps().hasComputeShaders);
    LogCatcher log;
    shader->DispatchComputeShader(0, 1, 1, 1);
    EXPECT_TRUE(log.Contains("Platform does not support compute shaders"));
    EXPECT_TRUE(m_Device.GetLog().empty());
    ENGINE_DELETE(null, kMemGfxDevice);
}
