/*
 * Turns shader text into a parsed form and keeps that form valid through loading, text changes,
 * reloads and device switches. Every Shader starts on one shared error form, and Parse swaps in a
 * form of its own when the text yields at least one subshader; comparing m_Parsed with
 * g_ErrorShader therefore tells both support and ownership. Callers of Parse follow it with
 * PostLoad and ResolveShadowPasses, in that order. While a text is parsed, the language asks
 * FindDependencyShader for other shaders, which may parse those in turn, so the global current
 * shader name is saved and restored around nested work.
 */
#include "Runtime/Shaders/Asset/Shader.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/DefaultShaderSource.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/ShaderParser.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Index
//   [Shared shaders]   error shader, default shader, start-up and shutdown
//   [Shader]           parsing, shadow passes, level of detail, tags, dependencies
//   [Lookup by name]   dependency lookup and the old names of built-in shaders
//   [All shaders]      reload, global level of detail

namespace
{
IntShader* g_ErrorShader = nullptr;
Shader* g_DefaultShader = nullptr;
PPtr<Shader> g_ClearShader;
bool g_ShaderTablesInitialized = false;
// Goes up when a parsed form is dropped, replaced or rebuilt, so code that keeps pointers into a
// form can compare numbers to learn that they may be stale.
UInt32 g_ParsedFormGeneration = 0;
ShaderQueueChangedFunction g_QueueChanged = nullptr;

void UpdateMaterialQueues(Shader& shader)
{
    if (!g_QueueChanged)
        return;
    const int queue = shader.GetParsedForm()->GetRenderQueue();
    // The next node is read after the hook has run, so the hook must leave the material linked in
    // this list.
    for (ListNode<Material>* node = shader.GetMaterials().begin(); node != shader.GetMaterials().end();
         node = node->GetNext())
        g_QueueChanged(*node->GetData(), queue);
}

GfxDeviceRenderer CurrentShaderRenderer()
{
    // Without a device the texts are parsed for the null renderer, so shaders can be made before a
    // device exists.
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
}

// The shader language's lookup of other shaders goes to the assets' lookup; the parsed form answers.
IntShader* FindParsedDependency(const std::string& name, void* dependencies, bool baked)
{
    // The untyped pointer must be the dependency list that was given to ParseShader, or null.
    // FindDependencyShader has already run any pending parse, so the form returned is current.
    Shader* shader = FindDependencyShader(name, static_cast<std::vector<PPtr<Shader>>*>(dependencies), baked);
    return shader ? shader->GetParsedForm() : nullptr;
}

void InitializeShaderTables()
{
    if (g_ShaderTablesInitialized)
        return;
    // Guards against a second run, which would put the global level-of-detail limit back to
    // INT_MAX, that is, no limit, and lose one set since.
    g_ShaderTablesInitialized = true;
    SetGlobalMaximumShaderLOD(INT_MAX);
    SetFindDependencyShader(&FindParsedDependency, [](void* dependencies) {
        static_cast<std::vector<PPtr<Shader>>*>(dependencies)->clear();
    });
}

void CleanupShaderTables()
{
    // Clearing the flag lets a later CreateErrorShader set the tables up again from the start.
    g_ShaderTablesInitialized = false;
    SetFindDependencyShader(nullptr);
    CleanupShaderTags();
    CleanupGlobalProperties();
    SetCurrentShaderName(std::string());
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// [Shared shaders]

namespace
{
// The error shader's form for the current device; never null.
IntShader* ParseErrorShader()
{
    ShaderErrorList errors;
    // The first Shader to be constructed can bring us here while another name is current, and
    // ParseShader overwrites that name, so it is put back afterwards.
    std::string name = GetCurrentShaderName();
    const char* source = GetDefaultShaderSource();
    IntShader* parsed = ParseShader(source, std::strlen(source), nullptr, false, CurrentShaderRenderer(), errors);
    SetCurrentShaderName(name);
    if (!errors.IsEmpty() || !parsed)
        ErrorString("Default Shader has errors! Something is wrong.");
    if (!parsed)
        parsed = new IntShader(); // keeps every shader's parsed form valid even so
    // Runs on the empty substitute form too, so the caller gets a form in the same state either
    // way.
    parsed->PostLoad();
    return parsed;
}

// The error shader outlives devices while its passes hold the device's programs, states and combiners;
// every shader that failed to parse points at it. Its contents are freed on their own device and parsed
// again for the next one, in place.
void ReleaseErrorShaderDeviceState()
{
    if (!g_ErrorShader)
        return;
    IntShader old;
    // The local takes over the contents and frees them when it goes out of scope. The object at
    // g_ErrorShader keeps its address, which the m_Parsed comparisons depend on, but it is empty
    // until RebuildErrorShader runs.
    old.Swap(*g_ErrorShader);
}

void RebuildErrorShader()
{
    if (!g_ErrorShader)
        return;
    // The address of the form stays the same while its passes are replaced, so the generation is
    // the only sign of the change for code that kept a pass pointer.
    ++g_ParsedFormGeneration;
    IntShader* parsed = ParseErrorShader();
    // After the swap, parsed holds the former contents, and deleting it frees those rather than
    // the new ones.
    g_ErrorShader->Swap(*parsed);
    delete parsed;
}

const GfxDeviceSwitchHooks kErrorShaderDeviceHooks = {&ReleaseErrorShaderDeviceState, &RebuildErrorShader};

// What a failed parse found first, for the line that says the shader is unsupported: a name alone tells
// its author nothing about where the text went wrong.
std::string FirstParseError(const ShaderErrorList& errors)
{
    for (const ShaderError& error : errors.GetErrors())
    {
        if (error.warning)
            continue;
        return error.line > 0 ? ": line " + std::to_string(error.line) + ": " + error.message : ": " + error.message;
    }
    // With no errors, or warnings alone, nothing is appended to the name.
    return std::string();
}

// The device's clear by drawing: the clear shader's four passes are the four combinations of the colour
// and depth bits; anything else is not the shader this expects, and the clear is skipped.
bool SetClearQuadPass(UInt32 clearFlags)
{
    Shader* shader = GetClearShader();
    if (shader == nullptr)
        return false;
    SubShader& subShader = shader->GetParsedForm()->GetActiveSubShader();
    if (subShader.GetPassCount() != 4)
        return false;
    // The mask keeps the index within the four passes checked above: flags 7 pick pass 3, and
    // flags 5 pick pass 1 because the higher bit is dropped.
    subShader.GetPasses()[clearFlags & 3]->ApplyPass(nullptr);
    return true;
}
} // namespace

// Safe to call repeatedly, as each Shader constructor does: only the first call builds the form
// and installs the hooks. The tables come before the parse because they set the level-of-detail
// limit and the lookup callbacks that the shader language uses.
IntShader* CreateErrorShader()
{
    if (g_ErrorShader)
        return g_ErrorShader;
    InitializeShaderTables();
    g_ErrorShader = ParseErrorShader();
    SetGfxDeviceSwitchHooks(&kErrorShaderDeviceHooks);
    SetClearQuadPassFunction(&SetClearQuadPass);
    return g_ErrorShader;
}

IntShader* GetErrorShader()
{
    return CreateErrorShader();
}

Shader* GetDefaultShader()
{
    if (!g_DefaultShader)
    {
        // This shader is never given a text to parse, so it stays on the error form its
        // constructor assigned.
        g_DefaultShader = Object::Produce<Shader>();
        g_DefaultShader->Reset();
        g_DefaultShader->ResolveShadowPasses();
        // The same flags that ScriptMapper::FindShaderExactly tests, so this shader gives way to
        // another of the same name.
        g_DefaultShader->SetHideFlags(13);
    }
    return g_DefaultShader;
}

void LoadBuiltinShaders()
{
    GetDefaultShader();
    // Only Direct3D 11 cannot limit its own clear to a partial viewport.
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererD3D11)
        SetClearShader(GetBuiltinResourceManager().GetResource<Shader>("Internal-Clear.shader"));
}

Shader* GetClearShader()
{
    return g_ClearShader;
}

void SetClearShader(Shader* shader)
{
    g_ClearShader = shader;
}

void CleanupShaders()
{
    // The hooks go first, so that a device switch or a clear can no longer reach the shaders being
    // torn down.
    SetGfxDeviceSwitchHooks(nullptr);
    SetClearQuadPassFunction(nullptr);
    // The default shader's parsed form is the error shader, which goes now: it goes first.
    if (g_DefaultShader)
        DestroyObjectHighLevel(g_DefaultShader);
    // Other shaders must be gone by now: their destructors compare m_Parsed with g_ErrorShader to
    // decide whether they own the form, and that test needs the pointer to be still set.
    delete g_ErrorShader;
    g_ErrorShader = nullptr;
    CleanupShaderTables();
}

// ---------------------------------------------------------------------------------------------------
// [Shader]

IMPLEMENT_CLASS(Shader)

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored layout, so moving one changes how existing data is
    // read.
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
    // A shader read but not yet awoken is parsed when a lookup first reaches it.
    if (transfer.IsReading())
        m_NeedsParse = true;
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Shader)

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode), m_Parsed(CreateErrorShader())
{
    // Objects created in another mode resolve their shadow passes after their text has been
    // parsed, in AwakeFromLoad or ParseScript.
    if (mode == kCreateObjectDefault)
        ResolveShadowPasses();
}

