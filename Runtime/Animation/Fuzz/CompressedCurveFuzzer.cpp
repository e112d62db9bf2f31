// libFuzzer target for compressed rotation curves: arbitrary bytes read against the compressed curve's
// type tree (as a compressed clip's rotation curves are loaded) and then unpacked into keys must end in
// the reader's error or the curve's refusal at worst, never in a crash, a read or write past an array
// or a huge allocation. An unpacked curve must hold exactly as many keys as the stored count.
//
// Input: one mode byte (bit 0x01 reads the bytes as big-endian), then the curve's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes a few compressed
// curves into that folder (a seed corpus).

#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstdlib>
#include <string>

namespace
{
void WriteCurveSeed(const std::string& folder, const char* name, UInt8 mode,
                    const dynamic_array<UInt8>& bytes)
{
    WriteFuzzerSeed(folder, name, mode, bytes.data(), bytes.size());
}

void WriteCurveSeeds(const std::string& folder)
{
    QuaternionCurve rotation;
    rotation.path = "Root/Arm";
    const Quaternionf slope(0.5f, -1, 0, 2);
    rotation.curve.GetKeys().push_back({-0.25f, Quaternionf(0, 0, 0, 1), slope, slope});
    rotation.curve.GetKeys().push_back(
        {0.75f, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), slope, Quaternionf(0, 0, 0, 0)});
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(rotation);
    WriteCurveSeed(folder, "two-keys-little", 0, WriteStoredData(compressed).bytes);
    WriteCurveSeed(folder, "two-keys-big", 1, StoredDataWriter<true>::Write(compressed).bytes);
    CompressedAnimationCurve empty;
    empty.CompressQuatCurve(QuaternionCurve());
    WriteCurveSeed(folder, "empty", 0, WriteStoredData(empty).bytes);
}

const TypeTree& GetCompressedCurveTree()
{
    static const TypeTree s_Tree = []
    {
        CompressedAnimationCurve curve;
        return GenerateStoredTree(curve);
    }();
    return s_Tree;
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteCurveSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    dynamic_array<UInt8> bytes;
    bytes.assign(data + 1, data + size);
    CompressedAnimationCurve compressed;
    SafeReadStoredData(GetCompressedCurveTree(), bytes, compressed,
                       (data[0] & 1) != 0 ? kTransferSwapEndian : 0);
    QuaternionCurve rotation;
    if (compressed.DecompressQuatCurve(rotation) &&
        UInt32(rotation.curve.GetKeyCount()) != compressed.m_Times.m_NumItems)
        std::abort();
    return 0;
}

const FuzzTargetRegistration s_Registration("CompressedCurveFuzzer", InitializeTarget, TestOneInput);
} // namespace
