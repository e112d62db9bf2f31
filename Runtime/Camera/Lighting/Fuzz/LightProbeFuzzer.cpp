// libFuzzer target for the light probes: arbitrary bytes read as a LightProbes asset, by the streamed
// reader or against its type tree by the safe reader, then checked as a load does and interpolated at
// the origin, at far points and at its own probes (with hints in and out of range). It must end in a
// refused or unusable asset at worst, never in a crash, a hang or a huge allocation.
//
// Input: one mode byte (bit 0x01 reads the bytes as big-endian, bit 0x02 takes the safe reader), then
// the asset's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes an empty asset and a
// one-cell asset of four probes into that folder.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Serialize/Fuzz/ObjectTransferFuzzing.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <algorithm>
#include <cstdlib>

namespace
{
struct FuzzAsset
{
    LightProbes* probes = nullptr;
    TypeTree tree;
};

FuzzAsset& Asset()
{
    static FuzzAsset s_Asset;
    return s_Asset;
}

void WriteSeed(const std::string& folder, const char* name)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(cacher);
    Asset().probes->VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    WriteFuzzerSeed(folder, name, 0, bytes.data(), bytes.size());
}

void WriteSeeds(const std::string& folder)
{
    LightProbes& probes = *Asset().probes;
    WriteSeed(folder, "empty");
    // Four probes on the unit axes and the origin, one cell between them whose neighbours are itself.
    const std::vector<Vector3f> positions = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                                             Vector3f(0, 0, 0)};
    std::vector<LightProbeCoefficients> coefficients(4);
    for (size_t i = 0; i < 4; ++i)
        coefficients[i].sh[i] = 1.0f;
    Tetrahedron cell;
    for (int k = 0; k < 4; ++k)
        cell.indices[k] = k;
    for (int row = 0; row < 3; ++row)
        cell.matrix.Get(row, row) = 1.0f;
    probes.SetData(positions, coefficients, {cell}, std::vector<Vector3f>(4, Vector3f(0, 0, 0)));
    WriteSeed(folder, "one-cell");
    probes.SetData({}, {}, {}, {});
}

void Interpolate(const LightProbes& probes, const Vector3f& position, int hint)
{
    float coefficients[27], weights[4], hullParameter = 0.0f;
    int remembered = hint;
    probes.GetInterpolatedLightProbe(position, &remembered, coefficients, hint, weights, hullParameter);
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    GameObject::InitializeMessageHandlers();

    FuzzAsset& asset = Asset();
    asset.probes = static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes)));
    GenerateTypeTree(*asset.probes, asset.tree);
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    FuzzAsset& asset = Asset();
    LightProbes& probes = *asset.probes;
    if (size > 1 << 16 || !ReadObjectByModeForFuzzing(probes, asset.tree, data, size))
        return 0;
    probes.AwakeFromLoad(kDidLoadFromDisk);

    Interpolate(probes, Vector3f(0, 0, 0), -1);
    Interpolate(probes, Vector3f(1e4f, -3e3f, 2e4f), 0);
    Interpolate(probes, Vector3f(-0.5f, 0.25f, 7.0f), probes.GetCellCount() + 3);
    const std::vector<Vector3f>& positions = probes.GetPositions();
    for (size_t i = 0; i < std::min<size_t>(positions.size(), 8); ++i)
        Interpolate(probes, positions[i], int(i));
    probes.SetData({}, {}, {}, {});
    return 0;
}

const FuzzTargetRegistration s_Registration("LightProbeFuzzer", InitializeTarget, TestOneInput);
} // namespace
