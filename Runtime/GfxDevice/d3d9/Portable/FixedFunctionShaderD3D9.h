#pragma once
// Generated fixed-function vertex shaders of the Direct3D 9 device: on devices that draw fixed-function
// passes through vertex shaders, the current transform, lighting and texture-coordinate state (the
// 64-bit fixed-function key) is turned into "vs_2_0" assembly linked from a table of 28 fragments,
// with registers given out by a small lifetime analysis, and cached per key.
//
// Nothing here needs a Direct3D header: the device assembles the text, creates the shader and sends the
// constants; this file decides which fragments, which text and which constant values.
//
// Index:
//   [Key]        FixedFunctionStateKey and its fields
//   [Fragments]  the fragment table, fragment lists, linking to text
//   [Selection]  the fragments of one key
//   [Constants]  the register values the generated shaders read
//   [Cache]      key -> shader, constant groups, text

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <functional>
#include <map>
#include <string>

struct IDirect3DVertexShader9;

// ---- [Key] -----------------------------------------------------------------------------------------

// lo: bits 0-31, hi: bits 32-63. Units' texture matrix modes in lo 2j..2j+1; texture-coordinate sources
// (3 bits a unit) from bit 16 across lo and hi; the rest in hi (see the accessors).
struct FixedFunctionStateKey
{
    UInt32 lo = 0;
    UInt32 hi = 0;

    UInt64 Bits() const { return (UInt64(hi) << 32) | lo; }
    bool operator==(const FixedFunctionStateKey& o) const { return lo == o.lo && hi == o.hi; }
    bool operator!=(const FixedFunctionStateKey& o) const { return !(*this == o); }
    // Ordered on hi, then lo.
    bool operator<(const FixedFunctionStateKey& o) const { return Bits() < o.Bits(); }

    // 0 none, 1 2D matrix, 2 3D matrix (3 counts as 2).
    int TextureMatrixMode(int unit) const { return int((lo >> (2 * unit)) & 3); }
    // 0 coordinate set 0, 1 set 1, 2 sphere map, 3 object position, 4 eye position, 5 eye reflection,
    // 6 eye normal.
    int TextureSource(int unit) const { return int((Bits() >> (16 + 3 * unit)) & 7); }
    // 1 emission from the vertex colour, 2 ambient and diffuse from it, anything else none.
    int ColorMaterialMode() const { return int((hi >> 8) & 7); }
    int TextureOutputCount() const { return int((hi >> 11) & 15); }
    bool HasVertexColor() const { return (hi >> 15) & 1; }
    bool Lighting() const { return (hi >> 16) & 1; }
    bool Specular() const { return (hi >> 17) & 1; }
    // Bit 0 spot, 1 directional, 2 point.
    int LightTypes() const { return int((hi >> 18) & 7); }
    bool Normalize() const { return (hi >> 21) & 1; }
};

constexpr UInt32 kFFKeyHiColorMaterialShift = 8;
constexpr UInt32 kFFKeyHiOutputCountShift = 11;
constexpr UInt32 kFFKeyHiVertexColor = 1u << 15;
constexpr UInt32 kFFKeyHiLighting = 1u << 16;
constexpr UInt32 kFFKeyHiSpecular = 1u << 17;
constexpr UInt32 kFFKeyHiLightTypesShift = 18;
constexpr UInt32 kFFKeyHiLightTypesMask = 7u << 18;
constexpr UInt32 kFFKeyHiNormalize = 1u << 21;

// Fills the light-type bits from the enabled lights (with lighting on) or clears them (lighting off).
void CompleteFixedFunctionKey(FixedFunctionStateKey& key, const GfxVertexLight* lights,
                              int enabledLightCount);

// ---- [Fragments] -----------------------------------------------------------------------------------

enum
{
    kFFFragmentCount = 28,
    kFFMaxFragmentsInList = 32,
    kFFRegisterCount = 12,
};

// Constant-group bits: which of the registers below a shader reads.
enum
{
    kFFConstMVP = 0x1,            // c0-c3, projection x modelview by rows
    kFFConstModelView = 0x2,      // c4-c7, modelview by columns
    kFFConstNormalMatrix = 0x4,   // c8-c11
    kFFConstTextureMatrix = 0x8,  // c12+4j..c15+4j
    kFFConstAmbient = 0x10,       // c44
    kFFConstGlobalAmbient = 0x20, // c57
    kFFConstConstants = 0x40,     // c45 = (0, 4, 1, 0.5)
    kFFConstDiffuse = 0x80,       // c46
    kFFConstSpecular = 0x100,     // c47
    kFFConstLights = 0x200,       // c48, c60+, i0-i2
};

