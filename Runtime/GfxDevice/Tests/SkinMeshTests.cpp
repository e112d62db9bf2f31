#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Math/Tests/GlmReference.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// The packed skin stream: position, normal, tangent.
struct PackedVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};
static_assert(sizeof(PackedVertex) == 40);

struct FourBoneInfluence
{
    float weight[4];
    SInt32 bone[4];
};

enum class Family
{
    kAVX512,
    kAVX2,
    kSSE2,
    kScalar
};

bool SkinWithScalarKernels(SkinMeshInfo& info)
{
    SkinMeshScalar(info);
    return true;
}

bool AlwaysAvailable()
{
    return true;
}

// A kernel family: its name, how many vertices it skins at a time, whether this processor runs it and
// its entry.
struct FamilyEntry
{
    Family family;
    const char* name;
    int groupSize;
    bool (*available)();
    bool (*skin)(SkinMeshInfo&);
};

const FamilyEntry kFamilies[] = {
    {Family::kAVX512, "AVX512", 16, &CanSkinWithAVX512, &SkinMeshOptimizedAVX512},
    {Family::kAVX2, "AVX2", 8, &CanSkinWithAVX2, &SkinMeshOptimizedAVX2},
    {Family::kSSE2, "SSE2", 4, &AlwaysAvailable, &SkinMeshOptimizedSSE2},
    {Family::kScalar, "Scalar", 1, &AlwaysAvailable, &SkinWithScalarKernels},
};

const FamilyEntry& EntryOf(Family family)
{
    return kFamilies[int(family)];
}

// The SIMD families wider than SSE2's, which must write its bits.
const Family kWideFamilies[] = {Family::kAVX512, Family::kAVX2};

// Random vertices, unit normals and tangents (w = -1 throughout), influences over boneCount bones and
// poses that rotate, scale uniformly and move.
struct SkinFixture
{
    static const int kBones = 6;
    std::vector<PackedVertex> source;
    std::vector<FourBoneInfluence> four;
    std::vector<UInt8> packedInfluences; // the layout of the bones per vertex under test
    Matrix4x4f* poses;

    explicit SkinFixture(int vertexCount)
    {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> positive(0.05f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (int v = 0; v < vertexCount; ++v)
        {
            glm::vec3 n = glm::normalize(glm::vec3(unit(random), unit(random), unit(random)) + glm::vec3(0, 0, 2));
            glm::vec3 t = glm::normalize(glm::cross(n, glm::vec3(1, 0, 0)));
            source.push_back({{unit(random) * 3, unit(random) * 3, unit(random) * 3},
                              {n.x, n.y, n.z},
                              {t.x, t.y, t.z, -1.0f}});
            float w[4] = {positive(random), positive(random), positive(random), positive(random)};
            const float sum = w[0] + w[1] + w[2] + w[3];
            four.push_back({{w[0] / sum, w[1] / sum, w[2] / sum, w[3] / sum},
                            {bone(random), bone(random), bone(random), bone(random)}});
        }
        poses = static_cast<Matrix4x4f*>(aligned_alloc(64, sizeof(Matrix4x4f) * kBones));
        for (int b = 0; b < kBones; ++b)
        {
            const glm::vec3 axis = glm::normalize(glm::vec3(unit(random), unit(random), unit(random)));
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(unit(random), unit(random), unit(random)) * 5.0f);
            m = glm::rotate(m, unit(random) * 3.0f, axis);
            m = glm::scale(m, glm::vec3(0.5f + positive(random)));
            poses[b] = mathtest::FromGlm(m);
        }
    }
    ~SkinFixture() { free(poses); }

    // The influence records as the job reads them for bonesPerVertex.
    const void* Influences(int bonesPerVertex)
    {
        packedInfluences.clear();
        for (const FourBoneInfluence& in : four)
        {
            if (bonesPerVertex == 1)
                Append(&in.bone[0], 4);
            else if (bonesPerVertex == 2)
            {
                const float sum = in.weight[0] + in.weight[1];
                const float w[2] = {in.weight[0] / sum, in.weight[1] / sum};
                Append(w, 8);
                Append(in.bone, 8);
            }
            else
                Append(&in, sizeof(in));
        }
        return packedInfluences.data();
    }
    void Append(const void* bytes, size_t size)
    {
        const UInt8* b = static_cast<const UInt8*>(bytes);
        packedInfluences.insert(packedInfluences.end(), b, b + size);
    }

