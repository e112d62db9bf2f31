/*
 * Turns a 64-bit fixed-function key into vs_2_0 assembly text, computes constant values that text
 * reads, and caches one shader a key. CompleteFixedFunctionKey has to run first, because the
 * light-type bits it sets decide which light loops go in. The cache then selects a fragment list,
 * links it and hands the text to the caller's create function. Linking works on the whole list:
 * value lifetimes first, then registers, then placeholder replacement. Shader text and constants
 * share one register layout, so the light packing order, the colour material rules and the
 * fragment code have to change together.
 */
#include "Runtime/GfxDevice/d3d9/Portable/FixedFunctionShaderD3D9.h"

#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Index: [Key] [Fragment table] [Fragment lists] [Linking] [Selection] [Constants] [Cache]

namespace
{
// Input bits, their placeholders and declarations, in register order.
enum
{
    // Each bit is 1 << its index in the two tables below; GenerateFixedFunctionShaderText tests
    // the bits by that index, so a new input has to go at the same place in all three.
    kInPos = 1,
    kInNor = 2,
    kInUV0 = 4,
    kInUV1 = 8,
    kInCol = 16,
    kInputKinds = 5
};
const char* const kInputPlaceholders[kInputKinds] = {"$IPOS", "$INOR", "$IUV0", "$IUV1", "$ICOL"};
const char* const kInputDeclarations[kInputKinds] = {"dcl_position", "dcl_normal", "dcl_texcoord0",
                                                     "dcl_texcoord1", "dcl_color"};

// Dependency bits and the fragments that provide them.
enum
{
    // Bit n is provided by kDependencyFragments[n]: kDepREFL is bit 3 and names fragment 7.
    kDepCPOS = 1,
    kDepCNOR = 2,
    kDepVIEW = 4,
    kDepREFL = 8,
    kDepNORM = 16
};
const int kDependencyFragments[5] = {4, 5, 6, 7, 1};

// The light types of GfxVertexLight.
enum
{
    // These values are also the bit numbers of the key's light types and the group numbers in
    // PackFixedFunctionLights, so spot lights own offsets[0] (c48.x) and i0, directional lights
    // c48.y and i1, point lights c48.z and i2.
    kLightSpot = 0,
    kLightDir = 1,
    kLightPoint = 2
};
} // namespace

// ---- [Key] -----------------------------------------------------------------------------------------

void CompleteFixedFunctionKey(FixedFunctionStateKey& key, const GfxVertexLight* lights, int enabledLightCount)
{
    // Stays 0 with lighting off, so unlit states that differ just in their lights share one key
    // and one shader.
    UInt32 types = 0;
    if (key.Lighting())
    {
        for (int i = 0; i < enabledLightCount; ++i)
        {
            const int type = lights[i].type;
            // A type outside 0 to 2 sets no bit: it has no loop in the fragment table, and a
            // negative shift count would be undefined. One spot and two point lights give 1 | 4 =
            // 5.
            if (type >= 0 && type < 3)
                types |= 1u << type;
        }
    }
    // The old bits are cleared first, so a key can be completed again after its lights change. The
    // key orders the cache's map, so this has to happen before the lookup.
    key.hi = (key.hi & ~kFFKeyHiLightTypesMask) | (types << kFFKeyHiLightTypesShift);
}

// ---- [Fragment table] ------------------------------------------------------------------------------