struct FixedFunctionFragment
{
    UInt32 inputs;                // 1 position, 2 normal, 4 coordinate set 0, 8 set 1, 16 colour
    UInt32 constantGroups;        // kFFConst* bits
    UInt32 dependencies;          // 1 eye position, 2 eye normal, 4 view, 8 reflection, 16 object normal
    bool textureMatrixParameters; // reads "$TMPARAM0".."$TMPARAM3"
    int temporaries;
    const char* uses;    // names separated by single blanks; "$0" is word 0 of the parameter text
    const char* defines; // names separated by single blanks
    const char* code;
};

const FixedFunctionFragment& GetFixedFunctionFragment(int index);

struct ShaderFragmentInstance
{
    int fragment = -1;
    const char* parameterText = nullptr; // a static value name ("UV0", "SPHR" ...) or null
    int parameterNumber = -1;            // the texture unit, or -1
};

struct ShaderFragmentList
{
    ShaderFragmentInstance entries[kFFMaxFragmentsInList];
    int count = 0;
};

// Appends a fragment after its dependencies; an entry already present (same fragment, number and text)
// is not added again.
void AddShaderFragment(ShaderFragmentList& list, int fragment, const char* parameterText = nullptr,
                       int parameterNumber = -1);

// Links the list into "vs_2_0" text; outConstantGroups receives the OR of the fragments' groups.
void GenerateFixedFunctionShaderText(const ShaderFragmentList& list, std::string& outText,
                                     UInt32& outConstantGroups);

// ---- [Selection] -----------------------------------------------------------------------------------

// The fragments a (completed) key needs, in order.
void SelectFixedFunctionFragments(const FixedFunctionStateKey& key, ShaderFragmentList& outList);

// ---- [Constants] -----------------------------------------------------------------------------------

enum
{
    kFFRegisterMVP = 0,
    kFFRegisterModelView = 4,
    kFFRegisterNormalMatrix = 8,
    kFFRegisterTextureMatrix = 12,
    kFFRegisterAmbient = 44,
    kFFRegisterConstants = 45,
    kFFRegisterDiffuse = 46,
    kFFRegisterSpecular = 47,
    kFFRegisterLightOffsets = 48,
    kFFRegisterGlobalAmbient = 57,
    kFFRegisterLights = 60,
    kFFMaxLights = 8,
};

// The light registers of the enabled lights (view space), packed spot, directional, point, then any
// other type, each group in light order.
struct FixedFunctionLightConstants
{
    float lights[4 * kFFMaxLights][4]; // from c60: position, -spot direction, colour, (s, c, range², atten)
    int lightCount = 0;                // registers used: 4 x lightCount
    float offsets[4];                  // c48
    int loopCounts[4][4];              // i0-i3: spot, directional, point, other counts
};
void PackFixedFunctionLights(const GfxVertexLight* lights, int enabledLightCount,
                             FixedFunctionLightConstants& out);

// c44 and c57 for a colour material mode (colours are r, g, b, a).
void ComputeFixedFunctionAmbient(int colorMaterialMode, const float materialAmbient[4],
                                 const float materialEmission[4], const float globalAmbient[4],
                                 float outC44[4], float outC57[4]);

// c8-c11 from the modelview (column-major): the transpose of its affine inverse, by columns; with
// uniformScale the first three columns' xyz are multiplied by the length of the world matrix's first
// column, so that normals keep unit length without a normalize fragment.
void ComputeFixedFunctionNormalMatrix(const float modelView[16], bool uniformScale, const float world[16],
                                      float outRegisters[16]);

// ---- [Cache] ---------------------------------------------------------------------------------------

// One per device. A key's shader is made once; a failed one stays null and is not made again.
class FixedFunctionShaderCacheD3D9
{
public:
    struct Entry
    {
        IDirect3DVertexShader9* shader = nullptr;
        UInt32 constantGroups = 0;
        std::string text;
    };
    // Assembles the text and creates the shader; null on failure (the assembler logs why).
    typedef std::function<IDirect3DVertexShader9*(const std::string& text)> CreateFunction;
    typedef std::function<void(IDirect3DVertexShader9*)> ReleaseFunction;

    const Entry& Get(const FixedFunctionStateKey& key, const CreateFunction& create);
    // Releases every non-null shader and empties the cache (device destruction).
    void Release(const ReleaseFunction& release);
    size_t Size() const { return m_Entries.size(); }

private:
    std::map<FixedFunctionStateKey, Entry> m_Entries;
};