    // The blended pose of vertex v in double precision, with the same weights the job gets.
    glm::dmat4 ReferencePose(int v, int bonesPerVertex) const
    {
        const FourBoneInfluence& in = four[v];
        if (bonesPerVertex == 1)
            return glm::dmat4(mathtest::ToGlm(poses[in.bone[0]]));
        glm::dmat4 m(0.0);
        const double sum2 = double(in.weight[0]) + double(in.weight[1]);
        for (int k = 0; k < bonesPerVertex; ++k)
        {
            const double w = bonesPerVertex == 2 ? in.weight[k] / sum2 : in.weight[k];
            m += glm::dmat4(mathtest::ToGlm(poses[in.bone[k]])) * w;
        }
        return m;
    }
};

SkinMeshInfo MakeInfo(SkinFixture& f, int bonesPerVertex, const void* in, void* out, int stride, bool normals,
                      bool tangents)
{
    SkinMeshInfo info;
    info.bonesPerVertex = bonesPerVertex;
    info.compactSkin = f.Influences(bonesPerVertex);
    info.boneCount = SkinFixture::kBones;
    info.inVertices = in;
    info.outVertices = out;
    info.inStride = info.outStride = stride;
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = normals;
    info.skinTangents = tangents;
    info.vertexCount = int(f.source.size());
    info.cachedPose = f.poses;
    return info;
}

::testing::AssertionResult NearDirection(const float* actual, const glm::dvec3& expected, float unitTolerance)
{
    const double length = std::sqrt(actual[0] * actual[0] + actual[1] * actual[1] + actual[2] * actual[2]);
    if (std::fabs(length - 1.0) > unitTolerance)
        return ::testing::AssertionFailure() << "length " << length;
    const glm::dvec3 e = glm::normalize(expected);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(actual[i] / length - e[i]) > 1e-5)
            return ::testing::AssertionFailure() << "component " << i << ": " << actual[i] << " vs " << e[i];
    return ::testing::AssertionSuccess();
}

struct KernelCase
{
    Family family;
    int bonesPerVertex;
    bool normals;
    bool tangents;
};

class SkinKernelTest : public ::testing::TestWithParam<KernelCase>
{
};

// The job's output against a double-precision reference: positions within 1e-5 (relative above 1),
// directions the reference's, unit length within unitTolerance, tangent w kept.
void ExpectReferenceVertices(const SkinFixture& f, const std::vector<PackedVertex>& out, int bonesPerVertex,
                             bool normals, bool tangents, float unitTolerance)
{
    for (size_t v = 0; v < out.size(); ++v)
    {
        SCOPED_TRACE(v);
        const glm::dmat4 m = f.ReferencePose(int(v), bonesPerVertex);
        const PackedVertex& s = f.source[v];
        const glm::dvec4 p = m * glm::dvec4(s.position[0], s.position[1], s.position[2], 1.0);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(mathtest::Near(out[v].position[i], float(p[i])));
        const glm::dmat3 rotation(m);
        if (normals)
        {
            EXPECT_TRUE(NearDirection(out[v].normal,
                                      rotation * glm::dvec3(s.normal[0], s.normal[1], s.normal[2]), unitTolerance));
        }
        if (tangents)
        {
            EXPECT_TRUE(NearDirection(out[v].tangent,
                                      rotation * glm::dvec3(s.tangent[0], s.tangent[1], s.tangent[2]),
                                      unitTolerance));
            EXPECT_EQ(out[v].tangent[3], -1.0f);
        }
    }
}

// Each kernel against the reference, unit length within what the family's normalisation promises (the
// scalar one-step approximation is up to 0.18 % off, the AVX2 and SSE2 estimate about 0.04 %).
TEST_P(SkinKernelTest, MatchesTheDoublePrecisionReference)
{
    const KernelCase c = GetParam();
    const FamilyEntry& family = EntryOf(c.family);
    if (!family.available())
        GTEST_SKIP() << "This processor lacks " << family.name << ": those kernels do not run here.";
    SkinFixture f(37);
    std::vector<PackedVertex> out(f.source.size());
    std::memset(out.data(), 0x7F, out.size() * sizeof(PackedVertex));
    SkinMeshInfo info = MakeInfo(f, c.bonesPerVertex, f.source.data(), out.data(), sizeof(PackedVertex),
                                 c.normals, c.tangents);
    ASSERT_TRUE(family.skin(info));
    ExpectReferenceVertices(f, out, c.bonesPerVertex, c.normals, c.tangents,
                            c.family == Family::kScalar ? 1.8e-3f : 1e-3f);
}