namespace
{
// The light loops walk the packed light registers with a0.x, keeping the running offset in the unused w
// of the eye normal.
// Point and spot lights start alike: the unit vector towards the light in TMP1.xyz, the squared distance
// in TMP0.w.
#define kToLightDirection                                                                                    \
    "  mova a0.x, $O_CNOR.w\n"                                                                               \
    "  add $TMP1.xyz, -$O_CPOS, c60[a0.x]\n"                                                                 \
    "  dp3 $TMP0.w, $TMP1, $TMP1\n"                                                                          \
    "  rsq $TMP1.w, $TMP0.w\n"                                                                               \
    "  mul $TMP1.xyz, $TMP1, $TMP1.w\n"
// A row's position is its fragment number, which the dependency, source and selection code use as
// plain numbers, so rows can't be reordered. Inputs, temporaries, uses and defines together have
// to cover the placeholders in the code, since linking replaces no others. In the light loops
// c45.y, which is 4, steps the offset to the next light's four registers. Point and spot
// attenuation is 1 / (1 + c63.w * d²), and the slt flag cancels it to 0 once d² exceeds c63.z:
// with c63.w = 1 and d² = 4 it is 0.2 within the range.
const FixedFunctionFragment kFragments[kFFFragmentCount] = {
    // 0 position
    {kInPos, kFFConstMVP, 0, false, 0, "", "",
     "dp4 oPos.x, $IPOS, c0\n"
     "dp4 oPos.y, $IPOS, c1\n"
     "dp4 oPos.z, $IPOS, c2\n"
     "dp4 oPos.w, $IPOS, c3\n"},
    // 1 object normal
    {kInNor, 0, 0, false, 0, "", "NORM", "mov $O_NORM, $INOR\n"},
    // 2 normalize
    {0, 0, kDepNORM, false, 1, "NORM", "NORM",
     "nrm $TMP0.xyz, $O_NORM\n"
     "mov $O_NORM.xyz, $TMP0\n"},
    // 3 object position
    {kInPos, 0, 0, false, 0, "", "OPOS", "mov $O_OPOS, $IPOS\n"},
    // 4 eye position
    {kInPos, kFFConstModelView, 0, false, 0, "", "CPOS",
     "mul $O_CPOS, $IPOS.y, c5\n"
     "mad $O_CPOS, c4, $IPOS.x, $O_CPOS\n"
     "mad $O_CPOS, c6, $IPOS.z, $O_CPOS\n"
     "mad $O_CPOS, c7, $IPOS.w, $O_CPOS\n"},
    // 5 eye normal
    {0, kFFConstNormalMatrix, kDepNORM, false, 0, "NORM", "CNOR",
     "mul $O_CNOR, $O_NORM.y, c9\n"
     "mad $O_CNOR, c8, $O_NORM.x, $O_CNOR\n"
     "mad $O_CNOR, c10, $O_NORM.z, $O_CNOR\n"},
    // 6 view vector
    {0, 0, kDepCPOS, false, 0, "CPOS", "VIEW",
     "dp3 $O_VIEW.w, $O_CPOS, $O_CPOS\n"
     "rsq $O_VIEW.w, $O_VIEW.w\n"
     "mul $O_VIEW, -$O_CPOS, $O_VIEW.w\n"},
    // 7 reflection
    {0, 0, kDepCNOR | kDepVIEW, false, 0, "CNOR VIEW", "REFL",
     "mov $O_REFL.xyz, $O_VIEW\n"
     "dp3 $O_REFL.w, $O_REFL, $O_CNOR\n"
     "add $O_REFL.w, $O_REFL.w, $O_REFL.w\n"
     "mad $O_REFL.xyz, $O_REFL.w, $O_CNOR, -$O_REFL\n"},
    // 8 sphere map
    {0, kFFConstConstants, kDepREFL, false, 1, "REFL", "SPHR",
     "mul $TMP0.xy, $O_REFL, $O_REFL\n"
     "add $O_SPHR.w, $TMP0.y, $TMP0.x\n"
     "add $O_SPHR.z, $O_REFL.z, c45.z\n"
     "mad $O_SPHR.z, $O_SPHR.z, $O_SPHR.z, $O_SPHR.w\n"
     "mul $O_SPHR.z, $O_SPHR.z, c45.y\n"
     "rsq $O_SPHR.z, $O_SPHR.z\n"
     "mad $O_SPHR.xy, $O_REFL, $O_SPHR.z, c45.w\n"},
    // 9 first texture coordinate
    {kInUV0, 0, 0, false, 0, "", "UV0", "mov $O_UV0, $IUV0\n"},
    // 10 second texture coordinate
    {kInUV1, 0, 0, false, 0, "", "UV1", "mov $O_UV1, $IUV1\n"},
    // 11 texture output without matrix
    {0, 0, 0, false, 0, "$0", "", "mov oT$PARAM, $I_0\n"},
    // 12 texture output with a 2D matrix
    {0, kFFConstTextureMatrix, 0, true, 1, "$0", "",
     "mul $TMP0, $I_0.y, $TMPARAM1\n"
     "mad $TMP0, $TMPARAM0, $I_0.x, $TMP0\n"
     "add oT$PARAM, $TMPARAM3, $TMP0\n"},
    // 13 texture output with a 3D matrix
    {0, kFFConstTextureMatrix, 0, true, 1, "$0", "",
     "mul $TMP0, $I_0.y, $TMPARAM1\n"
     "mad $TMP0, $TMPARAM0, $I_0.x, $TMP0\n"
     "mad $TMP0, $TMPARAM2, $I_0.z, $TMP0\n"
     "add oT$PARAM, $TMPARAM3, $TMP0\n"},
    // 14 vertex colour output
    {kInCol, 0, 0, false, 0, "", "", "mov oD0, $ICOL\n"},
    // 15 unlit diffuse start
    {0, kFFConstConstants, 0, false, 0, "", "DIFF", "mov $O_DIFF, c45.xxxz\n"},
    // 16 directional lights
    {0, 0x240, kDepCNOR, false, 1, "CNOR", "DIFF",
     "mov $O_CNOR.w, c48.y\n"
     "rep i1\n"
     "  mova a0.x, $O_CNOR.w\n"
     "  dp3 $TMP0.x, $O_CNOR, c61[a0.x]\n"
     "  slt $TMP0.w, c45.x, $TMP0.x\n"
     "  mul $TMP0.xyz, $TMP0.x, c62[a0.x]\n"
     "  mad $O_DIFF.xyz, $TMP0.w, $TMP0, $O_DIFF\n"
     "  add $O_CNOR.w, $O_CNOR.w, c45.y\n"
     "endrep\n"},
    // 17 point lights
    {0, 0x240, kDepCPOS | kDepCNOR, false, 3, "CNOR CPOS", "DIFF",
     "mov $O_CNOR.w, c48.z\n"
     "rep i2\n" kToLightDirection "  dp3 $TMP1.x, $O_CNOR, $TMP1\n"
     "  slt $TMP1.y, c63[a0.x].z, $TMP0.w\n"
     "  mov $TMP1.z, c45.z\n"
     "  mad $TMP0.w, c63[a0.x].w, $TMP0.w, $TMP1.z\n"
     "  rcp $TMP0.w, $TMP0.w\n"
     "  mad $TMP0.w, $TMP1.y, -$TMP0.w, $TMP0.w\n"
     "  sge $TMP1.y, $TMP1.x, c45.x\n"
     "  mul $TMP2, $TMP1.x, c62[a0.x]\n"
     "  mul $TMP2, $TMP0.w, $TMP2\n"
     "  mad $O_DIFF.xyz, $TMP1.y, $TMP2, $O_DIFF\n"
     "  add $O_CNOR.w, $O_CNOR.w, c45.y\n"
     "endrep\n"},
    // 18 spot lights
    {0, 0x240, kDepCPOS | kDepCNOR, false, 3, "CNOR CPOS", "DIFF",
     "mov $O_CNOR.w, c48.x\n"
     "rep i0\n" kToLightDirection "  dp3 $TMP1.w, $O_CNOR, $TMP1\n"
     "  dp3 $TMP1.x, $TMP1, c61[a0.x]\n"
     "  add $TMP1.x, $TMP1.x, -c63[a0.x].y\n"
     "  mul $TMP1.x, $TMP1.x, c63[a0.x].x\n"
     "  mov $TMP1.z, c45.z\n"
     "  mad $TMP1.y, c63[a0.x].w, $TMP0.w, $TMP1.z\n"
     "  rcp $TMP1.y, $TMP1.y\n"
     "  slt $TMP0.w, c63[a0.x].z, $TMP0.w\n"
     "  mad $TMP0.w, $TMP0.w, -$TMP1.y, $TMP1.y\n"
     "  max $TMP1.x, $TMP1.x, c45.x\n"
     "  min $TMP1.x, $TMP1.x, c45.z\n"
     "  mul $TMP0.w, $TMP0.w, $TMP1.x\n"
     "  sge $TMP1.x, $TMP1.w, c45.x\n"
     "  mul $TMP2, $TMP1.w, c62[a0.x]\n"
     "  mul $TMP2, $TMP0.w, $TMP2\n"
     "  mad $O_DIFF.xyz, $TMP1.x, $TMP2, $O_DIFF\n"
     "  add $O_CNOR.w, $O_CNOR.w, c45.y\n"
     "endrep\n"},
    // 19 diffuse and specular start
    {0, kFFConstConstants, 0, false, 0, "", "DIFF SPEC",
     "mov $O_DIFF, c45.xxxz\n"
     "mov $O_SPEC, c45.x\n"},
    // 20 directional lights with specular
    {0, 0x340, kDepCNOR | kDepVIEW, false, 2, "CNOR VIEW", "DIFF SPEC",
     "mov $O_CNOR.w, c48.y\n"
     "rep i1\n"
     "  mova a0.x, $O_CNOR.w\n"
     "  mov $TMP0.xyz, c61[a0.x]\n"
     "  dp3 $TMP1.x, $O_CNOR, $TMP0\n"
     "  slt $TMP0.w, c45.x, $TMP1.x\n"
     "  mul $TMP1, $TMP1.x, c62[a0.x]\n"
     "  mad $O_DIFF.xyz, $TMP0.w, $TMP1, $O_DIFF\n"
     "  add $TMP0.xyz, $TMP0, $O_VIEW\n"
     "  nrm $TMP1.xyz, $TMP0\n"
     "  dp3 $TMP1.w, $TMP1, $O_CNOR\n"
     "  max $TMP1.w, $TMP1.w, c45.x\n"
     "  pow $TMP1.w, $TMP1.w, c47.w\n"
     "  mul $TMP1.w, $TMP1.w, $TMP0.w\n"
     "  mad $O_SPEC.xyz, $TMP1.w, c62[a0.x], $O_SPEC\n"
     "  add $O_CNOR.w, $O_CNOR.w, c45.y\n"
     "endrep\n"},
    // 21 point lights with specular
    {0, 0x340, kDepCPOS | kDepCNOR | kDepVIEW, false, 3, "CNOR CPOS VIEW", "DIFF SPEC",
     "mov $O_CNOR.w, c48.z\n"
     "rep i2\n" kToLightDirection "  dp3 $TMP0.x, $O_CNOR, $TMP1\n"
     "  slt $TMP0.y, c63[a0.x].z, $TMP0.w\n"
     "  mov $TMP0.z, c45.z\n"
     "  mad $TMP0.w, c63[a0.x].w, $TMP0.w, $TMP0.z\n"
     "  rcp $TMP0.w, $TMP0.w\n"
     "  mad $TMP0.w, $TMP0.y, -$TMP0.w, $TMP0.w\n"
     "  sge $TMP0.y, $TMP0.x, c45.x\n"
     "  mul $TMP2, $TMP0.x, c62[a0.x]\n"
     "  mul $TMP2, $TMP0.w, $TMP2\n"
     "  mad $O_DIFF.xyz, $TMP0.y, $TMP2, $O_DIFF\n"
     "  add $TMP2.xyz, $TMP1, $O_VIEW\n"
     "  nrm $TMP1.xyz, $TMP2\n"
     "  dp3 $TMP1.w, $TMP1, $O_CNOR\n"
     "  max $TMP1.w, $TMP1.w, c45.x\n"
     "  pow $TMP1.w, $TMP1.w, c47.w\n"
     "  mul $TMP1.w, $TMP1.w, $TMP0.w\n"
     "  mul $TMP1.w, $TMP1.w, $TMP0.y\n"
     "  mad $O_SPEC.xyz, $TMP1.w, c62[a0.x], $O_SPEC\n"
     "  add $O_CNOR.w, $O_CNOR.w, c45.y\n"
     "endrep\n"},
    // 22 spot lights with specular
    {0, 0x340, kDepCPOS | kDepCNOR | kDepVIEW, false, 3, "CNOR CPOS VIEW", "DIFF SPEC",
     "mov $O_CNOR.w, c48.x\n"
     "rep i0\n" kToLightDirection "  dp3 $TMP1.w, $O_CNOR, $TMP1\n"
     "  dp3 $TMP0.x, $TMP1, c61[a0.x]\n"
     "  add $TMP0.x, $TMP0.x, -c63[a0.x].y\n"
     "  mul $TMP0.x, $TMP0.x, c63[a0.x].x\n"
     "  mov $TMP0.z, c45.z\n"
     "  mad $TMP0.y, c63[a0.x].w, $TMP0.w, $TMP0.z\n"
     "  rcp $TMP0.y, $TMP0.y\n"
     "  slt $TMP0.w, c63[a0.x].z, $TMP0.w\n"
     "  mad $TMP0.w, $TMP0.w, -$TMP0.y, $TMP0.y\n"
     "  max $TMP0.x, $TMP0.x, c45.x\n"
     "  min $TMP0.x, $TMP0.x, c45.z\n"
     "  mul $TMP0.w, $TMP0.w, $TMP0.x\n"
     "  sge $TMP0.x, $TMP1.w, c45.x\n"
     "  mul $TMP2, $TMP1.w, c62[a0.x]\n"
     "  mul $TMP2, $TMP0.w, $TMP2\n"
     "  mad $O_DIFF.xyz, $TMP0.x, $TMP2, $O_DIFF\n"
     "  add $TMP2.xyz, $TMP1, $O_VIEW\n"
     "  nrm $TMP1.xyz, $TMP2\n"
     "  dp3 $TMP1.w, $TMP1, $O_CNOR\n"
     "  max $TMP1.w, $TMP1.w, c45.x\n"
     "  pow $TMP2.x, $TMP1.w, c47.w\n"
     "  mul $TMP2.x, $TMP2.x, $TMP0.w\n"
     "  mul $TMP2.x, $TMP2.x, $TMP0.x\n"
     "  mad $O_SPEC.xyz, $TMP2.x, c62[a0.x], $O_SPEC\n"
     "  add $O_CNOR.w, $O_CNOR.w, c45.y\n"
     "endrep\n"},
    // 23 material colour output
    {0, 0xD0, 0, false, 0, "DIFF", "",
     "mul $O_DIFF, $O_DIFF, c46\n"
     "add $O_DIFF.xyz, $O_DIFF, c44\n"
     "min oD0, $O_DIFF, c45.z\n"},
    // 24 specular output
    {0, 0x140, 0, false, 0, "SPEC", "",
     "mul $O_SPEC, $O_SPEC, c47\n"
     "min oD1, $O_SPEC, c45.z\n"},
    // 25 ambient-and-diffuse colour material output
    {kInCol, 0x70, 0, false, 0, "DIFF", "",
     "mul $O_DIFF, $O_DIFF, $ICOL\n"
     "mad $O_DIFF.xyz, $ICOL, c57, $O_DIFF\n"
     "add $O_DIFF.xyz, $O_DIFF, c44\n"
     "min oD0, $O_DIFF, c45.z\n"},
    // 26 emission colour material output
    {kInCol, 0xD0, 0, false, 0, "DIFF", "",
     "mul $O_DIFF, $O_DIFF, c46\n"
     "add $O_DIFF.xyz, c44, $O_DIFF\n"
     "add $O_DIFF, $O_DIFF, $ICOL\n"
     "min oD0, $O_DIFF, c45.z\n"},
    // 27 white colour output
    {0, kFFConstConstants, 0, false, 0, "", "", "mov oD0, c45.z\n"},
};
#undef kToLightDirection

// Splits a blank-separated name list.
int SplitWords(const char* text, std::string* out, int maxWords)
{
    // Null text counts as empty, which fragments without parameter text rely on. Words past
    // maxWords are dropped, and the slots of out after the returned count keep their old contents.
    int count = 0;
    const char* p = text ? text : "";
    while (*p != '\0' && count < maxWords)
    {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ')
            ++p;
        // Trailing blanks leave an empty word here, which is skipped, so no name is ever empty.
        if (p != start)
            out[count++].assign(start, p);
    }
    return count;
}

// The search goes on behind the inserted text, so a replacement that contains the pattern can't
// loop. The pattern must not be empty. No placeholder may be the start of another one: "$TMP0" and
// "$TMPARAM0" already differ at their fifth character.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::string RegisterName(int reg)
{
    return "r" + std::to_string(reg);
}
} // namespace

