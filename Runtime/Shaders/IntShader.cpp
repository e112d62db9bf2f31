/*
 * Prepares a parsed shader for drawing: it looks up the shaders it names, drops subshaders the
 * device cannot run and chooses a subshader for each render path. ResolveDependencies validates
 * the subshaders and then gathers their vertex channels, and ResolveFallback appends copies of
 * another shader's subshaders. PostLoad stores indices into the subshader list, so it has to run
 * again after the list changes. Passes are reference counted and may belong to several subshaders,
 * while each subshader belongs to one IntShader. The lookup function and the global level of
 * detail are shared by all shaders.
 */
#include "Runtime/Shaders/IntShader.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

// Index
//   [Globals]      dependency lookup, current shader name, global level of detail
//   [Queues]       render queue names
//   [Light modes]  a pass's LightMode word
//   [SubShader]
//   [IntShader]

// ---------------------------------------------------------------------------------------------------
// [Globals]

namespace
{
// Null until SetFindDependencyShader installs one; until then each lookup finds nothing.
FindDependencyShaderFunction g_FindDependencyShader = nullptr;
ClearDependencyListFunction g_ClearDependencyList = nullptr;
int g_GlobalMaximumShaderLOD = INT_MAX;

// Indexed by the light mode value, so the order has to match the kLightMode constants.
// ComputeLightMode takes the position of the matching name as the mode.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        char c = a[i];
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        char d = (b[i] >= 'a' && b[i] <= 'z') ? char(b[i] - 'a' + 'A') : b[i];
        if (c != d)
            return false;
    }
    // Both strings must end together: "VertexLM" against "VERTEX" agrees for six letters but has
    // some left, so it does not match.
    return i == a.size() && !b[i];
}

// Gives the ID of the tag's value, not its text, or -1 when the tag is missing. Callers test for a
// negative result before they pass it to GetShaderTagName.
int TagValue(const std::map<int, int>& tags, const char* name)
{
    auto found = tags.find(GetShaderTagID(name));
    return found == tags.end() ? -1 : found->second;
}

// Said with a shader name not found: a shader is looked for there only, even one that the built-in
// resources hold.
const char* WhereShadersAreLookedFor(bool baked)
{
    return baked ? "a baked shader looks only among its recorded dependencies"
                 : "a shader is found by name only when the data folder's script mapper lists it";
}
} // namespace

void SetFindDependencyShader(FindDependencyShaderFunction find, ClearDependencyListFunction clear)
{
    g_FindDependencyShader = find;
    g_ClearDependencyList = clear;
}

void ClearDependencyList(void* dependencies)
{
    if (g_ClearDependencyList && dependencies)
        g_ClearDependencyList(dependencies);
}

IntShader* FindDependencyShader(const std::string& name, void* dependencies, bool baked)
{
    return g_FindDependencyShader ? g_FindDependencyShader(name, dependencies, baked) : nullptr;
}

int GetGlobalMaximumShaderLOD()
{
    return g_GlobalMaximumShaderLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    g_GlobalMaximumShaderLOD = lod;
}

// ---------------------------------------------------------------------------------------------------
// [Queues]