std::vector<KernelCase> AllKernels()
{
    std::vector<KernelCase> cases;
    for (const FamilyEntry& family : kFamilies)
        for (int bones : {1, 2, 4})
            for (int channels = 0; channels < 3; ++channels)
                cases.push_back({family.family, bones, channels >= 1, channels == 2});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, SkinKernelTest, ::testing::ValuesIn(AllKernels()),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             const KernelCase& c = info.param;
                             return std::string(EntryOf(c.family).name) + "Bones" +
                                    std::to_string(c.bonesPerVertex) +
                                    (c.tangents ? "PositionNormalTangent" : c.normals ? "PositionNormal" : "Position");
                         });

// Four-bone records whose groups weigh fewer bones (the SSE2 kernels then blend only those): one bone
// with its weight kept (0.8, not renormalised), two, a group where one vertex weighs four, -0 weights,
// and a last group of three through scratch. Each vertex is its four weights' blend.
TEST(SkinMeshTest, FourBoneSSE2GroupsWeighingFewerBonesMatchTheReference)
{
    SkinFixture f(23);
    auto weigh = [&](int v, float w0, float w1, float w2, float w3) {
        const float w[4] = {w0, w1, w2, w3};
        std::memcpy(f.four[size_t(v)].weight, w, sizeof(w));
    };
    for (int v = 0; v < 4; ++v)
        weigh(v, 0.8f, 0, 0, 0);
    for (int v = 4; v < 12; ++v)
        weigh(v, 0.7f, 0.2f, 0, 0);
    weigh(10, 0.4f, 0.3f, 0.2f, 0.1f);
    weigh(12, 0.5f, 0.5f, -0.0f, -0.0f);
    for (int v = 13; v < 16; ++v)
        weigh(v, 1, -0.0f, 0, 0);
    for (int v = 20; v < 23; ++v)
        weigh(v, 0.6f, 0.4f * float(v - 20), 0, 0);
    for (int channels = 0; channels < 3; ++channels)
    {
        SCOPED_TRACE(channels);
        const bool normals = channels >= 1, tangents = channels == 2;
        std::vector<PackedVertex> out(f.source.size());
        std::memset(out.data(), 0x7F, out.size() * sizeof(PackedVertex));
        SkinMeshInfo info = MakeInfo(f, 4, f.source.data(), out.data(), sizeof(PackedVertex), normals, tangents);
        ASSERT_TRUE(SkinMeshOptimizedSSE2(info));
        ExpectReferenceVertices(f, out, 4, normals, tangents, 1e-3f);
    }
}