// The index is not checked; it has to be 0 to kFFFragmentCount - 1.
const FixedFunctionFragment& GetFixedFunctionFragment(int index)
{
    return kFragments[index];
}

// ---- [Fragment lists] ------------------------------------------------------------------------------

namespace
{
// Compares contents, not pointers, so equal names from different literals count as the same entry;
// null equals only null.
bool SameParameterText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

void AddShaderFragment(ShaderFragmentList& list, int fragment, const char* parameterText, int parameterNumber)
{
    // An entry already in the list brought its dependencies with it, so returning before they are
    // looked at loses nothing.
    for (int i = 0; i < list.count; ++i)
    {
        const ShaderFragmentInstance& entry = list.entries[i];
        if (entry.fragment == fragment && entry.parameterNumber == parameterNumber &&
            SameParameterText(entry.parameterText, parameterText))
            return;
    }
    // Dependencies go in first, depth first, so a value is defined before the fragment that reads
    // it. The table has no cycles, which ends the recursion. Adding 7 (reflection) to an empty
    // list gives 1, 5, 4, 6, 7: the eye normal pulls in the object normal, the view vector pulls
    // in the eye position.
    const UInt32 dependencies = kFragments[fragment].dependencies;
    for (int bit = 0; bit < 5; ++bit)
    {
        // Dependencies are added without parameters, so two fragments that need the same one share
        // a single entry.
        if (dependencies & (1u << bit))
            AddShaderFragment(list, kDependencyFragments[bit]);
    }
    // No key selects more than 30 entries; the bound only keeps a malformed caller inside the list.
    if (list.count == kFFMaxFragmentsInList)
        return;
    ShaderFragmentInstance& entry = list.entries[list.count++];
    entry.fragment = fragment;
    // Only the pointer is kept, so the text has to outlive the list; the selection code passes
    // string literals.
    entry.parameterText = parameterText;
    entry.parameterNumber = parameterNumber;
}

// ---- [Linking] -------------------------------------------------------------------------------------

namespace
{
// One value that fragments pass to each other through a temporary register. first and last are
// positions in the fragment list, both inclusive; reg stays -1 until AllocateRegisters finds a
// register.
struct NamedValue
{
    std::string placeholder; // "$O_" + name
    std::string name;
    int first = 0;
    int last = 0;
    int reg = -1;
};

// Named values: one a name; a value lives from the fragment that first defines it to its last
// definition or use.
struct LinkTables
{
    // Two slots an entry are enough, because no fragment in the table defines more than two names
    // ("DIFF SPEC").
    NamedValue values[kFFMaxFragmentsInList * 2];
    int valueCount = 0;
    // used[k][reg] is true while a named value holds the register at list position k; LinkFragment
    // reads it to place temporaries.
    bool used[kFFMaxFragmentsInList][kFFRegisterCount] = {};

