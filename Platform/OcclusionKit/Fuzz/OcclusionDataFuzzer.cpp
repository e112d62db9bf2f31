// libFuzzer target for the occlusion runtime: arbitrary bytes made into a database (a native block in
// either byte order, or a packed stream to expand) must end in null at worst, never in a crash or a read
// past the block; a database that is made then answers queries from inside, on the edge of and outside
// its scene, in the input's query mode, and box tests against the buffer they leave.
//
// Input: one mode byte (the query mode, bits 0 to 2), then the data's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes seeds there: rooms baked by the writer
// with plain, compressed and masked rows (the latter two with a visible-space grid) in both byte orders,
// some with object bounds, the same rooms with portal data for the portal walk, and a packed stream.

#include "Platform/OcclusionKit/OcclusionDataLayout.h"
#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Platform/OcclusionKit/Tests/PackedStreamWriter.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <cstring>
#include <vector>

namespace
{
const char kRooms[] = "room 0 0 0 10 4 10\nroom 10 0 0 20 4 10\nroom 20 0 0 30 4 10\nroom 0 0 10 30 4 20\n"
                      "doorway 0 1 door 4\ndoorway 1 3\n"
                      "object 0 2 0 2 3 1 3\nobject 1 12 0 2 13 1 3\nobject 2 22 0 2 23 1 3\nobject 3 5 0 15 6 1 16\n";

void WriteSeeds(const std::string& folder)
{
    int index = 0;
    for (const char* rows : {"plain", "compressed", "masked"})
        for (bool bigEndian : {false, true})
        {
            OcclusionWriterScene scene;
            std::string error;
            const std::string grid = std::string(rows) != "plain" ? "grid 6 1 4\n" : "";
            ReadOcclusionWriterScene(std::string(kRooms) + "rows " + rows + "\n" + grid, scene, error);
            scene.bigEndian = bigEndian;
            scene.objectBounds = index % 3 == 0;
            const std::vector<unsigned char> data = WriteOcclusionData(scene, error);
            const std::string name = "rooms-" + std::to_string(index);
            WriteFuzzerSeed(folder, name.c_str(), uint8_t(1 + 2 * (index % 2)), data.data(), data.size());
            ++index;
        }
    for (bool bigEndian : {false, true})
    {
        OcclusionWriterScene scene;
        std::string error;
        ReadOcclusionWriterScene(std::string(kRooms) + "portals yes\nbounds yes\n", scene, error);
        scene.bigEndian = bigEndian;
        const std::vector<unsigned char> data = WriteOcclusionData(scene, error);
        const std::string name = "portals-" + std::to_string(bigEndian);
        WriteFuzzerSeed(folder, name.c_str(), uint8_t(bigEndian ? 3 : 2), data.data(), data.size());
        // The rays, alone and after the view cell's row.
        const std::string rays = "rays-" + std::to_string(bigEndian);
        WriteFuzzerSeed(folder, rays.c_str(), uint8_t(bigEndian ? 5 : 4), data.data(), data.size());
    }
    const std::vector<unsigned char> stream = occlusiontest::Stream({});
    WriteFuzzerSeed(folder, "packed", 1, stream.data(), stream.size());
}

struct alignas(16) FuzzQueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};
FuzzQueryBlock s_QueryBlock;
alignas(16) unsigned char s_Buffer[kOcclusionBufferBytes];

float SceneFloat(const OcclusionData* data, size_t offset)
{
    const unsigned char* block = reinterpret_cast<const unsigned char*>(data);
    float value;
    std::memcpy(&value, block + occlusion::ReadWord(block, occlusion::kHeaderScene) + offset, 4);
    return value;
}

void QueryFrom(OcclusionQuery* query, uint32_t mode, const float position[3], uint32_t objectCount)
{
    std::vector<int32_t> items(objectCount + 1);
    OcclusionIndexList list;
    InitOcclusionIndexList(&list, items.data(), int32_t(items.size()));
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    const float matrix[16] = {0.05f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0.05f, 0, -position[0] * 0.05f, -position[1] * 0.05f,
                              -position[2] * 0.05f + 0.5f, 1};
    SetOcclusionCamera(&camera, matrix, position, 0, 0);
    InitOcclusionBuffer(s_Buffer);
    SetQueryOcclusionBuffer(query, s_Buffer);
    RunOcclusionQuery(query, mode, &list, nullptr, &camera);
    SetQueryOcclusionBuffer(query, nullptr);
    for (int32_t i = 0; i < list.count; ++i)
        if (items[size_t(i)] < 0 || uint32_t(items[size_t(i)]) >= objectCount)
            __builtin_trap();
    const float boxes[3][6] = {{position[0] - 1, position[1] - 1, position[2] + 1, position[0] + 1, position[1] + 1,
                                position[2] + 3},
                               {-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f},
                               {position[0], position[1], position[2], position[0], position[1], position[2]}};
    for (const float* box : boxes)
        TestBoxAgainstOcclusionBuffer(s_Buffer, box, box + 3);
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    return 0;
}

int TestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    OcclusionData* data = CreateOcclusionDatabase(input + 1, size - 1, nullptr);
    if (data == nullptr)
        return 0;
    const uint32_t mode = input[0] & 7;
    OcclusionQuery* query = CreateOcclusionQuery(&s_QueryBlock, data);
    float minimum[3], maximum[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        minimum[axis] = SceneFloat(data, 4 * size_t(axis));
        maximum[axis] = SceneFloat(data, 16 + 4 * size_t(axis));
    }
    const float centre[3] = {0.5f * minimum[0] + 0.5f * maximum[0], 0.5f * minimum[1] + 0.5f * maximum[1],
                             0.5f * minimum[2] + 0.5f * maximum[2]};
    const float outside[3] = {maximum[0] + 1, centre[1], centre[2]};
    const uint32_t objects = GetOcclusionObjectCount(data);
    // Lists are sized by the object count, as the renderer scene sizes them; a huge count is not queried.
    if (objects <= (1u << 20))
        for (const float* position : {centre, static_cast<const float*>(minimum), static_cast<const float*>(maximum), outside})
            QueryFrom(query, mode, position, objects);
    FreeOcclusionData(data, nullptr);
    return 0;
}

const FuzzTargetRegistration s_Registration("OcclusionDataFuzzer", InitializeTarget, TestOneInput);
} // namespace