// The wider families' kernels against the SSE2 ones on the same jobs: every bone count and channel set;
// vertex counts that leave no last group, a short one (through scratch) and nothing but one; four-bone
// records whose groups weigh one bone (weight kept at 0.8), two, or four with zero and -0 weights among
// them. Every float is the SSE2 kernels' to the bit (the same operations in the same order), and the
// reference's.
TEST(SkinMeshTest, WideKernelsMatchTheSSE2Kernels)
{
    const float weights[][4] = {{0.8f, 0, 0, 0}, {0.7f, 0.2f, 0, 0}, {0.5f, 0.5f, -0.0f, -0.0f}, {0, 0.5f, 0, 0.5f}};
    for (Family wide : kWideFamilies)
    {
        const FamilyEntry& family = EntryOf(wide);
        SCOPED_TRACE(family.name);
        if (!family.available())
            continue;
        const int g = family.groupSize;
        for (int vertexCount : {4 * g, 4 * g + 5, 5})
        {
            SkinFixture f(vertexCount);
            for (int v = 0; v < vertexCount; ++v)
            {
                // A group of one-bone records, one of two-bone ones, then fewer bones by ones and twos among
                // four.
                const int pattern = v < g                      ? 0
                                    : v < 2 * g - 1            ? 1
                                    : v == 2 * g - 1           ? 2
                                    : v % 5 == 1               ? 3
                                    : v % 5 == 2               ? 0
                                                               : -1;
                if (pattern >= 0)
                    std::memcpy(f.four[size_t(v)].weight, weights[pattern], sizeof(weights[pattern]));
            }
            for (const KernelCase& c : AllKernels())
            {
                if (c.family != wide)
                    continue;
                SCOPED_TRACE(::testing::Message() << vertexCount << " vertices, " << c.bonesPerVertex << " bones, "
                                                  << (c.tangents ? "tangents" : c.normals ? "normals" : "positions"));
                std::vector<PackedVertex> sse2(f.source.size()), wider(f.source.size());
                std::memset(sse2.data(), 0x7F, sse2.size() * sizeof(PackedVertex));
                std::memset(wider.data(), 0x7F, wider.size() * sizeof(PackedVertex));
                SkinMeshInfo info = MakeInfo(f, c.bonesPerVertex, f.source.data(), sse2.data(),
                                             sizeof(PackedVertex), c.normals, c.tangents);
                ASSERT_TRUE(SkinMeshOptimizedSSE2(info));
                info.outVertices = wider.data();
                ASSERT_TRUE(family.skin(info));
                const UInt32* expected = reinterpret_cast<const UInt32*>(sse2.data());
                const UInt32* actual = reinterpret_cast<const UInt32*>(wider.data());
                for (size_t i = 0; i < wider.size() * sizeof(PackedVertex) / sizeof(UInt32); ++i)
                    ASSERT_EQ(actual[i], expected[i]) << "float " << i;
                ExpectReferenceVertices(f, wider, c.bonesPerVertex, c.normals, c.tangents, 1e-3f);
            }
        }
    }
}