UInt32 GetParsedFormGeneration()
{
    return g_ParsedFormGeneration;
}

Shader::~Shader()
{
    ++g_ParsedFormGeneration;
    // The materials may outlive the shader, so their nodes are taken off the list before it is
    // destroyed.
    m_Materials.UnlinkAll();
    // The error form is shared and belongs to g_ErrorShader; only a form of the shader's own is
    // freed.
    if (m_Parsed != g_ErrorShader)
        delete m_Parsed;
    if (g_DefaultShader == this)
        g_DefaultShader = nullptr;
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Parse(GetScriptText().data(), GetScriptText().size());
    // m_Parsed is valid even after a failed parse, as it is then the error form, so no null check
    // is needed here or in ResolveShadowPasses.
    m_Parsed->PostLoad();
    ResolveShadowPasses();
}

void Shader::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // No parse happens here; the shader is only marked, so a lookup that reaches it before
    // AwakeFromLoad parses it through EnsureParsed.
    if (m_Parsed == g_ErrorShader)
        m_NeedsParse = true;
}

bool Shader::MainThreadCleanup()
{
    // Device state is released here, ahead of the destructor. The error form is left alone because
    // other shaders still draw with it.
    if (m_Parsed != g_ErrorShader)
    {
        for (SubShader* subShader : m_Parsed->GetSubShaders())
        {
            for (ShaderPass* pass : subShader->GetPasses())
                pass->ReleaseDeviceState();
        }
    }
    return Super::MainThreadCleanup();
}

