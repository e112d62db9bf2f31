// libFuzzer target for the serialized-file reader: arbitrary bytes opened as a serialized file from
// memory (as the asset tool's dump opens a file), then every object the file lists produced through the
// class registry, read and destroyed. Header, metadata, type trees and object data are all read from
// the input; a damaged file must end in the reader's errors at worst, never in a crash, a hang or a
// huge allocation.
//
// Input: a whole serialized file (the asset tool's test corpus is a good seed corpus). Half of the
// mutations change the file's structure rather than its bytes (SerializedFileStructureMutation.h). With
// ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes files of one object each
// into that folder: a mesh at every compression level and in the legacy layout of files marked
// "3.5.0f5", an animation clip with plain and with compressed rotation curves, and a compute shader.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Serialize/Fuzz/SerializedFileFuzzing.h"
#include "Runtime/Serialize/Fuzz/SerializedFileStructureMutation.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A skinned quad with every channel, a triangle sub-mesh and a strip sub-mesh.
void FillSeedMesh(Mesh& mesh)
{
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
    mesh.SetName("SeedMesh");
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    mesh.SetTangents(tangents, 4);
    mesh.SetUv(0, uv, 4);
    mesh.SetUv(1, uv, 4);
    mesh.SetColors32(colors, 4);
    mesh.SetSubMeshCount(2);
    const UInt32 triangles[] = {0, 1, 2};
    const UInt32 strip[] = {0, 1, 2, 3};
    mesh.SetIndices(triangles, 3, 0, kPrimitiveTriangles);
    mesh.SetIndices(strip, 4, 1, kPrimitiveTriangleStrip);
    BoneInfluence skin[4];
    for (int v = 0; v < 4; ++v)
    {
        skin[v].weight[0] = 0.75f;
        skin[v].weight[1] = 0.25f;
        skin[v].boneIndex[1] = 1;
    }
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(0, 1, 0));
    mesh.SetBindposes(poses, 2);
    mesh.SetBoneWeights(skin, 4);
}

void WriteObjectSeed(const std::string& path, Object& object, const char* versionText, int options)
{
    SerializedFileWriter::Settings settings;
    settings.versionText = versionText;
    SerializedFileWriter writer(settings);
    if (writer.AddObject(1, object, options))
        writer.WriteToFile(path);
    DeleteObjectInternal(&object);
}

void WriteMeshSeed(const std::string& path, int compression, const char* versionText, int options)
{
    Mesh* mesh = Object::Produce<Mesh>();
    FillSeedMesh(*mesh);
    mesh->SetMeshCompression(UInt8(compression));
    WriteObjectSeed(path, *mesh, versionText, options);
}

// A clip with every curve kind, an event and a default muscle clip, its rotations plain or compressed.
void WriteClipSeed(const std::string& path, bool compressed)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    AnimationCurve curve;
    curve.GetKeys().push_back(Keyframe{-0.25f, 0.5f, 1, 1});
    curve.GetKeys().push_back(Keyframe{1, 1, 0, -1});
    for (const char* attribute :
         {"m_LocalRotation.x", "m_LocalRotation.w", "m_LocalPosition.y", "m_LocalScale.z"})
        clip->SetCurve("Root/Arm", ClassID(Transform), PPtr<MonoScript>(), attribute, &curve);
    clip->SetCurve("Lamp", ClassID(Light), PPtr<MonoScript>(), "m_Intensity", &curve);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    event.data = "left";
    clip->AddEvent(event);
    clip->SetCompressed(compressed);
    WriteObjectSeed(path, *clip, kSerializedFileEngineVersion, 0);
}

// A compute shader with two kernels and every resource list filled, so that mutations reach each list's
// count and the code bytes with their alignment.
void WriteComputeShaderSeed(const std::string& path)
{
    ComputeShader* shader = Object::Produce<ComputeShader>();
    shader->SetName("SeedCompute");
    const auto resource = [](const char* name, int bindPoint)
    {
        ComputeShaderResource entry;
        entry.name = MakeFastPropertyName(name);
        entry.bindPoint = bindPoint;
        return entry;
    };
    ComputeShaderCB cb;
    cb.name = MakeFastPropertyName("Params");
    cb.byteSize = 64;
    ComputeShaderParam param;
    param.name = MakeFastPropertyName("scale");
    param.offset = 60;
    cb.params.push_back(param);
    shader->GetConstantBuffers().push_back(cb);
    ComputeShaderKernel kernel;
    kernel.name = MakeFastPropertyName("KMain");
    kernel.cbs.push_back(resource("Params", 0));
    kernel.textures.push_back(resource("_Input", 0x00010002));
    kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{3, 1});
    kernel.inBuffers.push_back(resource("source", 0));
    kernel.outBuffers.push_back(resource("result", 1));
    kernel.code = {'D', 'X', 'B', 'C', 1, 2, 3};
    shader->GetKernels().push_back(kernel);
    kernel.name = MakeFastPropertyName("KOther");
    kernel.code.clear();
    shader->GetKernels().push_back(kernel);
    WriteObjectSeed(path, *shader, kSerializedFileEngineVersion, 0);
}

void WriteSeeds(const std::string& folder)
{
    for (int level = 0; level <= 3; ++level)
        WriteMeshSeed(folder + "/mesh-compression" + std::to_string(level), level,
                      kSerializedFileEngineVersion, 0);
    WriteMeshSeed(folder + "/mesh-legacy", 0, "3.5.0f5", kTransferLegacyFile);
    WriteMeshSeed(folder + "/mesh-legacy-compressed", 2, "3.5.0f5", kTransferLegacyFile);
    WriteClipSeed(folder + "/clip", false);
    WriteClipSeed(folder + "/clip-compressed", true);
    WriteComputeShaderSeed(folder + "/compute-shader");
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size > 1 << 20)
        return 0;

    // A copy, so that a read past the input's end is caught by the sanitizer at the copy's end.
    std::vector<UInt8> bytes(data, data + size);
    SerializedFile file;
    if (!OpenSerializedFileForFuzzing(file, bytes, "fuzz.assets"))
        return 0;

    std::vector<SInt32> pathIDs;
    file.GetAllFileIDs(&pathIDs);
    for (SInt32 pathID : pathIDs)
    {
        Object* object = nullptr;
        TypeTree* oldType = nullptr;
        bool changed = false;
        file.ReadObject(pathID, 0, kCreateObjectDefault, false, &oldType, &changed, &object);
        DeleteObjectInternal(object);
    }
    return 0;
}

// Half the time a mutation of the file's structure (exchanged, renumbered or duplicated object-table
// entries, retargeted references and references that close loops, cuts at and inside objects, flips
// inside one object's data, renamed or resized type-tree fields, changed array lengths) where the input
// is a whole file, else libFuzzer's byte mutations.
size_t Mutate(UInt8* data, size_t size, size_t maxSize, unsigned seed)
{
    if (seed % 2 == 0)
        if (const size_t mutated = MutateSerializedFileStructure(data, size, seed / 2))
            return mutated;
    return LLVMFuzzerMutate(data, size, maxSize);
}

const FuzzTargetRegistration s_Registration("SerializedFileFuzzer", InitializeTarget, TestOneInput, Mutate);
} // namespace
