/*
 * Translates built-in shader parameter names to indices and back. Index to name reads the constant
 * tables directly; name to index searches sorted copies of them, which the first lookup builds and
 * publishes through an atomic pointer. BuiltinShaderParamIndices uses these lookups to record
 * where a program keeps its per-instance matrices and vectors. No lookup may run while
 * CleanupBuiltinShaderParams frees the lists.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// An entry's place in the table is its index, so the order must follow the index constants used by
// callers. The table also has to be full: a missing entry would be a null pointer, which the
// strcmp in the sort would read.
const char* const kShaderInstanceMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
    "_glesNormalMatrix",
};
// Kept apart from kBuiltinVectorNames, with indices of its own: 0 here is zelta_Scale, 0 there is
// zelta_LightColor0.
const char* const kShaderInstanceVectorNames[kShaderInstanceVecCount] = {"zelta_Scale"};

// The numbers at the right are the indices. kBuiltinVectorAliases repeats some of them as plain
// numbers, so inserting or moving an entry means changing the aliases too: one more name before
// zelta_LightAtten0 would leave glstate_light0_attenuation, fixed at 24, pointing at the wrong
// vector.
const char* const kBuiltinVectorNames[kShaderVecCount] = {
    "zelta_LightColor0",                // 0
    "zelta_LightColor1",                // 1
    "zelta_LightColor2",                // 2
    "zelta_LightColor3",                // 3
    "zelta_LightColor4",                // 4
    "zelta_LightColor5",                // 5
    "zelta_LightColor6",                // 6
    "zelta_LightColor7",                // 7
    "zelta_LightPosition0",             // 8
    "zelta_LightPosition1",             // 9
    "zelta_LightPosition2",             // 10
    "zelta_LightPosition3",             // 11
    "zelta_LightPosition4",             // 12
    "zelta_LightPosition5",             // 13
    "zelta_LightPosition6",             // 14
    "zelta_LightPosition7",             // 15
    "glstate_light0_spotDirection",     // 16
    "glstate_light1_spotDirection",     // 17
    "glstate_light2_spotDirection",     // 18
    "glstate_light3_spotDirection",     // 19
    "glstate_light4_spotDirection",     // 20
    "glstate_light5_spotDirection",     // 21
    "glstate_light6_spotDirection",     // 22
    "glstate_light7_spotDirection",     // 23
    "zelta_LightAtten0",                // 24
    "zelta_LightAtten1",                // 25
    "zelta_LightAtten2",                // 26
    "zelta_LightAtten3",                // 27
    "zelta_LightAtten4",                // 28
    "zelta_LightAtten5",                // 29
    "zelta_LightAtten6",                // 30
    "zelta_LightAtten7",                // 31
    "glstate_lightmodel_ambient",       // 32
    "_WorldSpaceLightPos0",             // 33
    "_LightColor0",                     // 34
    "_WorldSpaceCameraPos",             // 35
    "_ProjectionParams",                // 36
    "_ScreenParams",                    // 37
    "_ZBufferParams",                   // 38
    "_LightPositionRange",              // 39
    "zelta_Ambient",                    // 40
    "zelta_LightmapFade",               // 41
    "_ShadowOffsets0",                  // 42
    "_ShadowOffsets1",                  // 43
    "_ShadowOffsets2",                  // 44
    "_ShadowOffsets3",                  // 45
    "_LightShadowData",                 // 46
    "zelta_LightShadowBias",            // 47
    "_LightSplitsNear",                 // 48
    "_LightSplitsFar",                  // 49
    "zelta_ShadowSplitSpheres0",        // 50
    "zelta_ShadowSplitSpheres1",        // 51
    "zelta_ShadowSplitSpheres2",        // 52
    "zelta_ShadowSplitSpheres3",        // 53
    "zelta_ShadowSplitSqRadii",         // 54
    "zelta_ShadowFadeCenterAndType",    // 55
    "zelta_SHAr",                       // 56
    "zelta_SHAg",                       // 57
    "zelta_SHAb",                       // 58
    "zelta_SHBr",                       // 59
    "zelta_SHBg",                       // 60
    "zelta_SHBb",                       // 61
    "zelta_SHC",                        // 62
    "_Time",                            // 63
    "_SinTime",                         // 64
    "_CosTime",                         // 65
    "_PiTime",                          // 66
    "zelta_DeltaTime",                  // 67
    "zelta_4LightPosX0",                // 68
    "zelta_4LightPosY0",                // 69
    "zelta_4LightPosZ0",                // 70
    "zelta_4LightAtten0",               // 71
    "zelta_LightmapST",                 // 72
    "zelta_FogStart",                   // 73
    "zelta_FogEnd",                     // 74
    "zelta_FogDensity",                 // 75
    "zelta_FogColor",                   // 76
    "zelta_ColorSpaceGrey",             // 77
    "zelta_NPOTScale",                  // 78
    "zelta_CameraWorldClipPlanes0",     // 79
    "zelta_CameraWorldClipPlanes1",     // 80
    "zelta_CameraWorldClipPlanes2",     // 81
    "zelta_CameraWorldClipPlanes3",     // 82
    "zelta_CameraWorldClipPlanes4",     // 83
    "zelta_CameraWorldClipPlanes5",     // 84
    "white_TexelSize",                  // 85
    "black_TexelSize",                  // 86
    "red_TexelSize",                    // 87
    "gray_TexelSize",                   // 88
    "grey_TexelSize",                   // 89
    "grayscaleRamp_TexelSize",          // 90
    "greyscaleRamp_TexelSize",          // 91
    "bump_TexelSize",                   // 92
    "lightmap_TexelSize",               // 93
    "zelta_Lightmap_TexelSize",         // 94
    "zelta_LightmapInd_TexelSize",      // 95
    "zelta_LightmapThird_TexelSize",    // 96
    "_LightTextureB0_TexelSize",        // 97
    "_GUIClipTexture_TexelSize",        // 98
    "_DitherMaskLOD_TexelSize",         // 99
    "zelta_RandomRotation16_TexelSize", // 100
    "_glesFFColor",                     // 101
    "_glesTextureEnvColor0",            // 102
    "_glesTextureEnvColor1",            // 103
    "_glesTextureEnvColor2",            // 104
    "_glesTextureEnvColor3",            // 105
    "_glesTextureEnvColor4",            // 106
    "_glesTextureEnvColor5",            // 107
    "_glesTextureEnvColor6",            // 108
    "_glesTextureEnvColor7",            // 109
    "_glesFrontMaterial.emission",      // 110
    "_glesFrontMaterial.ambient",       // 111
    "_glesFrontMaterial.diffuse",       // 112
    "_glesFrontMaterial.specular",      // 113
    "_glesFrontMaterial.shininess",     // 114
    "_glesAlphaTestReference",          // 115
    "_glesFogColor",                    // 116
    "_glesFogParams",                   // 117
};

// Indices run along the rows: zelta_MatrixV is 0, glstate_matrix_projection 1, zelta_MatrixVP 2.
// The shadow matrices take 5 to 8, and kBuiltinMatrixAliases relies on those numbers.
const char* const kBuiltinMatrixNames[kShaderMatCount] = {
    "zelta_MatrixV",  "glstate_matrix_projection",
    "zelta_MatrixVP", "_WorldToCamera",
    "_CameraToWorld", "_World2Shadow",
    "_World2Shadow1", "_World2Shadow2",
    "_World2Shadow3", "zelta_LightmapMatrix",
    "_Projector",     "_ProjectorDistance",
    "_ProjectorClip", "_GUIClipTextureMatrix",
    "_LightMatrix0",
};

// Each name here also appears in the vector table with _TexelSize appended, but not at a constant
// distance: white is 0 here and 85 there, while _DitherMaskLOD is 12 here and 99 there. One index
// cannot be computed from the other by a fixed offset. The gray and grey spellings are separate
// entries with separate indices.
const char* const kBuiltinTexEnvNames[kShaderTexEnvCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "lightmap",
    "zelta_Lightmap",
    "zelta_LightmapInd",
    "zelta_LightmapThird",
    "_DitherMaskLOD",
    "zelta_RandomRotation16",
};

// Carries the index along with the name because sorting loses the table position. The name is not
// owned; in the lists it points to a string literal.
struct NameIndex
{
    const char* name;
    int index;
};

// Older names that programs still use; each answers with the index of the entry it stands for.
const NameIndex kBuiltinVectorAliases[] = {
    {"glstate_light0_diffuse", 0},      {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},      {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},     {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},    {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
};
// Two aliases may share an index: zelta_World2Shadow and zelta_World2Shadow0 both answer 5, the
// index of _World2Shadow.
const NameIndex kBuiltinMatrixAliases[] = {
    {"zelta_World2Shadow", 5},  {"zelta_World2Shadow0", 5}, {"zelta_World2Shadow1", 6},
    {"zelta_World2Shadow2", 7}, {"zelta_World2Shadow3", 8},
};

typedef std::vector<NameIndex> NameIndexList;

// One list for each kind of parameter, since an index means something only within its own kind. A
// matrix name looked up among the vectors is simply not found.
struct BuiltinLookupLists
{
    NameIndexList instanceMatrices;
    NameIndexList instanceVector;
    NameIndexList vectors;
    NameIndexList matrices;
    NameIndexList texEnvs;
};

// The sort and the binary search must both use this order; with different ones the search would
// miss names that are present. The index takes no part, so a search key can carry any index.
bool NameLess(const NameIndex& a, const NameIndex& b)
{
    return std::strcmp(a.name, b.name) < 0;
}

// Puts the table's names and the aliases into one list, so that a single search covers both. A
// table name gets its position as index, an alias brings its own. With an aliasCount of 0, aliases
// is not read and may be null.
void FillList(NameIndexList& list, const char* const* names, int count, const NameIndex* aliases,
              int aliasCount)
{
    list.reserve(count + aliasCount);
    for (int i = 0; i < count; ++i)
        list.push_back(NameIndex{names[i], i});
    for (int i = 0; i < aliasCount; ++i)
        list.push_back(aliases[i]);
    std::sort(list.begin(), list.end(), NameLess); // byte-wise order, as strcmp compares
}

// Published once complete; readers take no lock. Building and freeing are serialised by the mutex.
std::atomic<BuiltinLookupLists*> s_Lists{nullptr};

// A local static is constructed on first use, and the language makes that safe between threads, so
// the mutex is ready even when a lookup runs during another file's static initialisation.
Mutex& GetListsMutex()
{
    static Mutex mutex;
    return mutex;
}

// The reference stays valid only until CleanupBuiltinShaderParams.
const BuiltinLookupLists& GetLists()
{
    // The acquire pairs with the release store in InitializeBuiltinShaderParams: a thread that
    // sees the pointer also sees the filled lists behind it.
    BuiltinLookupLists* lists = s_Lists.load(std::memory_order_acquire);
    if (lists == nullptr)
    {
        InitializeBuiltinShaderParams();
        // Loaded again because the lists may have been built by another thread that held the mutex
        // first.
        lists = s_Lists.load(std::memory_order_acquire);
    }
    return *lists;
}

// outIndex is written only on success, so a caller must test the result before using it. A null
// name is answered with false.
bool FindInList(const NameIndexList& list, const char* name, int& outIndex)
{
    if (name == nullptr)
        return false;
    // The names of a list are unique, so the binary search finds what a scan in order would.
    NameIndexList::const_iterator it =
        std::lower_bound(list.begin(), list.end(), NameIndex{name, 0}, NameLess);
    // lower_bound stops at the first name not less than the key, which need not be equal: among
    // the vectors _LightColor1 lands on _LightPositionRange and must be refused. A key greater
    // than all names gives end(), which must not be dereferenced.
    if (it == list.end() || std::strcmp(it->name, name) != 0)
        return false;
    outIndex = it->index;
    return true;
}

// Takes the length from the array type, so adding an alias needs no count to be updated, and
// passing a pointer does not compile.
template <size_t N> constexpr int CountOf(const NameIndex (&)[N])
{
    return int(N);
}
} // namespace

// The index is not checked here or in the three getters below; it must lie between 0 and the
// table's count minus 1.
const char* GetShaderInstanceMatrixParamName(int index)
{
    return kShaderInstanceMatrixNames[index];
}
// Gives the table's own name, not an alias: glstate_light0_diffuse looks up as 0, and 0 comes back
// as zelta_LightColor0.
const char* GetBuiltinVectorParamName(int index)
{
    return kBuiltinVectorNames[index];
}
const char* GetBuiltinMatrixParamName(int index)
{
    return kBuiltinMatrixNames[index];
}
const char* GetBuiltinTexEnvParamName(int index)
{
    return kBuiltinTexEnvNames[index];
}

// May be called early to keep the cost of building out of the first lookup; further calls change
// nothing while the lists exist.
void InitializeBuiltinShaderParams()
{
    Mutex::AutoLock lock(GetListsMutex());
    // Tested again under the mutex, since two threads can both have found no lists; without this
    // the second would replace and leak the first one's. Relaxed order is enough because the mutex
    // already orders the two.
    if (s_Lists.load(std::memory_order_relaxed) != nullptr)
        return;
    BuiltinLookupLists* lists = new BuiltinLookupLists();
    FillList(lists->instanceMatrices, kShaderInstanceMatrixNames, kShaderInstanceMatCount, nullptr, 0);
    FillList(lists->instanceVector, kShaderInstanceVectorNames, kShaderInstanceVecCount, nullptr, 0);
    FillList(lists->vectors, kBuiltinVectorNames, kShaderVecCount, kBuiltinVectorAliases,
             CountOf(kBuiltinVectorAliases));
    FillList(lists->matrices, kBuiltinMatrixNames, kShaderMatCount, kBuiltinMatrixAliases,
             CountOf(kBuiltinMatrixAliases));
    FillList(lists->texEnvs, kBuiltinTexEnvNames, kShaderTexEnvCount, nullptr, 0);
    // Must stay the last step: from here on other threads read the lists without a lock, so
    // nothing may be added to them afterwards.
    s_Lists.store(lists, std::memory_order_release);
}

void CleanupBuiltinShaderParams()
{
    Mutex::AutoLock lock(GetListsMutex());
    // The pointer is cleared as it is taken, so a later lookup builds new lists and a second
    // cleanup deletes null, which does nothing. The mutex holds off builders only, not readers
    // already searching.
    delete s_Lists.exchange(nullptr, std::memory_order_acq_rel);
}

// Like the four lookups below, may build all five lists on its first call.
bool GetShaderInstanceMatrixParamIndex(const char* name, int& outIndex)
{
    return FindInList(GetLists().instanceMatrices, name, outIndex);
}
bool GetShaderInstanceVectorParamIndex(const char* name, int& outIndex)
{
    return FindInList(GetLists().instanceVector, name, outIndex);
}
// Also accepts the older names: glstate_light2_position gives 10, the same as
// zelta_LightPosition2.
bool GetBuiltinVectorParamIndex(const char* name, int& outIndex)
{
    return FindInList(GetLists().vectors, name, outIndex);
}
bool GetBuiltinMatrixParamIndex(const char* name, int& outIndex)
{
    return FindInList(GetLists().matrices, name, outIndex);
}
bool GetBuiltinTexEnvParamIndex(const char* name, int& outIndex)
{
    return FindInList(GetLists().texEnvs, name, outIndex);
}

BuiltinShaderParamIndices::BuiltinShaderParamIndices()
{
    // A gpuIndex of -1 marks a parameter for which no Check call has matched yet.
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
        mat[i] = MatrixParamData{-1, 0, 0, -1};
    for (int i = 0; i < kShaderInstanceVecCount; ++i)
        vec[i] = VectorParamData{-1, 0, -1};
}

// Recognises per-instance matrices only: _Object2World is recorded at index 2, while
// _World2Shadow, a built-in matrix of the other table, gives false and leaves mat unchanged. A
// second call with the same name overwrites the first.
bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int gpuIndex, int rowCount,
                                                 int columnCount, int constantBufferID)
{
    int index;
    if (!GetShaderInstanceMatrixParamIndex(name, index))
        return false;
    // The counts are narrowed to 16 bits, so they must lie between 0 and 65535.
    mat[index] = MatrixParamData{gpuIndex, UInt16(rowCount), UInt16(columnCount), constantBufferID};
    return true;
}

// The vector counterpart of CheckMatrixParam. Its table holds just zelta_Scale, so other names,
// _Time among them, give false and leave vec unchanged.
bool BuiltinShaderParamIndices::CheckVectorParam(const char* name, int gpuIndex, int dimension,
                                                 int constantBufferID)
{
    int index;
    if (!GetShaderInstanceVectorParamIndex(name, index))
        return false;
    vec[index] = VectorParamData{gpuIndex, UInt16(dimension), constantBufferID};
    return true;
}
