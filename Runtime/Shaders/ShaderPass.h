#pragma once
// ShaderPass: what is drawn with. The render state of one pass, its GPU programs (per program kind a
// list of keyword-selected variants), its fixed-function texture stages and its channel assignments.
// Passes are shared by subshaders (fallback copies, use passes) and die with their last reference.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/TextureBinding.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ShaderPropertySheet;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;

// The variants of one program kind of a pass, each with the keyword set it was compiled for.
class ProgramVariants
{
public:
    ProgramVariants() = default;
    ~ProgramVariants();
    ProgramVariants(const ProgramVariants&) = delete;
    ProgramVariants& operator=(const ProgramVariants&) = delete;

    // Takes the program: kept when it runs on the device (or the device is the null device), else
    // freed and the list marked as holding an unsupported variant. Null does nothing.
    void AddVariant(ShaderProgram* program, ShaderKeywordSet keywords);
    bool IsSupported() const { return m_HasVariants && !m_HasUnsupportedVariant; }
    // Whether a variant is compiled for a shadow keyword (SHADOWS_DEPTH, SHADOWS_CUBE, SHADOWS_SCREEN).
    bool UpdateShadowFlag();
    bool HasShadowVariants() const { return m_HasShadowVariants; }
    // OR of the source channels of every variant's channel assignments.
    UInt32 GetNeededChannels();
    // The variant that fits the keyword set best (each keyword it shares scores 1, each it needs that is
    // off costs 16; ties go to the earlier); cached until the set changes. Null without variants.
    ShaderProgram* SelectVariant(ShaderKeywordSet keywords);
    size_t GetCount() const { return m_Programs.size(); }
    ShaderProgram* GetProgram(size_t index) const { return m_Programs[index]; }
    ShaderKeywordSet GetKeywords(size_t index) const { return m_Keywords[index]; }

private:
    std::vector<ShaderProgram*> m_Programs;
    std::vector<ShaderKeywordSet> m_Keywords;
    bool m_HasVariants = false;
    bool m_HasUnsupportedVariant = false;
    bool m_HasShadowVariants = false;
    ShaderKeywordSet m_SelectedKeywords = 0;
    int m_SelectedIndex = -1; // -1: nothing selected yet
};

enum ShaderPassType
{
    kShaderPassNormal = 0,
    kShaderPassUse = 1,
    kShaderPassGrab = 2
};

enum
{
    kProgramKindCount = 6 // program kinds 0-5: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain
};

// What a pass's state takes from its properties and the global keywords, evaluated once: the program
// variants, fog, material, colour and alpha reference values.
struct ShaderPassValues
{
    ShaderProgram* programs[kProgramKindCount] = {};
    GfxFogParams fog = {};
    float ambient[4] = {}, diffuse[4] = {}, specular[4] = {}, emission[4] = {};
    float shininess = 0.0f;
    float color[4] = {};
    float alphaReference = 0.0f;
};

class ShaderPass
{
public:
    ShaderPass() = default;
    ~ShaderPass();
    ShaderPass(const ShaderPass&) = delete;
    ShaderPass& operator=(const ShaderPass&) = delete;

    void AddRef() { ++m_RefCount; }
    void Release();

    // Supported when the device can draw it: programs usable, blending within the device's means,
    // fixed-function state made (on the first call).
    bool IsSupported(const ShaderPropertySheet* defaults);
    // The source channels the pass needs, computing its channel assignments.
    UInt32 ComputeChannels(const ShaderPropertySheet* defaults);
    // Releases the program variants and the device's fixed-function state.
    void ReleaseDeviceState();
    // Sets the pass on the device with values from the sheet; returns the channel assignments to draw
    // with, or null for grab and use passes.
    const ChannelAssigns* ApplyPass(const ShaderPropertySheet* properties);
    // A normal pass's values for the sheet and the current keywords and fog mode; true when they hold
    // while those do: every bound value is the sheet's own, none built-in or global.
    bool EvaluateValues(const ShaderPropertySheet* properties, ShaderPassValues& out) const;
    // ApplyPass of a normal pass with values evaluated before, for a device that does not record (a
    // recording device must see the values' bindings, which these calls no longer carry).
    const ChannelAssigns* ApplyPassValues(const ShaderPassValues& values, const ShaderPropertySheet* properties);

    // What the build fills.
    ShaderPassType type = kShaderPassNormal;
    std::string name;
    std::map<int, int> tags;
    GfxBlendState blendDesc;
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    ShaderFloatValue alphaTestReference, shininess;
    bool lighting = false;
    bool separateSpecular = false;
    ShaderVectorValue color, diffuse, ambient, specular, emission;
    ShaderFloatValue fogStart, fogEnd, fogDensity;
    ShaderVectorValue fogColor;
    int fogMode = -1;
    int colorMaterial = 0;
    std::unique_ptr<ProgramVariants> programs[kProgramKindCount];
    bool hasUnsupportedProgram = false;
    ChannelAssigns channels;
    UInt32 extraChannels = 0;
    std::vector<TextureBinding> stages;
    int grabTextureName = -1; // -1: _GrabTexture
    UInt32 lightModeWord = 0; // LightMode in the upper 16 bits, options in the lower

private:
    // The program variants for the current keywords, by kind.
    void SelectPrograms(ShaderProgram* out[kProgramKindCount]) const;
    // The pass's own fog mode, or the global one when it sets none.
    int EffectiveFogMode() const;
    // The fixed-function combiners when no fragment program is active; the channels to draw with.
    const ChannelAssigns* FinishApply(ShaderProgram* vertex, const ShaderPropertySheet* properties);

    TextureCombinersHandle m_Combiners = nullptr;
    int m_RefCount = 1;
};

// The fog mode of passes that do not set their own (render settings set it; 0 until then).
int GetGlobalFogMode();
void SetGlobalFogMode(int fogMode);