// Jobs whose source, destination and influences each end where a guard page begins: one vertex through
// SSE2, and a whole group through each wider family, whose windows must stay inside the vertices' 12, 24
// or 40 bytes.
TEST(SkinMeshTest, JobsStayInsideTheirVertices)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    UInt8* block = static_cast<UInt8*>(
        mmap(nullptr, page * 6, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    for (int guard = 1; guard < 6; guard += 2)
        ASSERT_EQ(mprotect(block + page * guard, page, PROT_NONE), 0);
    const struct
    {
        Family family;
        int vertexCount;
    } jobs[] = {{Family::kSSE2, 1}, {Family::kAVX2, 8}, {Family::kAVX512, 16}};
    for (const auto& job : jobs)
    {
        const FamilyEntry& family = EntryOf(job.family);
        if (!family.available())
            continue;
        const int last = job.vertexCount - 1;
        SkinFixture f(job.vertexCount);
        for (int stride : {12, 24, 40})
        {
            SCOPED_TRACE(::testing::Message() << family.name << ", stride " << stride);
            const bool normals = stride >= 24, tangents = stride == 40;
            const int bytes = job.vertexCount * stride;
            UInt8* in = block + page - bytes;
            UInt8* out = block + page * 3 - bytes;
            UInt8* influence = block + page * 5 - job.vertexCount * sizeof(FourBoneInfluence);
            for (int v = 0; v < job.vertexCount; ++v)
                std::memcpy(in + v * stride, &f.source[size_t(v)], size_t(stride));
            std::memcpy(influence, f.Influences(4), job.vertexCount * sizeof(FourBoneInfluence));
            SkinMeshInfo info = MakeInfo(f, 4, in, out, stride, normals, tangents);
            info.compactSkin = influence;
            ASSERT_TRUE(family.skin(info));
            const PackedVertex& s = f.source[size_t(last)];
            const glm::dvec4 p =
                f.ReferencePose(last, 4) * glm::dvec4(s.position[0], s.position[1], s.position[2], 1.0);
            const float* written = reinterpret_cast<const float*>(out + last * stride);
            EXPECT_TRUE(mathtest::Near(written[2], float(p.z)));
            if (tangents)
            {
                EXPECT_EQ(written[9], -1.0f);
            }
        }
    }
    munmap(block, page * 6);
}

TEST(SkinMeshTest, WithoutBonesTheStreamIsCopied)
{
    SkinFixture f(5);
    std::vector<PackedVertex> out(5);
    SkinMeshInfo info = MakeInfo(f, 4, f.source.data(), out.data(), sizeof(PackedVertex), true, true);
    info.boneCount = 0;
    info.cachedPose = nullptr;
    DeformSkinnedMesh(info);
    EXPECT_EQ(std::memcmp(out.data(), f.source.data(), out.size() * sizeof(PackedVertex)), 0);
}

// An empty mesh (a script baking a mesh without vertices) has no buffers: nothing is read or written.
TEST(SkinMeshTest, AnEmptyMeshIsLeftAlone)
{
    SkinFixture f(1);
    for (int bones : {0, 1})
    {
        SkinMeshInfo info = MakeInfo(f, 1, nullptr, nullptr, sizeof(PackedVertex), true, true);
        info.vertexCount = 0;
        info.boneCount = bones;
        DeformSkinnedMesh(info);
    }
}

// Tangents without normals leave the SSE2 kernels; the scalar ones skin positions only. So do layouts
// other than the packed one, which the scalar kernels honour with their offsets and extra copy.
TEST(SkinMeshTest, OtherLayoutsGoToTheScalarKernels)
{
    SkinFixture f(4);
    std::vector<PackedVertex> out(4);
    std::memset(out.data(), 0, out.size() * sizeof(PackedVertex));
    SkinMeshInfo info = MakeInfo(f, 1, f.source.data(), out.data(), sizeof(PackedVertex), false, true);
    EXPECT_FALSE(SkinMeshOptimizedSSE2(info));
    DeformSkinnedMesh(info);
    const glm::dvec4 p = f.ReferencePose(2, 1) * glm::dvec4(f.source[2].position[0], f.source[2].position[1],
                                                             f.source[2].position[2], 1.0);
    EXPECT_TRUE(mathtest::Near(out[2].position[1], float(p.y)));
    EXPECT_EQ(out[2].tangent[0], 0.0f);
    EXPECT_EQ(out[2].normal[0], 0.0f);

    // A wider stride with an extra-copy range (the tangent's bytes): scalar, copying that range.
    struct WideVertex
    {
        PackedVertex packed;
        float pad[4];
    };
    std::vector<WideVertex> wideIn(4), wideOut(4);
    for (int v = 0; v < 4; ++v)
        wideIn[v].packed = f.source[v];
    std::memset(wideOut.data(), 0, wideOut.size() * sizeof(WideVertex));
    info = MakeInfo(f, 2, wideIn.data(), wideOut.data(), sizeof(WideVertex), true, false);
    info.extraCopyOffset = 24;
    info.extraCopySize = 16;
    EXPECT_FALSE(SkinMeshOptimizedSSE2(info));
    DeformSkinnedMesh(info);
    EXPECT_EQ(std::memcmp(wideOut[3].packed.tangent, f.source[3].tangent, 16), 0);
    EXPECT_TRUE(NearDirection(wideOut[3].packed.normal,
                              glm::dmat3(f.ReferencePose(3, 2)) *
                                  glm::dvec3(f.source[3].normal[0], f.source[3].normal[1], f.source[3].normal[2]),
                              1.8e-3f));
}

// A device batch of several jobs (more than it reserved, so one runs at once) gives the same vertices on
// four workers as inline, and frees every pose array it was handed.
TEST(SkinMeshTest, ADeviceBatchOnWorkersMatchesInline)
{
    SkinFixture f(200);
    f.Influences(1);
    const std::vector<UInt8> oneBone = f.packedInfluences;
    f.Influences(2);
    const std::vector<UInt8> twoBones = f.packedInfluences;
    const int kJobs = 6;
    auto skinAll = [&](std::vector<std::vector<PackedVertex>>& outs) {
        RecordingGfxDevice device;
        outs.assign(kJobs, std::vector<PackedVertex>(f.source.size()));
        device.BeginSkinning(kJobs - 1);
        for (int j = 0; j < kJobs; ++j)
        {
            const int bones = 1 + j % 2;
            SkinMeshInfo info = MakeInfo(f, bones, f.source.data(), outs[j].data(), sizeof(PackedVertex), true,
                                         j % 3 != 0);
            info.compactSkin = bones == 1 ? oneBone.data() : twoBones.data();
            info.AllocatePoses();
            std::memcpy(info.cachedPose, f.poses, sizeof(Matrix4x4f) * SkinFixture::kBones);
            EXPECT_TRUE(device.SkinMesh(info, nullptr));
        }
        device.EndSkinning();
    };
    std::vector<std::vector<PackedVertex>> inlineResults, workerResults;
    skinAll(inlineResults);
    CreateJobScheduler(5);
    skinAll(workerResults);
    DestroyJobScheduler();
    for (int j = 0; j < kJobs; ++j)
        EXPECT_EQ(std::memcmp(inlineResults[j].data(), workerResults[j].data(),
                              f.source.size() * sizeof(PackedVertex)),
                  0);
}

// A zero normal or tangent (a degenerate triangle's) comes out of the SIMD kernels as zero, never NaN.
TEST(SkinMeshTest, SIMDKernelsKeepAZeroDirectionZero)
{
    SkinFixture f(3);
    std::memset(f.source[1].normal, 0, sizeof(f.source[1].normal));
    std::memset(f.source[1].tangent, 0, 3 * sizeof(float));
    for (Family simd : {Family::kAVX512, Family::kAVX2, Family::kSSE2})
    {
        const FamilyEntry& family = EntryOf(simd);
        if (!family.available())
            continue;
        for (bool tangents : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << family.name << (tangents ? ", tangents" : ""));
            std::vector<PackedVertex> out(f.source.size());
            SkinMeshInfo info = MakeInfo(f, 4, f.source.data(), out.data(), sizeof(PackedVertex), true, tangents);
            ASSERT_TRUE(family.skin(info));
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(out[1].normal[i], 0.0f) << i;
                if (tangents)
                {
                    EXPECT_EQ(out[1].tangent[i], 0.0f) << i;
                }
            }
            EXPECT_TRUE(NearDirection(out[2].normal,
                                      glm::dmat3(f.ReferencePose(2, 4)) * glm::dvec3(f.source[2].normal[0],
                                                                                     f.source[2].normal[1],
                                                                                     f.source[2].normal[2]),
                                      1e-3f));
        }
    }
}

