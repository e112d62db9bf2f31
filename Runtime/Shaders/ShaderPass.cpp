/*
 * Decides whether a shader pass can run on the current device, works out which vertex channels it
 * reads, and sets its state on the device. ProgramVariants owns the compiled variants of one
 * program kind and picks the one that best fits the global keywords. Applying goes one of two
 * ways: ApplyPass sends the value bindings themselves, while EvaluateValues followed by
 * ApplyPassValues computes the values first and sends the results. Both end in ApplyPassState and
 * FinishApply, which returns the channel assignments to draw with. IsSupported also creates the
 * texture combiners that FinishApply sets, so it belongs before the first apply.
 */
#include "Runtime/Shaders/ShaderPass.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/ShaderNames.h"

// Index
//   [ProgramVariants]  the keyword variants of one program kind
//   [ShaderPass]       support test and channel computation
//   [Applying]         setting a pass on the device

// ---------------------------------------------------------------------------------------------------
// [ProgramVariants]

ProgramVariants::~ProgramVariants()
{
    // The set owns its programs through raw pointers, from the moment AddVariant accepts them.
    for (ShaderProgram* program : m_Programs)
        delete program;
}

// Takes ownership of the program in every case: an unsupported one is deleted here, so the caller
// must not use the pointer afterwards. A null program is ignored.
void ProgramVariants::AddVariant(ShaderProgram* program, ShaderKeywordSet keywords)
{
    if (!program)
        return;
    // Set before the support test, so it stays true even when all variants turn out unsupported
    // and the list remains empty.
    m_HasVariants = true;
    // The device is tested for existence first, because the renderer can be asked for only if
    // there is one. Without a device, or on the null device, unsupported programs are kept as
    // well.
    bool nullDevice = !IsGfxDevice() || GetRealGfxDevice().GetRenderer() == kGfxRendererNull;
    if (program->IsSupported() || nullDevice)
    {
        // The two vectors run in parallel: entry i of one belongs to entry i of the other, so they
        // must grow together.
        m_Programs.push_back(program);
        m_Keywords.push_back(keywords);
        return;
    }
    m_HasUnsupportedVariant = true;
    delete program;
}

bool ProgramVariants::UpdateShadowFlag()
{
    // Elements 1 to 3 are SHADOWS_DEPTH, SHADOWS_SCREEN and SHADOWS_CUBE. A variant carrying only
    // SHADOWS_OFF or SHADOWS_SOFT does not set the flag.
    ShaderKeywordSet shadowKeywords = ShaderKeywordBit(kShadowKeywords[1]) | ShaderKeywordBit(kShadowKeywords[2]) |
                                      ShaderKeywordBit(kShadowKeywords[3]);
    m_HasShadowVariants = false;
    for (ShaderKeywordSet keywords : m_Keywords)
        m_HasShadowVariants |= (keywords & shadowKeywords) != 0;
    return m_HasShadowVariants;
}

ShaderProgram* ProgramVariants::SelectVariant(ShaderKeywordSet keywords)
{
    // Repeated requests with the same keywords skip the search. The negative index means nothing
    // has been selected yet.
    if (m_SelectedIndex >= 0 && keywords == m_SelectedKeywords)
        return m_Programs[size_t(m_SelectedIndex)];
    if (m_Programs.empty())
        return nullptr;
    int best = 0;
    int bestScore = 0;
    for (size_t i = 0; i < m_Keywords.size(); ++i)
    {
        // Each matching keyword earns 1 and each keyword the variant has but the request lacks
        // costs 16. For a request of A and B, a variant with A and B scores 2, one with none
        // scores 0, and one with A, B and C scores 2 - 16 = -14.
        const int score = __builtin_popcountll(m_Keywords[i] & keywords) -
                          16 * __builtin_popcountll(m_Keywords[i] & ~keywords);
        // The first variant is taken whatever its score, since all scores may be negative and
        // would lose to the initial 0. On a tie the earlier variant stays.
        if (i == 0 || score > bestScore)
        {
            best = int(i);
            bestScore = score;
        }
    }
    m_SelectedKeywords = keywords;
    m_SelectedIndex = best;
    return m_Programs[size_t(best)];
}

UInt32 ProgramVariants::GetNeededChannels()
{
    // Also refreshes the shadow flag, so callers get both from one call.
    UpdateShadowFlag();
    UInt32 channels = 0;
    // The union over all variants, so that the channels suffice whichever one SelectVariant picks
    // later.
    for (ShaderProgram* program : m_Programs)
        channels |= program->GetChannels().GetSourceMap();
    return channels;
}

// ---------------------------------------------------------------------------------------------------
// [ShaderPass]