    NamedValue* Find(const std::string& name)
    {
        for (int i = 0; i < valueCount; ++i)
        {
            if (values[i].name == name)
                return &values[i];
        }
        return nullptr;
    }
};

// The name a use stands for: "$n" is word n of the parameter text.
std::string ResolveUse(const std::string& use, const ShaderFragmentInstance& entry)
{
    // Any use other than '$' and one digit is a name already. For fragment 11 with the parameter
    // text "UV0", "$0" becomes "UV0".
    if (use.size() != 2 || use[0] != '$' || use[1] < '0' || use[1] > '9')
        return use;
    std::string words[4];
    const int count = SplitWords(entry.parameterText, words, 4);
    const int index = use[1] - '0';
    // A word the parameter text doesn't have gives an empty name, which Find never matches.
    return index < count ? words[index] : std::string();
}

void CollectNamedValues(const ShaderFragmentList& list, LinkTables& tables)
{
    const int maxValues = int(sizeof(tables.values) / sizeof(tables.values[0]));
    for (int k = 0; k < list.count; ++k)
    {
        const ShaderFragmentInstance& entry = list.entries[k];
        const FixedFunctionFragment& fragment = kFragments[entry.fragment];
        std::string names[4];
        const int defineCount = SplitWords(fragment.defines, names, 4);
        for (int i = 0; i < defineCount; ++i)
        {
            // A second definition extends the value instead of making a new one. That keeps DIFF
            // in one register from its start fragment through the light loops that add to it, and
            // lets normalize write NORM in place.
            if (NamedValue* value = tables.Find(names[i]))
                value->last = k;
            else if (tables.valueCount < maxValues)
            {
                NamedValue& added = tables.values[tables.valueCount++];
                added.name = names[i];
                added.placeholder = "$O_" + names[i];
                added.first = added.last = k;
            }
        }
        // Definitions of the entry are entered before its uses. A use of a name that nothing up to
        // here defines is ignored and gets no register.
        const int useCount = SplitWords(fragment.uses, names, 4);
        for (int i = 0; i < useCount; ++i)
        {
            if (NamedValue* value = tables.Find(ResolveUse(names[i], entry)))
                value->last = k;
        }
    }
}

void AllocateRegisters(LinkTables& tables)
{
    // Values are served in order of first definition, each taking the lowest register free over
    // its whole life. An unlit key with one reflection output has NORM at 2-3, CNOR 3-6, CPOS 4-5,
    // VIEW 5-6 and REFL 6-7, which get r0, r1, r0, r2 and r0.
    for (int v = 0; v < tables.valueCount; ++v)
    {
        NamedValue& value = tables.values[v];
        for (int reg = 0; reg < kFFRegisterCount && value.reg < 0; ++reg)
        {
            bool free = true;
            // Both ends count as occupied, so a value dying in a fragment never shares a register
            // with one born there. The view fragment needs this: it writes VIEW.w and then reads
            // CPOS again.
            for (int k = value.first; k <= value.last && free; ++k)
                free = !tables.used[k][reg];
            if (!free)
                continue;
            value.reg = reg;
            for (int k = value.first; k <= value.last; ++k)
                tables.used[k][reg] = true;
        }
    }
}

std::string LinkFragment(const ShaderFragmentInstance& entry, int k, const int inputRegisters[kInputKinds],
                         LinkTables& tables)
{
    // k has to be this entry's position in the list, because the register occupancy is looked up
    // by it.
    const FixedFunctionFragment& fragment = kFragments[entry.fragment];
    std::string code = fragment.code;
    for (int input = 0; input < kInputKinds; ++input)
    {
        // An input without a register is one no fragment in the list declared, so its placeholder
        // is left alone.
        if (inputRegisters[input] >= 0)
            ReplaceAll(code, kInputPlaceholders[input], "v" + std::to_string(inputRegisters[input]));
    }

    std::string uses[4];
    const int useCount = SplitWords(fragment.uses, uses, 4);
    for (int i = 0; i < useCount; ++i)
    {
        // Parameter uses are written "$I_0" in the code, while uses by name share the "$O_"
        // spelling with definitions.
        const bool viaParameter = uses[i].size() == 2 && uses[i][0] == '$';
        const NamedValue* value = tables.Find(ResolveUse(uses[i], entry));
        if (value == nullptr || value->reg < 0)
            continue;
        const std::string placeholder = viaParameter ? "$I_" + uses[i].substr(1) : "$O_" + uses[i];
        ReplaceAll(code, placeholder, RegisterName(value->reg));
    }
    // The uses don't cover names a fragment only defines, such as DIFF in the directional light
    // loop, so all known values are replaced here. Names that the code doesn't contain change
    // nothing.
    if (fragment.defines[0] != '\0')
    {
        for (int v = 0; v < tables.valueCount; ++v)
        {
            if (tables.values[v].reg >= 0)
                ReplaceAll(code, tables.values[v].placeholder, RegisterName(tables.values[v].reg));
        }
    }

    // Temporaries take the lowest registers no value live here holds.
    int reg = 0;
    // Temporaries are not marked as used: they end with the fragment, so the next one may take the
    // same registers. With UV0 in r0, the 2D matrix output gets r1 for $TMP0.
    for (int t = 0; t < fragment.temporaries; ++t)
    {
        while (reg < kFFRegisterCount && tables.used[k][reg])
            ++reg;
        if (reg == kFFRegisterCount)
            break;
        ReplaceAll(code, "$TMP" + std::to_string(t), RegisterName(reg));
        ++reg;
    }

    // Turns "oT$PARAM" into "oT3" for unit 3.
    if (entry.parameterNumber >= 0)
        ReplaceAll(code, "$PARAM", std::to_string(entry.parameterNumber));
    if (fragment.textureMatrixParameters)
    {
        for (int column = 0; column < 4; ++column)
        {
            char registerText[8];
            // Four registers a unit from c12: unit 2, column 3 is 12 + 8 + 3 = c23. Unit 7 ends at
            // c43, right below the ambient colour in c44, so a ninth unit would overwrite it.
            std::snprintf(registerText, sizeof(registerText), "c%02d",
                          kFFRegisterTextureMatrix + 4 * entry.parameterNumber + column);
            ReplaceAll(code, "$TMPARAM" + std::to_string(column), registerText);
        }
    }
    return code;
}
} // namespace

void GenerateFixedFunctionShaderText(const ShaderFragmentList& list, std::string& outText,
                                     UInt32& outConstantGroups)
{
    // Input registers in the order fragments first need them.
    int inputRegisters[kInputKinds] = {-1, -1, -1, -1, -1};
    // inputOrder is the reverse of inputRegisters: it gives the input behind each v register, for
    // the declarations.
    int inputOrder[kInputKinds];
    int inputCount = 0;
    outConstantGroups = 0;
    for (int k = 0; k < list.count; ++k)
    {
        const FixedFunctionFragment& fragment = kFragments[list.entries[k].fragment];
        outConstantGroups |= fragment.constantGroups;
        for (int input = 0; input < kInputKinds; ++input)
        {
            // Only the first fragment that needs an input numbers it. An unlit key with vertex
            // colour and coordinate set 0 lists 0, 14, 9, 11, so position is v0, colour v1 and the
            // coordinates v2.
            if ((fragment.inputs & (1u << input)) && inputRegisters[input] < 0)
            {
                inputRegisters[input] = inputCount;
                inputOrder[inputCount++] = input;
            }
        }
    }

    LinkTables tables;
    // Lifetimes have to be known for the whole list before a register is given out, and all
    // registers before any fragment is linked.
    CollectNamedValues(list, tables);
    AllocateRegisters(tables);

    outText = "vs_2_0\n";
    for (int i = 0; i < inputCount; ++i)
        outText += std::string(kInputDeclarations[inputOrder[i]]) + " v" + std::to_string(i) + "\n";
    for (int k = 0; k < list.count; ++k)
    {
        outText += "\n";
        outText += LinkFragment(list.entries[k], k, inputRegisters, tables);
    }
}

// ---- [Selection] -----------------------------------------------------------------------------------

namespace
{
// Per texture-coordinate source: the fragment that makes the value and the value's name.
const int kSourceFragments[7] = {9, 10, 8, 3, 4, 7, 5};
// Entry s has to be a name that fragment kSourceFragments[s] defines; otherwise the output's "$0"
// finds no value and stays unreplaced. The literals live as long as the program, as the list
// entries need.
const char* const kSourceValueNames[7] = {"UV0", "UV1", "SPHR", "OPOS", "CPOS", "REFL", "CNOR"};

int UnitSource(const FixedFunctionStateKey& key, int unit)
{
    const int source = key.TextureSource(unit);
    return source < 7 ? source : 0; // 7 is no source the setters make
}

void SelectLightingFragments(const FixedFunctionStateKey& key, ShaderFragmentList& list)
{
    // Goes in before the light loops, whose eye normal is computed from NORM; added later, it
    // would normalize too late for them. It brings in the object normal fragment itself.
    if (key.Normalize())
        AddShaderFragment(list, 2);
    const int types = key.LightTypes();
    const bool specular = key.Specular();
    // Sets DIFF to (0, 0, 0, 1), since c45.xxxz reads 0 and 1, and SPEC to 0. The loops only add
    // to these, so the start has to come first; with no light, just the ambient and emission terms
    // remain.
    AddShaderFragment(list, specular ? 19 : 15);
    if (types & (1 << kLightDir))
        AddShaderFragment(list, specular ? 20 : 16);
    if (types & (1 << kLightPoint))
        AddShaderFragment(list, specular ? 21 : 17);
    if (types & (1 << kLightSpot))
        AddShaderFragment(list, specular ? 22 : 18);
    // Each output goes with its own content of c44 from ComputeFixedFunctionAmbient. Fragment 26
    // adds the vertex colour as emission; fragment 25 multiplies both the light sum and the global
    // ambient in c57 by it.
    int colorOutput = 23;
    if (key.HasVertexColor() && key.ColorMaterialMode() == 1)
        colorOutput = 26;
    else if (key.HasVertexColor() && key.ColorMaterialMode() == 2)
        colorOutput = 25;
    AddShaderFragment(list, colorOutput);
    if (specular)
        AddShaderFragment(list, 24);
}
} // namespace

void SelectFixedFunctionFragments(const FixedFunctionStateKey& key, ShaderFragmentList& list)
{
    list.count = 0;
    AddShaderFragment(list, 0);
    // Unlit passes write the vertex colour straight through, or white when the mesh has none, so
    // oD0 is written either way.
    if (key.Lighting())
        SelectLightingFragments(key, list);
    else
        AddShaderFragment(list, key.HasVertexColor() ? 14 : 27);

    // The count field has four bits and can hold up to 15, while the key and the registers have
    // room for eight units.
    const int units = std::min(key.TextureOutputCount(), 8);
    for (int unit = 0; unit < units; ++unit)
    {
        const int source = UnitSource(key, unit);
        // Sphere map, reflection and eye normal all start from the object normal, so normalize has
        // to come before their source. With lighting on it is already in the list and is not added
        // twice.
        if (key.Normalize() && (source == 2 || source == 5 || source == 6))
            AddShaderFragment(list, 2);
        // Added without a unit number, so units with the same source share one computation: two
        // units on set 0 give one fragment 9 and two outputs.
        AddShaderFragment(list, kSourceFragments[source]);
    }
    for (int unit = 0; unit < units; ++unit)
    {
        const int mode = key.TextureMatrixMode(unit);
        const int outputFragment = mode == 0 ? 11 : (mode == 1 ? 12 : 13);
        // The unit number makes each output a separate entry. All sources are in the list by now,
        // so the named value is defined before this use.
        AddShaderFragment(list, outputFragment, kSourceValueNames[UnitSource(key, unit)], unit);
    }
}

// ---- [Constants] -----------------------------------------------------------------------------------

void PackFixedFunctionLights(const GfxVertexLight* lights, int enabledLightCount,
                             FixedFunctionLightConstants& out)
{
    // Lights past the eighth are dropped, and a negative count packs none.
    const int count = std::max(0, std::min(enabledLightCount, int(kFFMaxLights)));
    std::memset(out.lights, 0, sizeof(out.lights));
    std::memset(out.offsets, 0, sizeof(out.offsets));
    std::memset(out.loopCounts, 0, sizeof(out.loopCounts));
    out.lightCount = 0;
    // Groups: spot, directional, point, then every other type.
    for (int group = 0; group < 4; ++group)
    {
        // Counted in registers, four a light, because the loops load it into a0.x. One spot, two
        // directional and one point light give offsets 0, 4 and 12 and loop counts 1, 2 and 1.
        if (group < 3)
            out.offsets[group] = float(4 * out.lightCount);
        for (int i = 0; i < count; ++i)
        {
            const GfxVertexLight& light = lights[i];
            // Lights of an unknown type are packed last, where they shift no offset; the loops run
            // on i0 to i2 and don't reach them.
            const int lightGroup = (light.type >= 0 && light.type < 3) ? light.type : 3;
            if (lightGroup != group)
                continue;
            float(*r)[4] = &out.lights[4 * out.lightCount];
            r[0][0] = light.position[0];
            r[0][1] = light.position[1];
            r[0][2] = light.position[2];
            r[0][3] = 1.0f;
            // Negated so that it points towards the light, like the vector the shader builds from
            // the position: the dot product is then positive inside a spot's cone and for surfaces
            // facing a directional light.
            r[1][0] = -light.spotDirection[0];
            r[1][1] = -light.spotDirection[1];
            r[1][2] = -light.spotDirection[2];
            r[1][3] = 0.0f;
            r[2][0] = light.color[0];
            r[2][1] = light.color[1];
            r[2][2] = light.color[2];
            r[2][3] = 1.0f;
            float s = 0.0f, c = 0.0f;
            if (light.type == kLightSpot)
            {
                const float kPi = 3.14159265358979f;
                // spotAngle is the full cone in degrees, so c is the cosine of half of it and the
                // next line takes a quarter. The shader clamps (dot - c) * s to 0..1: at 60
                // degrees c = 0.866 and s is about 10, giving full light up to 15 degrees off the
                // axis and none from 30.
                c = std::cos(light.spotAngle * kPi / 360.0f);
                const float quarter = std::cos(light.spotAngle * kPi / 720.0f);
                // A zero angle makes both cosines 1; s = 0 avoids the division by zero and leaves
                // the cone dark.
                s = quarter != c ? 1.0f / (quarter - c) : 0.0f;
            }
            r[3][0] = s;
            r[3][1] = c;
            // Squared, because the loops compare it with the squared distance and so need no root.
            r[3][2] = light.range * light.range;
            r[3][3] = light.quadAtten;
            ++out.lightCount;
            // Only x is filled: it is the component that rep takes its count from.
            ++out.loopCounts[group][0];
        }
    }
}

void ComputeFixedFunctionAmbient(int colorMaterialMode, const float materialAmbient[4],
                                 const float materialEmission[4], const float globalAmbient[4],
                                 float outC44[4], float outC57[4])
{
    for (int i = 0; i < 4; ++i)
    {
        // Set in every mode, though only fragment 25 reads it.
        outC57[i] = globalAmbient[i];
        // What the vertex colour supplies is left out of c44, or it would count twice. With
        // ambient 0.5, global ambient 0.4 and emission 0.1, mode 0 gives 0.3, mode 1 gives 0.2 and
        // mode 2 gives 0.1.
        if (colorMaterialMode == 2)
            outC44[i] = materialEmission[i];
        else
            outC44[i] =
                materialAmbient[i] * globalAmbient[i] + (colorMaterialMode == 1 ? 0.0f : materialEmission[i]);
    }
}

void ComputeFixedFunctionNormalMatrix(const float modelView[16], bool uniformScale, const float world[16],
                                      float outRegisters[16])
{
    float inverse[16];
    InvertAffineMatrix4x4(modelView, inverse);
    // Register k = column k of the transpose = row k of the inverse.
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 0; i < 4; ++i)
            outRegisters[4 * k + i] = inverse[k + 4 * i];
    }
    if (!uniformScale)
        return;
    // A world scale of 2 leaves the inverse's rows 0.5 long, and multiplying by 2 brings them back
    // to 1. One column is enough only because the scale is uniform; a view matrix with a scale of
    // its own would not be corrected.
    const float scale = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < 3; ++i)
            outRegisters[4 * k + i] *= scale;
    }
}

// ---- [Cache] ---------------------------------------------------------------------------------------

const FixedFunctionShaderCacheD3D9::Entry& FixedFunctionShaderCacheD3D9::Get(const FixedFunctionStateKey& key,
                                                                             const CreateFunction& create)
{
    // A stored entry is returned even when its shader is null, so a failed key is not assembled
    // again on every draw.
    auto found = m_Entries.find(key);
    if (found != m_Entries.end())
        return found->second;
    ShaderFragmentList list;
    SelectFixedFunctionFragments(key, list);
    Entry entry;
    GenerateFixedFunctionShaderText(list, entry.text, entry.constantGroups);
    // Without a create function the entry is stored with a null shader, and later calls for the
    // key return it as it is.
    entry.shader = create ? create(entry.text) : nullptr;
    // Map nodes don't move, so the returned reference stays valid while other keys are added,
    // until Release.
    return m_Entries.emplace(key, std::move(entry)).first->second;
}

void FixedFunctionShaderCacheD3D9::Release(const ReleaseFunction& release)
{
    for (auto& item : m_Entries)
    {
        if (item.second.shader != nullptr && release)
            release(item.second.shader);
    }
    // Ends every reference Get has returned; a later Get builds its entry anew.
    m_Entries.clear();
}