// A skeleton too large for the kernels' stack (its pose rows go to the heap) and a 48-byte stride give
// the same vertices as six bones at 40 bytes, and leave the 8 bytes after each vertex's attributes alone.
TEST(SkinMeshTest, SSE2KernelsTakeLargeSkeletonsAndWideStrides)
{
    SkinFixture f(7);
    std::vector<PackedVertex> expected(f.source.size());
    SkinMeshInfo info = MakeInfo(f, 4, f.source.data(), expected.data(), sizeof(PackedVertex), true, true);
    ASSERT_TRUE(SkinMeshOptimizedSSE2(info));

    struct WideVertex
    {
        PackedVertex packed;
        float pad[2];
    };
    std::vector<WideVertex> wideIn(f.source.size()), wideOut(f.source.size());
    for (size_t v = 0; v < f.source.size(); ++v)
        wideIn[v].packed = f.source[v];
    std::memset(wideOut.data(), 0x5A, wideOut.size() * sizeof(WideVertex));
    // Bone i + 294 holds pose i: 294 is a multiple of the fixture's six.
    const int manyBones = 300, shift = manyBones - SkinFixture::kBones;
    Matrix4x4f* many = static_cast<Matrix4x4f*>(aligned_alloc(64, sizeof(Matrix4x4f) * manyBones));
    for (int b = 0; b < manyBones; ++b)
        many[b] = f.poses[b % SkinFixture::kBones];
    for (FourBoneInfluence& in : f.four)
        for (SInt32& bone : in.bone)
            bone += shift;
    info = MakeInfo(f, 4, wideIn.data(), wideOut.data(), sizeof(WideVertex), true, true);
    info.boneCount = manyBones;
    info.cachedPose = many;
    ASSERT_TRUE(SkinMeshOptimizedSSE2(info));
    free(many);
    const UInt8 untouched[8] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    for (size_t v = 0; v < f.source.size(); ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(std::memcmp(&wideOut[v].packed, &expected[v], sizeof(PackedVertex)), 0);
        EXPECT_EQ(std::memcmp(wideOut[v].pad, untouched, sizeof(untouched)), 0);
    }
}

TEST(SkinMeshTest, FastInverseSqrtKeepsZeroFinite)
{
    EXPECT_NEAR(FastInverseSqrt(4.0f), 0.5f, 0.5f * 0.002f);
    EXPECT_TRUE(std::isfinite(FastInverseSqrt(0.0f)));
}
} // namespace