ShaderPass::~ShaderPass()
{
    ReleaseDeviceState();
}

void ShaderPass::Release()
{
    // The last release destroys the object, so it must live on the heap and must not be touched by
    // that caller afterwards.
    if (--m_RefCount == 0)
        delete this;
}

void ShaderPass::ReleaseDeviceState()
{
    for (std::unique_ptr<ProgramVariants>& variants : programs)
        variants.reset();
    // Combiners belong to the device and can be deleted only while it exists. The pointer is
    // cleared either way, so a second call, such as the one from the destructor, does not delete
    // them again.
    if (m_Combiners && IsGfxDevice())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
    m_Combiners = nullptr;
}

namespace
{
// Wraps a stored property id back into a name object without any lookup by string.
FastPropertyName PassPropertyName(int index)
{
    FastPropertyName name;
    name.index = index;
    return name;
}

// The channel a texture of stage (or texture parameter) index reads, by its generation mode: normals for
// sphere and cube maps, nothing for object-linear, the first coordinates otherwise.
void BindTexGenChannels(ChannelAssigns& channels, const ShaderPropertySheet* defaults, FastPropertyName texture,
                        int index)
{
    // A missing sheet or texture slot counts as mode 0. Stage 3 in that mode feeds the first
    // coordinate set to coordinate target 3; from index 8 on nothing is bound.
    const TexEnv* env = defaults ? defaults->GetTexEnv(texture) : nullptr;
    int texGen = env ? env->texGenMode : 0;
    if (texGen == 1 || texGen == 4 || texGen == 5)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    else if (texGen != 2 && index < 8)
        channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + index));
}

bool IsBlendWithinCaps(const GfxBlendState& blend, const GraphicsCaps& caps)
{
    // Only a source factor built from the source colour, or a destination factor built from the
    // destination colour, needs this capability. The crosswise uses pass without it.
    if ((blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor ||
         blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor) &&
        !caps.hasBlendColorFactors)
        return false;
    // One difference in source factor, destination factor or operation is enough to need separate
    // alpha blending.
    bool separateAlpha = blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend ||
                         blend.blendOpAlpha != blend.blendOp;
    if (separateAlpha && !caps.hasSeparateAlphaBlend)
        return false;
    for (BlendOp op : {blend.blendOp, blend.blendOpAlpha})
    {
        if ((op == kBlendOpSub || op == kBlendOpRevSub) && !caps.hasBlendSub)
            return false;
        if ((op == kBlendOpMin || op == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
    }
    return true;
}
} // namespace

// Not a pure query: for a normal pass it creates the combiners on success and keeps them, so later
// calls return early. Grab passes depend on render texture capabilities alone, and a use pass is
// never supported itself.
bool ShaderPass::IsSupported(const ShaderPropertySheet* defaults)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (type == kShaderPassGrab)
        return RenderTexture::IsEnabled() && caps.npotRenderTextures > 0 && caps.hasGrabPass;
    if (type == kShaderPassUse)
        return false;
    bool hasVertex = programs[kGpuProgramVertex] != nullptr;
    // Without fixed-function hardware both a vertex and a fragment program are required, as
    // nothing could stand in for the missing one.
    if (!caps.hasFixedFunction && (!hasVertex || !programs[kGpuProgramFragment]))
        return false;
    if (hasUnsupportedProgram || !IsBlendWithinCaps(blendDesc, caps))
        return false;
    if (m_Combiners)
        return true;
    // Without a device there is nothing to make, as on the null device.
    if (!IsGfxDevice())
        return true;
    // Tells the device that the combiners work with inputs from lighting, a vertex program or
    // vertex colours.
    bool needsInputs = lighting || hasVertex || channels.GetSourceForTarget(kVertexCompColor) != kShaderChannelNone ||
                       colorMaterial != 0;
    // A null result means that the device cannot express these stages, and makes the pass
    // unsupported.
    m_Combiners = GetGfxDevice().CreateTextureCombiners(int(stages.size()), stages.data(), defaults, needsInputs,
                                                        separateSpecular);
    return m_Combiners != nullptr;
}

