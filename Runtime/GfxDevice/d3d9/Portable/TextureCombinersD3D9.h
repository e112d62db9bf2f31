#pragma once
// Texture combiners of the Direct3D 9 device: a fixed-function pass's texture stages (a colour and an
// alpha combiner word each) become either a generated ps_1_1 pixel shader (pixel shaders usable and at
// most four stages) or a list of fixed-function texture-stage states. The pixel shaders are cached by
// their stages' words.
//
// A combiner word: scale in bits 24-31 (1, 2 or 4), first source in bits 16-23, operation in bits
// 8-15, last source in bits 0-7. A source byte: source in bits 0-1 (0 previous, 1 texture, 2 constant,
// 3 primary colour), the alpha form in bit 2, one-minus in bit 3. Operations 0x80 and up are
// three-source forms whose middle source sits in the operation's low bits.
//
// Nothing here needs a Direct3D header: the device assembles and creates the shaders and sets the
// stage states; the values are those of TextureStageConstantsD3D9.h.

#include "Runtime/Utilities/BaseTypes.h"

#include <functional>
#include <string>
#include <vector>

struct IDirect3DPixelShader9;
struct TextureBinding;
class ShaderPropertySheet;

enum
{
    kCombinerMaxStagesD3D9 = 8,
    kCombinerShaderMaxStagesD3D9 = 4, // ps_1_1 samples at most four textures
};

// The values of one stage record, in the order the device sets them.
enum CombinerStageValueD3D9
{
    kStageColorOp = 0,
    kStageColorArg1,
    kStageColorArg2,
    kStageColorArg0,
    kStageAlphaOp,
    kStageAlphaArg1,
    kStageAlphaArg2,
    kStageAlphaArg0,
    kStageValueCount
};

struct TextureCombinersD3D9
{
    // The used stages, then one whose colour operation is "disable".
    UInt32 stages[kCombinerMaxStagesD3D9 + 1][kStageValueCount] = {};
    int stageCount = 0;                           // stages given
    int stagesUsed = 0;                           // stages set up (1 for an empty list)
    IDirect3DPixelShader9* pixelShader = nullptr; // owned by the shader cache; null: use the stage records
    const TextureBinding* bindings = nullptr;     // the caller's array
    int constantColorStage = -1; // the last stage reading the constant colour (the texture factor), or -1
    int uniqueId = 0;            // from 1, one a combiner set made in the process
};

// The generated pixel shaders, in 8 lists by (stage count, has vertex colour). One per device; emptied
// at device destruction.
class CombinerPixelShaderCacheD3D9
{
public:
    struct Entry
    {
        UInt32 colorWords[kCombinerShaderMaxStagesD3D9] = {};
        UInt32 alphaWords[kCombinerShaderMaxStagesD3D9] = {};
        IDirect3DPixelShader9* shader = nullptr; // null when it failed: not tried again
        bool addSpecular = false;
    };
    // count 1 to 4.
    const Entry* Find(int count, const TextureBinding* bindings, bool hasVertexColor, bool addSpecular) const;
    void Add(int count, const TextureBinding* bindings, bool hasVertexColor, bool addSpecular,
             IDirect3DPixelShader9* shader);
    // Releases every non-null shader and empties the lists.
    void Release(const std::function<void(IDirect3DPixelShader9*)>& release);

private:
    static int ListIndex(int count, bool hasVertexColor) { return count * 2 - 2 + (hasVertexColor ? 1 : 0); }
    std::vector<Entry> m_Lists[2 * kCombinerShaderMaxStagesD3D9];
};

// What the combiners need of the device.
struct CombinerDeviceD3D9
{
    bool pixelShadersUsable = false; // the graphics caps' pixel shader 1.1 support
    int maxTextureBlendStages = 0;
    UInt32 textureOpCaps = 0; // D3DTEXOPCAPS bits
    CombinerPixelShaderCacheD3D9* cache = nullptr;
    // Assembles the text and creates the pixel shader; null on failure.
    std::function<IDirect3DPixelShader9*(const std::string& text)> createPixelShader;
};

// The ps_1_1 text for 1 to 4 stages; false when a stage cannot be written as a pixel shader.
bool GenerateCombinerPixelShaderText(int count, const TextureBinding* bindings, bool hasVertexColor,
                                     bool addSpecular, std::string& outText);

// The cached or newly made shader, or null (not usable, more than 4 stages, or failed).
IDirect3DPixelShader9* CreateCombinerPixelShader(int count, const TextureBinding* bindings,
                                                 bool hasVertexColor, bool addSpecular,
                                                 const CombinerDeviceD3D9& device);

// One combiner word as fixed-function stage values: out = operation, argument 1, argument 2, argument 0.
// primaryArg is the argument of the primary colour. False when the device cannot do it.
bool TranslateCombinerWordD3D9(UInt32 word, bool alpha, UInt32 primaryArg, UInt32 textureOpCaps,
                               UInt32 out[4]);

// The device's CreateTextureCombiners: null when the pass is not supported. sheet may be null (no
// texture checks).
TextureCombinersD3D9* CreateD3D9TextureCombiners(int count, const TextureBinding* bindings,
                                                 const ShaderPropertySheet* sheet, bool hasVertexColor,
                                                 bool addSpecular, const CombinerDeviceD3D9& device);
void DeleteD3D9TextureCombiners(TextureCombinersD3D9* combiners);