bool Shader::SetScriptText(const std::string& text, bool /*isBinary*/)
{
    return SetScript(text);
}

// The new text is kept even when it fails to parse; the result then is false and the shader draws
// with the error form.
bool Shader::SetScript(const std::string& text)
{
    AssignScriptText(text);
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    Parse(GetScriptText().data(), GetScriptText().size());
    m_Parsed->PostLoad();
    ResolveShadowPasses();
    return IsSupported();
}

// Frees the form but keeps the text, so the next EnsureParsed builds it again. A shader already on
// the error form is left as it is and is not marked, which is why ReloadAllShaders calls
// ParseScript itself.
void Shader::DropParsedForm()
{
    if (m_Parsed == g_ErrorShader)
        return;
    ++g_ParsedFormGeneration;
    delete m_Parsed;
    m_Parsed = CreateErrorShader();
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    m_NeedsParse = true;
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before the outcome is known, so a text that fails is not parsed again at every
    // lookup.
    m_NeedsParse = false;
    ++g_ParsedFormGeneration;
    // The old form goes before the parse starts, so a lookup during the parse never reads a
    // half-replaced one; a lookup that reaches this shader itself finds nothing (IsBeingParsed).
    if (m_Parsed != g_ErrorShader)
        delete m_Parsed;
    m_Parsed = CreateErrorShader();
    // Both pointed into the form just deleted; they stay null until the caller runs
    // ResolveShadowPasses.
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;

    ShaderErrorList errors;
    // While this is set, FindDependencyShader treats the shader as not found, which stops a shader
    // that names itself, or two that name each other, from recursing without end.
    m_BeingParsed = true;
    IntShader* parsed = ParseShader(text, length, &m_Dependencies, m_ShaderIsBaked, CurrentShaderRenderer(), errors);
    m_BeingParsed = false;
    // ParseShader leaves the name it read as the current shader name. It is taken before the
    // result is checked, so the messages below can name a shader that failed.
    m_ShaderName = GetCurrentShaderName();

    // On a device without fixed function, an active subshader that was kept just for its shadow
    // passes has nothing visible to draw. The error pass goes in front of it: the former pass 0
    // becomes pass 1, and the shadow passes remain available. The shader still gets its own form,
    // so IsSupported stays true despite the message.
    if (!GetGraphicsCaps().hasFixedFunction && parsed && !parsed->GetSubShaders().empty() &&
        parsed->GetActiveSubShader().keptForShadowPasses && !g_ErrorShader->GetSubShaders().empty() &&
        !g_ErrorShader->GetActiveSubShader().GetPasses().empty())
    {
        ConsolePrintf("Unsupported: %s\n", m_ShaderName.c_str());
        parsed->GetActiveSubShader().InsertPassInFront(g_ErrorShader->GetActiveSubShader().GetPasses()[0]);
    }
    if (!parsed)
    {
        ConsolePrintf("Unsupported: %s%s\n", m_ShaderName.c_str(), FirstParseError(errors).c_str());
        return;
    }
    // A form without subshaders has none that could be active, so it is discarded and m_Parsed
    // stays on the error form set above.
    if (parsed->GetSubShaders().empty())
    {
        ErrorStringObject(("No valid subshaders in '" + m_ShaderName + "'.shader").c_str(), GetInstanceID());
        delete parsed;
        return;
    }
    m_Parsed = parsed;
}