// Completes the pass's channel bindings in place and returns the mask of source channels it reads.
// Declared bindings are refined; if there are none, they are derived from the lighting, colour
// material and texture state. FinishApply hands out the same bindings when no vertex program is
// selected.
UInt32 ShaderPass::ComputeChannels(const ShaderPropertySheet* defaults)
{
    bool hasVertex = programs[kGpuProgramVertex] != nullptr;
    if (!channels.IsEmpty())
    {
        if (!hasVertex)
        {
            // A binding to the general coordinate target stands for all stages. With three stages
            // it is copied to coordinate targets 0, 1 and 2, leaving out stages whose texture
            // generates its own coordinates.
            ShaderChannel texCoords = channels.GetSourceForTarget(kVertexCompTexCoord);
            if (texCoords != kShaderChannelNone)
            {
                for (size_t i = 0; i < stages.size() && i < 8; ++i)
                {
                    const TexEnv* env = defaults ? defaults->GetTexEnv(PassPropertyName(stages[i].textureName))
                                                 : nullptr;
                    if (!env || env->texGenMode == 0)
                        channels.Bind(texCoords, VertexComponent(kVertexCompTexCoord0 + i));
                }
            }
        }
        // The general target has been spread over the numbered ones by now, so it must not remain
        // as a binding of its own.
        channels.Unbind(kVertexCompTexCoord);
        if (!hasVertex)
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        return extraChannels | channels.GetSourceMap();
    }
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (lighting)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (colorMaterial != 0)
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < stages.size(); ++i)
        BindTexGenChannels(channels, defaults, PassPropertyName(stages[i].textureName), int(i));
    // A fragment program without a vertex program reads its textures' coordinates the same way.
    if (programs[kGpuProgramFragment] && !hasVertex)
    {
        ProgramVariants& fragment = *programs[kGpuProgramFragment];
        // Goes through all variants, since the one to be used is not known yet. The position in a
        // variant's texture list plays the part of the stage number.
        for (size_t v = 0; v < fragment.GetCount(); ++v)
        {
            const std::vector<GpuProgramParameters::TextureParameter>& textures =
                fragment.GetProgram(v)->GetParams().GetTextureParams();
            for (size_t j = 0; j < textures.size(); ++j)
                BindTexGenChannels(channels, defaults, textures[j].m_Name, int(j));
        }
    }
    return extraChannels | channels.GetSourceMap();
}

// ---------------------------------------------------------------------------------------------------
// [Applying]

namespace
{
// Stands in for the fog mode of passes that leave theirs as kFogUnknown.
int g_GlobalFogMode = kFogDisabled;
} // namespace

int GetGlobalFogMode()
{
    return g_GlobalFogMode;
}

void SetGlobalFogMode(int fogMode)
{
    g_GlobalFogMode = fogMode;
}

namespace
{
// Sets the valued state from the pass's bindings: a recording device keeps them in its list, so that
// built-in and global values are read again at each call of it.
struct BoundValueSetter
{
    const ShaderPass& pass;
    const ShaderPropertySheet* properties;
    int fogMode;

    void Fog(GfxDevice& device) const
    {
        device.SetFogFromValues(fogMode, pass.fogStart, pass.fogEnd, pass.fogDensity, pass.fogColor, properties);
    }
    void Material(GfxDevice& device) const
    {
        device.SetMaterialFromValues(pass.ambient, pass.diffuse, pass.specular, pass.emission, pass.shininess,
                                     properties);
    }
    void Color(GfxDevice& device) const { device.SetColorFromValues(pass.color, properties); }
    void Blend(GfxDevice& device) const
    {
        device.SetBlendStateFromValues(pass.blendState, pass.alphaTestReference, properties);
    }
};

// Sets the valued state from values evaluated before.
struct EvaluatedValueSetter
{
    // The blend state still comes from the pass; of the blending inputs only the alpha reference
    // was evaluated.
    const ShaderPass& pass;
    const ShaderPassValues& values;

    void Fog(GfxDevice& device) const { device.SetFog(values.fog); }
    void Material(GfxDevice& device) const
    {
        device.SetMaterial(values.ambient, values.diffuse, values.specular, values.emission, values.shininess);
    }
    void Color(GfxDevice& device) const { device.SetColor(values.color); }
    void Blend(GfxDevice& device) const { device.SetBlendState(pass.blendState, values.alphaReference); }
};

// Fog, programs, fixed-function lighting, material and colour, blend, depth and raster state: the one
// order of a pass's device calls, whichever way its values are set.
template <class ValueSetter>
void ApplyPassState(const ShaderPass& pass, int fogMode, ShaderProgram* const selected[kProgramKindCount],
                    const ValueSetter& values, const ShaderPropertySheet* properties)
{
    GfxDevice& device = GetGfxDevice();
    if (fogMode != kFogDisabled)
        values.Fog(device);
    else
        device.DisableFog();
    device.SetShaders(selected, properties);
    device.SetFFLighting(pass.lighting, pass.separateSpecular, pass.colorMaterial);
    // EvaluateValues fills the material under this same condition, and fog under the one above. If
    // they came apart, values never computed would reach the device.
    if (pass.lighting || pass.programs[kGpuProgramVertex])
        values.Material(device);
    values.Color(device);
    values.Blend(device);
    device.SetDepthState(pass.depthState);
    device.SetRasterState(pass.rasterState);
}
} // namespace