bool ParseRenderQueue(const std::string& text, int& outQueue)
{
    static const struct
    {
        const char* name;
        int queue;
    } kBases[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000},
                  {"OVERLAY", 4000}};
    std::string upper(text);
    for (char& c : upper)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    for (const auto& base : kBases)
    {
        size_t length = std::char_traits<char>::length(base.name);
        // Only the beginning has to match, since an offset may follow the name. Nothing is written
        // to outQueue unless the function returns true.
        if (upper.compare(0, length, base.name) != 0)
            continue;
        if (upper.size() == length)
        {
            outQueue = base.queue;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        errno = 0;
        long offset = std::strtol(rest, &end, 10);
        // No number could be read after the name, as in "Transparentx", so this is not a queue.
        if (end == rest)
            continue;
        // Offsets saturate instead of wrapping past the int range.
        long long queue = (long long)base.queue + std::clamp<long>(offset, INT_MIN, INT_MAX);
        // "AlphaTest+99999999999" has its offset cut to 2147483647 first; adding 2450 in 64 bits
        // then goes past the int range and is cut to 2147483647 again.
        outQueue = int(std::clamp<long long>(queue, INT_MIN, INT_MAX));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// [Light modes]

namespace
{
// Stores the mode in the upper 16 bits of lightModeWord and the option bits in the lower ones, and
// returns the mode. ForwardBase is entry 4 of the names, so with SoftVegetation the word is
// 0x00040001. A pass without the tag counts as Vertex when lighting is on and as Always otherwise.
int ComputeLightMode(ShaderPass& pass)
{
    auto found = pass.tags.find(GetShaderTagID("LIGHTMODE"));
    int mode = pass.lighting ? kLightModeVertex : kLightModeAlways;
    if (found != pass.tags.end())
    {
        const std::string& value = GetShaderTagName(found->second);
        // kLightModeCount stands for "not found yet": it keeps the search going, and if it is
        // still there afterwards the name is unknown, which is logged and treated as Always.
        mode = kLightModeCount;
        for (int i = 0; i < kLightModeCount && mode == kLightModeCount; ++i)
        {
            if (EqualsIgnoringCase(value, kLightModeNames[i]))
                mode = i;
        }
        if (mode == kLightModeCount)
        {
            ErrorString("Invalid lightMode: " + value);
            mode = kLightModeAlways;
        }
    }
    int options = 0;
    auto required = pass.tags.find(GetShaderTagID("REQUIREOPTIONS"));
    if (required != pass.tags.end())
    {
        std::string upper = GetShaderTagName(required->second);
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        if (upper.find("SOFTVEGETATION") != std::string::npos)
            options |= 1;
    }
    pass.lightModeWord = (UInt32(mode) << 16) | UInt32(options);
    return mode;
}

// Reads the tag itself, so it works before ComputeRenderPaths has filled in lightModeWord.
bool IsShadowLightMode(const ShaderPass& pass)
{
    int value = TagValue(pass.tags, "LIGHTMODE");
    if (value < 0)
        return false;
    const std::string& name = GetShaderTagName(value);
    return EqualsIgnoringCase(name, "ShadowCaster") || EqualsIgnoringCase(name, "ShadowCollector");
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// [SubShader]

SubShader::~SubShader()
{
    // Released rather than deleted, because UsePass and fallback copies can hold the same pass.
    for (ShaderPass* pass : m_Passes)
        pass->Release();
}

void SubShader::InsertPassInFront(ShaderPass* pass)
{
    // The subshader takes a reference of its own; the caller's reference stays with the caller. As
    // each pass goes to the front, inserting A and then B gives B, A.
    pass->AddRef();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

// Returns false when the subshader has to be dropped. With fixed function, one unsupported pass is
// enough for that, except shadow passes and VertexLMRGBM passes. Without fixed function,
// unsupported passes are taken out, and the subshader survives such a removal only if all the
// passes left are shadow passes.
bool SubShader::Validate(const ShaderPropertySheet* defaults)
{
    bool hasFixedFunction = GetGraphicsCaps().hasFixedFunction;
    bool removedNonShadowPass = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        ShaderPass* pass = m_Passes[i];
        if (pass->IsSupported(defaults))
        {
            ++i;
            continue;
        }
        if (IsShadowLightMode(*pass))
        {
            // An unsupported shadow pass stays in the list but is no longer counted, so
            // m_PassCount can be smaller than the list.
            --m_PassCount;
            ++i;
            continue;
        }
        int lightMode = TagValue(pass->tags, "LIGHTMODE");
        bool rgbm = lightMode >= 0 && EqualsIgnoringCase(GetShaderTagName(lightMode), "VertexLMRGBM");
        if (hasFixedFunction && !rgbm)
            return false;
        if (!hasFixedFunction)
            removedNonShadowPass = true;
        pass->Release();
        // Erasing moves the next pass to index i, so i is not advanced here.
        m_Passes.erase(m_Passes.begin() + i);
        --m_PassCount;
    }
    if (!removedNonShadowPass)
        return true;
    if (m_Passes.empty())
        return false;
    for (ShaderPass* pass : m_Passes)
    {
        if (!IsShadowLightMode(*pass))
            return false;
    }
    keptForShadowPasses = true;
    return true;
}

void SubShader::ComputeRenderPaths()
{
    // Started afresh because PostLoad runs this again, for instance when the maximum LOD changes.
    // Bit n of renderPaths stands for path n, the way PostLoad tests it.
    renderPaths = 0;
    hasForwardAddPass = false;
    forwardAddShadows = false;
    bool sawAlways = false;
    for (ShaderPass* pass : m_Passes)
    {
        switch (ComputeLightMode(*pass))
        {
        case kLightModeAlways:
            sawAlways = true;
            break;
        case kLightModeVertex:
            renderPaths |= 1;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            renderPaths |= 2;
            break;
        case kLightModeForwardBase:
            renderPaths |= 4;
            break;
        case kLightModeForwardAdd:
            // Sets no path bit: an additive pass alone does not make the subshader serve the
            // forward path.
            hasForwardAddPass = true;
            // The call stands to the right of |=, so UpdateShadowFlag runs for every program
            // present, even after the flag has become true.
            for (const std::unique_ptr<ProgramVariants>& variants : pass->programs)
                forwardAddShadows |= variants && variants->UpdateShadowFlag();
            break;
        case kLightModePrepassBase:
        case kLightModePrepassFinal:
            renderPaths |= 8;
            break;
        default:
            break;
        }
    }
    // 5 is bits 0 and 2: a subshader whose passes give no path bit but include an Always pass
    // serves the vertex-lit and forward paths. Beside a pass that sets a bit, Always passes add
    // nothing.
    if (renderPaths == 0 && sawAlways)
        renderPaths = 5;
    shadowCasterPass = FindPassWithLightMode(kLightModeShadowCaster);
    shadowCollectorPass = FindPassWithLightMode(kLightModeShadowCollector);
    int noShadows = TagValue(tags, "ForceNoShadowCasting");
    // The flag is cleared here and not set again, so a false copied by CopyForFallback survives.
    if (noShadows >= 0 && noShadows == GetShaderTagID("true"))
        castsShadows = false;
}

void SubShader::ComputeNeededChannels(const ShaderPropertySheet* defaults)
{
    neededChannels = 0;
    for (ShaderPass* pass : m_Passes)
    {
        neededChannels |= pass->ComputeChannels(defaults);
        for (const std::unique_ptr<ProgramVariants>& variants : pass->programs)
        {
            if (variants)
                neededChannels |= variants->GetNeededChannels();
        }
    }
}

// The first pass in order wins. A pass without the tag is not found under any mode, not even under
// the Vertex or Always that ComputeLightMode gives it.
ShaderPass* SubShader::FindPassWithLightMode(int lightMode) const
{
    for (ShaderPass* pass : m_Passes)
    {
        int value = TagValue(pass->tags, "LIGHTMODE");
        if (value >= 0 && EqualsIgnoringCase(GetShaderTagName(value), kLightModeNames[lightMode]))
            return pass;
    }
    return nullptr;
}

// The copy shares the passes, each with one more reference, so either subshader can be deleted
// first. Render paths and shadow passes are not copied, as PostLoad works them out for the copy;
// the needed channels are, because the passes are the same.
SubShader* SubShader::CopyForFallback(const SubShader& source)
{
    SubShader* copy = new SubShader();
    for (ShaderPass* pass : source.m_Passes)
    {
        pass->AddRef();
        copy->m_Passes.push_back(pass);
    }
    copy->m_PassCount = int(copy->m_Passes.size());
    copy->tags = source.tags;
    copy->neededChannels = source.neededChannels;
    copy->lod = source.lod;
    copy->castsShadows = source.castsShadows;
    return copy;
}

// ---------------------------------------------------------------------------------------------------
// [IntShader]

IntShader::~IntShader()
{
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
    if (m_DefaultProperties)
        m_DefaultProperties->Release();
}

// Exchanges contents while both objects stay where they are, so pointers to this shader now see
// the other's subshaders. What this one held is freed with the other.
void IntShader::Swap(IntShader& other)
{
    m_SubShaders.swap(other.m_SubShaders);
    std::swap(m_Best, other.m_Best);
    std::swap(m_ActiveSubShader, other.m_ActiveSubShader);
    std::swap(m_RenderQueue, other.m_RenderQueue);
    std::swap(m_MaximumLOD, other.m_MaximumLOD);
    std::swap(m_IgnoreProjector, other.m_IgnoreProjector);
    std::swap(m_DefaultProperties, other.m_DefaultProperties);
    customEditorName.swap(other.customEditorName);
    fallbackName.swap(other.fallbackName);
    dependencies.swap(other.dependencies);
}

// Takes over the caller's reference without adding one; the destructor or the next call releases
// it.
void IntShader::SetDefaultProperties(ShaderPropertySheet* sheet)
{
    if (m_DefaultProperties)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

void IntShader::SetMaximumLOD(int lod)
{
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    PostLoad();
}

// Without currentSubShaderOnly the first subshader that has the tag decides. The result is a
// value's tag ID, or -1 for none.
int IntShader::GetTag(int tagID, bool currentSubShaderOnly) const
{
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        if (currentSubShaderOnly && int(i) != m_ActiveSubShader)
            continue;
        auto found = m_SubShaders[i]->tags.find(tagID);
        if (found != m_SubShaders[i]->tags.end())
            return found->second;
    }
    return -1;
}

void IntShader::PostLoad()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->ComputeRenderPaths();
    // -1 means that this shader has no limit of its own and follows the global one.
    int limit = m_MaximumLOD == -1 ? GetGlobalMaximumShaderLOD() : m_MaximumLOD;
    int active = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_Best[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            if (m_SubShaders[i]->lod > limit)
                continue;
            // The first subshader within the limit becomes the active one, whether or not it
            // serves a path.
            if (active == -1)
                active = int(i);
            if (m_SubShaders[i]->renderPaths & (1 << path))
            {
                m_Best[path] = int(i);
                break;
            }
        }
    }
    // Forward and Prepass serve only when no cheaper path is served by an earlier subshader.
    for (int path = 2; path < kRenderPathCount; ++path)
    {
        // The comparison is strict: with Vertex in subshader 0 and ForwardBase in subshader 1,
        // forward is cleared, but one subshader that serves both keeps both.
        for (int cheaper = 0; cheaper < path && m_Best[path] != -1; ++cheaper)
        {
            if (m_Best[cheaper] != -1 && m_Best[cheaper] < m_Best[path])
                m_Best[path] = -1;
        }
    }
    // With every subshader above the limit, subshader 0 is active although no path has a best one.
    m_ActiveSubShader = active == -1 ? 0 : active;
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& current = *m_SubShaders[m_ActiveSubShader];
    int queue = TagValue(current.tags, "QUEUE");
    if (queue >= 0 && !ParseRenderQueue(GetShaderTagName(queue), m_RenderQueue))
    {
        ErrorString("Undefined Queue: '" + GetShaderTagName(queue) + "'");
        m_RenderQueue = 2000;
    }
    int ignoreProjector = TagValue(current.tags, "IGNOREPROJECTOR");
    m_IgnoreProjector = ignoreProjector >= 0 && ignoreProjector == GetShaderTagID("true");
}

void IntShader::ResolveDependencies(void* dependencyList, bool baked, ShaderErrorList& /*errors*/)
{
    for (const std::pair<std::string, std::string>& dependency : dependencies)
    {
        // The shader found is not kept here, and a missing one leaves a console line without
        // failing the build.
        if (!FindDependencyShader(dependency.second, dependencyList, baked))
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found (%s)\n",
                          GetCurrentShaderName().c_str(), dependency.first.c_str(), dependency.second.c_str(),
                          WhereShadersAreLookedFor(baked));
    }
    // Goes backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (!m_SubShaders[i]->Validate(m_DefaultProperties))
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    }
    // Comes after validation, so passes that were taken out add no channels.
    for (SubShader* subShader : m_SubShaders)
        subShader->ComputeNeededChannels(m_DefaultProperties);
}

void IntShader::ResolveFallback(void* dependencyList, bool baked)
{
    if (fallbackName.empty())
        return;
    IntShader* fallback = FindDependencyShader(fallbackName, dependencyList, baked);
    if (!fallback)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found (%s)\n", GetCurrentShaderName().c_str(),
                      fallbackName.c_str(), WhereShadersAreLookedFor(baked));
        return;
    }
    // Added behind the shader's own subshaders, so PostLoad, which takes the first match, prefers
    // the own ones. Any that the fallback has itself appended from its own fallback come along.
    for (const SubShader* subShader : fallback->m_SubShaders)
        m_SubShaders.push_back(SubShader::CopyForFallback(*subShader));
}