// Does the work of AwakeFromLoad on the text already held, but restores the current shader name,
// since it can run from a lookup in the middle of another shader's parse.
void Shader::ParseScript()
{
    std::string name = GetCurrentShaderName();
    Parse(GetScriptText().data(), GetScriptText().size());
    m_Parsed->PostLoad();
    ResolveShadowPasses();
    SetCurrentShaderName(name);
}

void Shader::EnsureParsed()
{
    if (m_NeedsParse && !m_BeingParsed)
        ParseScript();
}

bool Shader::IsSupported() const
{
    return m_Parsed != g_ErrorShader;
}

// Searches all subshaders in order, not just the active one, and returns the first match; null
// when there is none.
ShaderPass* Shader::FindPassWithLightMode(int lightMode) const
{
    for (SubShader* subShader : m_Parsed->GetSubShaders())
    {
        if (ShaderPass* pass = subShader->FindPassWithLightMode(lightMode))
            return pass;
    }
    return nullptr;
}

// Must run after each change of m_Parsed, because the two pointers refer to passes inside that
// form. They are the fallback for subshaders without shadow passes of their own.
void Shader::ResolveShadowPasses()
{
    m_ShadowCasterPass = FindPassWithLightMode(kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassWithLightMode(kLightModeShadowCollector);
}

ShaderPass* Shader::GetShadowCasterPass(int subShaderIndex) const
{
    const std::vector<SubShader*>& subShaders = m_Parsed->GetSubShaders();
    // A negative index becomes a huge size_t and fails the range check, so -1 is handled like an
    // index past the end: the shader-wide pass is returned.
    const SubShader* own = size_t(subShaderIndex) < subShaders.size() ? subShaders[size_t(subShaderIndex)] : nullptr;
    return own && own->shadowCasterPass ? own->shadowCasterPass : m_ShadowCasterPass;
}

ShaderPass* Shader::GetShadowCollectorPass(int subShaderIndex) const
{
    const std::vector<SubShader*>& subShaders = m_Parsed->GetSubShaders();
    const SubShader* own = size_t(subShaderIndex) < subShaders.size() ? subShaders[size_t(subShaderIndex)] : nullptr;
    return own && own->shadowCollectorPass ? own->shadowCollectorPass : m_ShadowCollectorPass;
}

const ChannelAssigns* Shader::SetPassWithProperties(int subShaderIndex, int passIndex,
                                                    const ShaderPropertySheet* properties)
{
    const std::vector<SubShader*>& subShaders = m_Parsed->GetSubShaders();
    // The casts let one comparison reject both negative and too large indices; nothing is applied
    // then and the result is null.
    if (size_t(subShaderIndex) >= subShaders.size())
        return nullptr;
    const std::vector<ShaderPass*>& passes = subShaders[size_t(subShaderIndex)]->GetPasses();
    return size_t(passIndex) < passes.size() ? passes[size_t(passIndex)]->ApplyPass(properties) : nullptr;
}

bool Shader::HasShadowCasterPass(int subShaderIndex) const
{
    // The index is used without a range check, so it must name an existing subshader.
    const SubShader& subShader = *m_Parsed->GetSubShaders()[subShaderIndex];
    // A subshader that casts no shadows answers false even if the shader-wide fallback pass
    // exists.
    if (!subShader.castsShadows)
        return false;
    return subShader.shadowCasterPass != nullptr || m_ShadowCasterPass != nullptr;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_Parsed->GetActiveSubShaderIndex();
}

int Shader::GetMaximumLOD() const
{
    return m_Parsed->GetMaximumLOD();
}

void Shader::SetMaximumLOD(int lod)
{
    // An unchanged limit skips the walk over the materials.
    if (lod == m_Parsed->GetMaximumLOD())
        return;
    m_Parsed->SetMaximumLOD(lod);
    // The limit can change which render queue the form reports, so the materials are told once the
    // new limit is in place.
    UpdateMaterialQueues(*this);
}

// Null removes the hook, and UpdateMaterialQueues then does nothing.
void SetShaderQueueChangedFunction(ShaderQueueChangedFunction function)
{
    RecordHookTableInstalled("ShaderQueueChangedFunction", function != nullptr);
    g_QueueChanged = function;
}

// Returns the first subshader carrying the tag with exactly this value; -1 when no subshader has
// it, including when the tag exists with other values.
int Shader::GetSubShaderWithTagValue(int tagID, int valueID) const
{
    const std::vector<SubShader*>& subShaders = m_Parsed->GetSubShaders();
    for (size_t i = 0; i < subShaders.size(); ++i)
    {
        auto found = subShaders[i]->tags.find(tagID);
        if (found != subShaders[i]->tags.end() && found->second == valueID)
            return int(i);
    }
    return -1;
}

Shader* Shader::GetDependency(const std::string& dependencyName)
{
    for (const std::pair<std::string, std::string>& dependency : m_Parsed->dependencies)
    {
        // The first entry with this name decides, even if its target is empty, which means null.
        // Otherwise the lookup may add the shader found to m_Dependencies.
        if (dependency.first == dependencyName)
            return dependency.second.empty() ? nullptr
                                             : FindDependencyShader(dependency.second, &m_Dependencies, m_ShaderIsBaked);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// [Lookup by name]

const char* GetCurrentBuiltinShaderName(const std::string& oldName)
{
    // Names are compared whole and leading spaces count: " Glossy" gives "Specular", while
    // "Glossy" is not in the table. A result is not looked up again, so each entry must give the
    // final name, as both "Diffuse Fast" and " Diffuse (fast)" do with "Legacy Shaders/Diffuse
    // Fast".
    static const char* const kOldNames[][2] = {
        {" VertexLit", "VertexLit"},
        {" Diffuse", "Diffuse"},
        {" Glossy", "Specular"},
        {" Bumped", "Bumped Diffuse"},
        {" BumpedSpecular", "Bumped Specular"},
        {"ParallaxBump/Diffuse", "Parallax Diffuse"},
        {"ParallaxBump/Specular", "Parallax Specular"},
        {"Alpha/VertexLit", "Transparent/VertexLit"},
        {"Alpha/Diffuse", "Transparent/Diffuse"},
        {"Alpha/Glossy", "Transparent/Specular"},
        {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
        {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
        {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
        {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
        {"Reflective/Glossy", "Reflective/Specular"},
        {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
        {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
        {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
        {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
        {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
        {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
        {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
        {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
        {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
        {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
        {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
        {" DiffuseDetail", "Diffuse Detail"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {" Decal", "Decal"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    };
    for (const auto& entry : kOldNames)
    {
        if (oldName == entry[0])
            return entry[1];
    }
    return nullptr;
}

// A baked shader is searched for only in the given list, and without a list nothing is found.
// Otherwise the script mapper answers, and the shader found is recorded in the list, so that a
// later baked lookup can do without the mapper.
Shader* FindDependencyShader(const std::string& name, std::vector<PPtr<Shader>>* dependencies, bool baked)
{
    // The parses started below overwrite the current shader name, which the parse that asked for
    // this lookup still needs.
    std::string currentName = GetCurrentShaderName();
    Shader* answer = nullptr;
    if (baked && dependencies)
    {
        const char* current = GetCurrentBuiltinShaderName(name);
        for (const PPtr<Shader>& entry : *dependencies)
        {
            Shader* shader = entry;
            if (!shader || shader->IsBeingParsed())
                continue;
            // The pending parse comes before the comparison because Parse is what sets the
            // shader's name from its text.
            shader->EnsureParsed();
            if (name == shader->GetName() || (current && std::strcmp(current, shader->GetName()) == 0))
            {
                answer = shader;
                break;
            }
        }
    }
    else if (!baked)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        answer = mapper ? mapper->FindShader(name) : nullptr;
    }
    // A shader reached again while its own text is parsed (itself, or a cycle) counts as not found.
    if (answer && answer->IsBeingParsed())
        answer = nullptr;
    if (answer)
    {
        answer->EnsureParsed();
        // The list holds a shader once, however often the text refers to it. A baked list is left
        // as stored.
        if (!baked && dependencies &&
            std::find(dependencies->begin(), dependencies->end(), PPtr<Shader>(answer)) == dependencies->end())
            dependencies->push_back(PPtr<Shader>(answer));
    }
    SetCurrentShaderName(currentName);
    return answer;
}

// ---------------------------------------------------------------------------------------------------
// [All shaders]

void ReloadAllShaders()
{
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID(Shader), &shaders);
    // All forms are dropped before the first is parsed, so a dependency lookup during the second
    // loop finds shaders marked for parsing rather than forms from before the reload.
    for (Object* object : shaders)
        static_cast<Shader*>(object)->DropParsedForm();
    for (Object* object : shaders)
    {
        // The default shader has no text of its own to parse and keeps the error form.
        if (object != g_DefaultShader)
            static_cast<Shader*>(object)->ParseScript();
    }
}

void SetGlobalMaximumLOD(int lod)
{
    if (lod == GetGlobalMaximumShaderLOD())
        return;
    // Stored before the loop, so that each PostLoad below works with the new limit.
    SetGlobalMaximumShaderLOD(lod);
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID(Shader), &shaders);
    for (Object* object : shaders)
    {
        // Shaders on the error form are included, so PostLoad can run on that shared form several
        // times.
        static_cast<Shader*>(object)->GetParsedForm()->PostLoad();
        // Comes after PostLoad, so the queue handed to the materials is the one that holds under
        // the new limit.
        UpdateMaterialQueues(*static_cast<Shader*>(object));
    }
}

int GetGlobalMaximumLOD()
{
    return GetGlobalMaximumShaderLOD();
}