void ShaderPass::SelectPrograms(ShaderProgram* out[kProgramKindCount]) const
{
    // Kinds without variants give null. Although the method is const, SelectVariant updates the
    // remembered selection inside each set.
    for (int kind = 0; kind < kProgramKindCount; ++kind)
        out[kind] = programs[kind] ? programs[kind]->SelectVariant(g_ShaderKeywords) : nullptr;
}

int ShaderPass::EffectiveFogMode() const
{
    return fogMode == kFogUnknown ? g_GlobalFogMode : fogMode;
}

// A grab pass does its copy and returns null like the other special types, which tells the caller
// that there is nothing to draw with.
const ChannelAssigns* ShaderPass::ApplyPass(const ShaderPropertySheet* properties)
{
    if (type == kShaderPassGrab)
        GrabForPass(grabTextureName);
    if (type != kShaderPassNormal)
        return nullptr;
    ShaderProgram* selected[kProgramKindCount] = {};
    SelectPrograms(selected);
    // Resolved once, so that the test in ApplyPassState and the fog values sent by the setter use
    // the same mode.
    const int mode = EffectiveFogMode();
    ApplyPassState(*this, mode, selected, BoundValueSetter{*this, properties, mode}, properties);
    return FinishApply(selected[kGpuProgramVertex], properties);
}

const ChannelAssigns* ShaderPass::FinishApply(ShaderProgram* vertex, const ShaderPropertySheet* properties)
{
    GfxDevice& device = GetGfxDevice();
    // The question is about the programs just set, so this must follow ApplyPassState. Combiners
    // are needed only when no fragment program is active.
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(m_Combiners, properties);
    // The pointer refers into the vertex program or into this pass and is valid no longer than
    // they are.
    return vertex ? &vertex->GetChannels() : &channels;
}

// Computes what ApplyPassValues will send and returns true if every value that was evaluated comes
// from the sheet. With fog disabled, no lighting and no vertex program, colour and alpha reference
// alone decide. Skipped fog and material fields of the output are left as they were.
bool ShaderPass::EvaluateValues(const ShaderPropertySheet* properties, ShaderPassValues& out) const
{
    // The selection reflects the keywords at this moment. The pointers are borrowed from the
    // pass's variant sets, so the result must not be used after ReleaseDeviceState.
    SelectPrograms(out.programs);
    const int mode = EffectiveFogMode();
    out.fog.mode = static_cast<FogMode>(mode);
    bool fromSheet = true;
    if (mode != kFogDisabled)
    {
        fogColor.Evaluate(properties, out.fog.color);
        out.fog.start = fogStart.Evaluate(properties);
        out.fog.end = fogEnd.Evaluate(properties);
        out.fog.density = fogDensity.Evaluate(properties);
        fromSheet = fogColor.ComesFromSheet(properties) && fogStart.ComesFromSheet(properties) &&
                    fogEnd.ComesFromSheet(properties) && fogDensity.ComesFromSheet(properties);
    }
    if (lighting || programs[kGpuProgramVertex])
    {
        emission.Evaluate(properties, out.emission);
        specular.Evaluate(properties, out.specular);
        diffuse.Evaluate(properties, out.diffuse);
        ambient.Evaluate(properties, out.ambient);
        out.shininess = shininess.Evaluate(properties);
        fromSheet = fromSheet && emission.ComesFromSheet(properties) && specular.ComesFromSheet(properties) &&
                    diffuse.ComesFromSheet(properties) && ambient.ComesFromSheet(properties) &&
                    shininess.ComesFromSheet(properties);
    }
    color.Evaluate(properties, out.color);
    out.alphaReference = alphaTestReference.Evaluate(properties);
    return fromSheet && color.ComesFromSheet(properties) && alphaTestReference.ComesFromSheet(properties);
}

const ChannelAssigns* ShaderPass::ApplyPassValues(const ShaderPassValues& values,
                                                  const ShaderPropertySheet* properties)
{
    // Uses the programs and fog mode stored in the values, so keyword or global fog changes since
    // EvaluateValues have no effect. Unlike ApplyPass it does no grab and does not look at the
    // pass type.
    ApplyPassState(*this, values.fog.mode, values.programs, EvaluatedValueSetter{*this, values}, properties);
    return FinishApply(values.programs[kGpuProgramVertex], properties);
}
