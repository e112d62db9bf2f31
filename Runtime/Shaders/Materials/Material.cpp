/*
 * Keeps a material's values twice: m_SavedProperties is serialized and holds colours as users give
 * them, while m_Properties is a live sheet built on demand from the shader's defaults with the
 * saved values on top. Float, colour and texture setters write the live sheet and an existing
 * saved entry, then raise m_PropertiesChanged, which makes SetOwnShaderPass drop its kept passes.
 * Applying a pass merges the material's keywords into g_ShaderKeywords for the time of the call,
 * then replays a kept application whose inputs still match or applies the pass anew. Loading and
 * shader changes release the sheet, so code reaches it through EnsureSheet.
 */
#include "Runtime/Shaders/Materials/Material.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

// Index
//   [Object]       construction, loading, serialization
//   [Shader]       shader, sheet, keywords, queue, tags
//   [Properties]   getters and setters
//   [Passes]       applying passes and the recorded-pass cache
//   [Creation]     new materials, copies, per-owner instances

IMPLEMENT_CLASS_WITH_CALLBACKS(Material, &Material::InitializeClass, nullptr, nullptr)

namespace
{
// Top bit of m_RenderQueue: set when the queue was given explicitly, so TakeShaderQueue leaves it
// alone. SetRenderQueue(3000) stores 0x80000BB8, and GetRenderQueue masks the bit off to return
// 3000.
const UInt32 kScriptQueueBit = 0x80000000u;
// Made by GetDefaultMaterial on first use; the destructor clears it, so that a later call makes a
// new material rather than returning a dead pointer.
Material* g_DefaultMaterial = nullptr;

// The live sheet stores colours in the active colour space; users see and give them in gamma space.
bool ConvertsColor(const ShaderPropertySheet& sheet, FastPropertyName name)
{
    return sheet.IsColorProperty(name) && GetActiveColorSpace() == kLinearColorSpace;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// [Object]

void Material::InitializeClass()
{
    SetShaderQueueChangedFunction(&Material::OnShaderQueueChanged);
}

void Material::OnShaderQueueChanged(Material& material, int renderQueue)
{
    if ((material.m_RenderQueue & kScriptQueueBit) == 0)
        material.m_RenderQueue = UInt32(renderQueue) | kScriptQueueBit;
}

// Puts the material on its shader's list of materials, leaving the former list first, since the
// node can sit in one list at a time. A material without a shader of its own draws with the
// default one but is not listed there.
void Material::LinkToShader()
{
    if (Shader* shader = m_Shader)
    {
        m_ShaderLink.RemoveFromList();
        shader->GetMaterials().push_back(m_ShaderLink);
    }
}

Material::Material(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

// Leaves the shader's list first, so that the shader does not reach a destroyed material, then
// gives up the sheet and the display lists this object holds references to.
Material::~Material()
{
    m_ShaderLink.RemoveFromList();
    ReleaseSheet();
    ClearPassCache();
    if (g_DefaultMaterial == this)
        g_DefaultMaterial = nullptr;
}

// Loading may have replaced the shader, keywords and saved values, so the sheet made from the old
// ones is released and the next EnsureSheet builds a new one. The keyword bits are not serialized
// and are worked out again from the names.
void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReleaseSheet();
    UpdateKeywordSet();
}

// Starts the saved values afresh from the current shader's defaults, or the default shader's when
// none is set. They must be filled before BuildProperties, which copies them into the sheet.
void Material::Reset()
{
    Super::Reset();
    ReleaseSheet();
    m_SavedProperties = ZeltaPropertySheet();
    if (const ShaderPropertySheet* defaults = GetShader()->GetParsedForm()->GetDefaultProperties())
        m_SavedProperties.AddNewShaderProperties(*defaults);
    BuildProperties();
    UpdateKeywordSet();
}

int Material::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + (m_Properties ? int(m_Properties->GetMemoryEstimate()) : 0);
}

// Only the shader, the keyword names and the saved values are transferred. The live sheet, the
// queue and the keyword bits are not; BuildProperties and UpdateKeywordSet derive them after a
// load.
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Material)

// ---------------------------------------------------------------------------------------------------
// [Shader]

Shader* Material::GetShader() const
{
    // Falls back to the default shader when the handle resolves to nothing, so methods here use
    // the result without a null test. Code that must tell the two cases apart, such as GetTag,
    // reads m_Shader itself.
    Shader* shader = m_Shader.Get("m_Shader");
    return shader ? shader : GetDefaultShader();
}

// Adopts the shader's queue unless one was given explicitly. The value is stored without the
// script bit, so the next shader can replace it.
void Material::TakeShaderQueue(Shader* shader)
{
    if ((m_RenderQueue & kScriptQueueBit) == 0)
        m_RenderQueue = UInt32(shader->GetParsedForm()->GetRenderQueue());
}

void Material::SetShader(Shader* shader)
{
    m_PropertiesChanged = true;
    m_ShaderLink.RemoveFromList();
    if (!shader)
    {
        m_Shader = PPtr<Shader>();
        TakeShaderQueue(GetDefaultShader());
        return;
    }
    m_Shader = shader;
    // The new shader's properties need saved entries before the sheet is built: setters update
    // only entries that exist, and a value held in the sheet alone is lost at the next rebuild.
    if (const ShaderPropertySheet* defaults = shader->GetParsedForm()->GetDefaultProperties())
        m_SavedProperties.AddNewShaderProperties(*defaults);
    BuildProperties();
    // Kept entries are indexed by subshader and pass of the former shader; clearing here releases
    // their display lists at once instead of at the next pass application.
    ClearPassCache();
}

// Makes the live sheet in layers: a private copy of the shader's defaults, so that the shared
// sheet stays unchanged, then the saved values over it. It also refreshes the queue and the link
// to the shader, which is why creation code can assign m_Shader directly and call this afterwards.
void Material::BuildProperties()
{
    ReleaseSheet();
    Shader* shader = GetShader();
    TakeShaderQueue(shader);
    const ShaderPropertySheet* defaults = shader->GetParsedForm()->GetDefaultProperties();
    m_Properties = defaults ? new ShaderPropertySheet(*defaults) : new ShaderPropertySheet();
    // Lets changes made directly on the sheet raise this material's flag, so that kept pass
    // applications are dropped for them too.
    m_Properties->SetOwnerChangedFlag(&m_PropertiesChanged);
    m_SavedProperties.ApplyToSheet(*m_Properties);
    LinkToShader();
}

// The returned reference holds until the sheet is released, as SetShader, Reset, AwakeFromLoad and
// CopyPropertiesFromMaterial do; do not keep it across those calls.
ShaderPropertySheet& Material::EnsureSheet()
{
    if (!m_Properties)
        BuildProperties();
    return *m_Properties;
}

const ShaderPropertySheet& Material::GetProperties()
{
    return EnsureSheet();
}

void Material::ReleaseSheet()
{
    if (!m_Properties)
        return;
    // The sheet is reference counted and may outlive this release through another holder, so its
    // pointer into this material is cut before the reference is given up.
    m_Properties->SetOwnerChangedFlag(nullptr);
    m_Properties->Release();
    m_Properties = nullptr;
    // The next sheet may hold other values than the kept pass applications were made with.
    m_PropertiesChanged = true;
}

// Folds the keyword names into one bit set. Duplicate names set the same bit again without effect,
// and an empty list gives 0.
void Material::UpdateKeywordSet()
{
    m_ShaderKeywordSet = 0;
    for (const std::string& keyword : m_ShaderKeywords)
        m_ShaderKeywordSet |= ShaderKeywordBit(GetShaderKeywordIndex(keyword.c_str()));
}

// There is no need to raise m_PropertiesChanged: kept passes store the merged keyword set they
// were made with and stop matching when these bits change it.
void Material::SetShaderKeywords(const std::vector<std::string>& keywords)
{
    m_ShaderKeywords = keywords;
    UpdateKeywordSet();
}

std::string Material::GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const
{
    const Shader* shader = m_Shader;
    // Asks only the material's own shader; without one the caller gets defaultValue and not a tag
    // of the default shader. A negative value id means that the tag was not found.
    if (!shader)
        return defaultValue;
    const int value = shader->GetParsedForm()->GetTag(GetShaderTagID(tag), currentSubShaderOnly);
    return value < 0 ? defaultValue : GetShaderTagName(value);
}

int Material::GetPassCount() const
{
    IntShader* parsed = GetShader()->GetParsedForm();
    // The empty test guards GetActiveSubShader, which indexes its list unchecked. The count leaves
    // out unsupported shadow passes, so it can be smaller than the GetPasses() size that
    // SetOwnShaderPass checks against.
    return parsed->GetSubShaders().empty() ? 0 : parsed->GetActiveSubShader().GetPassCount();
}

int Material::GetRenderQueue()
{
    // Building the sheet is what takes over the shader's queue, so without this a freshly loaded
    // material could report an old value.
    EnsureSheet();
    return int(m_RenderQueue & ~kScriptQueueBit);
}

void Material::SetRenderQueue(int queue)
{
    m_RenderQueue = UInt32(queue) | kScriptQueueBit;
}

// ---------------------------------------------------------------------------------------------------
// [Properties]

float Material::GetFloat(FastPropertyName name)
{
    const float* value = EnsureSheet().GetFloat(name);
    // A missing property reads as 0, the same as one set to 0; HasProperty tells them apart.
    return value ? *value : 0.0f;
}

// The saved value changes only where an entry exists. A float under another name lives in the
// sheet alone and is gone after the next rebuild, for instance by SetShader.
void Material::SetFloat(FastPropertyName name, float value)
{
    EnsureSheet().SetFloat(name, value);
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    m_PropertiesChanged = true;
}

// Undoes the conversion SetColor makes, so a caller reads back the gamma values it gave, up to
// rounding. Alpha is not converted, and a missing property gives transparent black.
ColorRGBAf Material::GetColor(FastPropertyName name)
{
    ShaderPropertySheet& sheet = EnsureSheet();
    const float* value = sheet.GetVector(name);
    if (!value)
        return ColorRGBAf(0, 0, 0, 0);
    ColorRGBAf color(value[0], value[1], value[2], value[3]);
    if (ConvertsColor(sheet, name))
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    return color;
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    ShaderPropertySheet& sheet = EnsureSheet();
    auto saved = m_SavedProperties.m_Colors.find(name);
    // Saved before the conversion, so the stored colour does not depend on the active colour
    // space. In linear space a red of 0.5 stays 0.5 here and becomes roughly 0.21 in the sheet.
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    ColorRGBAf live = color;
    if (ConvertsColor(sheet, name))
    {
        live.r = GammaToLinearSpace(live.r);
        live.g = GammaToLinearSpace(live.g);
        live.b = GammaToLinearSpace(live.b);
    }
    sheet.SetVector(name, live.r, live.g, live.b, live.a);
    m_PropertiesChanged = true;
}

void Material::SetColorComponent(FastPropertyName name, int component, float value)
{
    // The saved colour is indexed below as four consecutive floats from r, so an index outside 0
    // to 3 would write past it.
    if (component < 0 || component > 3)
        return;
    ShaderPropertySheet& sheet = EnsureSheet();
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    sheet.SetVectorComponent(name, component, ConvertsColor(sheet, name) ? GammaToLinearSpace(value) : value);
    m_PropertiesChanged = true;
}

// Copies out the stored matrix, or the identity when the name is missing or its value does not
// have exactly 16 floats; out is filled in either case.
void Material::GetMatrix(FastPropertyName name, float out[16])
{
    int count = 0;
    const float* values = EnsureSheet().GetMatrix(name, &count);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, values && count == 16 ? values : kIdentity, 16 * sizeof(float));
}

// Matrices are written to the live sheet only, so they last until it is rebuilt and are not
// serialized.
void Material::SetMatrix(FastPropertyName name, const float values[16])
{
    EnsureSheet().SetMatrix(name, 16, values);
    m_PropertiesChanged = true;
}

// Reads the saved entry, because the sheet holds what ResolveSavedTexture returned and not the
// reference the user gave. A name without a saved entry gives an empty TextureRef, even if
// SetTexture put a texture in the sheet.
TextureRef Material::GetTexture(FastPropertyName name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved == m_SavedProperties.m_TexEnvs.end() ? TextureRef() : saved->second.m_Texture;
}

void Material::SetTexture(FastPropertyName name, TextureRef texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = texture;
    EnsureSheet().SetTexture(name, ResolveSavedTexture(texture));
    m_PropertiesChanged = true;
}

// The placement holds the scale in elements 0 and 1 and the offset in 2 and 3. A missing texture
// property reads as scale 1 and offset 0, which leaves coordinates unchanged.
Vector2f Material::GetTextureScale(FastPropertyName name)
{
    const TexEnv* texEnv = EnsureSheet().GetTexEnv(name);
    return texEnv ? Vector2f(texEnv->GetPlacement()[0], texEnv->GetPlacement()[1]) : Vector2f(1, 1);
}

Vector2f Material::GetTextureOffset(FastPropertyName name)
{
    const TexEnv* texEnv = EnsureSheet().GetTexEnv(name);
    return texEnv ? Vector2f(texEnv->GetPlacement()[2], texEnv->GetPlacement()[3]) : Vector2f(0, 0);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    EnsureSheet().SetTextureScale(name, scale.x, scale.y);
    m_PropertiesChanged = true;
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    EnsureSheet().SetTextureOffset(name, offset.x, offset.y);
    m_PropertiesChanged = true;
}

// The same index goes to the saved entry and the sheet so that both change the same element;
// unlike in SetColorComponent, its range is not tested here.
void Material::SetTexturePlacementComponent(FastPropertyName name, int component, float value)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.SetPlacementComponent(component, value);
    EnsureSheet().SetTexturePlacementComponent(name, component, value);
    m_PropertiesChanged = true;
}

void Material::SetTextureRotation(FastPropertyName name, float degrees)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.rotation = degrees;
    EnsureSheet().SetTextureRotation(name, degrees);
    m_PropertiesChanged = true;
}

// Like a matrix, a buffer is bound in the live sheet only and has to be set again after a rebuild.
void Material::SetBuffer(FastPropertyName name, ComputeBufferID buffer)
{
    EnsureSheet().SetBuffer(name, buffer);
    m_PropertiesChanged = true;
}

// Asks the live sheet, so the shader's defaults count as well as values set on this material.
bool Material::HasProperty(FastPropertyName name)
{
    return EnsureSheet().HasProperty(name);
}

// ---------------------------------------------------------------------------------------------------
// [Passes]

void Material::ClearPassCache()
{
    // An entry holds a reference to its display list, which is released before the entry is reset
    // and the lists are emptied.
    for (std::vector<MaterialPassCacheEntry>& passes : m_PassCache)
        for (MaterialPassCacheEntry& entry : passes)
        {
            if (entry.displayList)
                entry.displayList->Release();
            entry = MaterialPassCacheEntry();
        }
    m_PassCache.clear();
}

// With mayCache false the pass is applied directly: no kept entry is replayed and none is made.
const ChannelAssigns* Material::SetPass(int pass, int subShaderIndex, bool mayCache)
{
    return SetOwnShaderPass(*GetShader(), pass, subShaderIndex, mayCache);
}

// The shader is resolved once by the caller: resolving the handle is a look-up in the object table.
const ChannelAssigns* Material::SetOwnShaderPass(Shader& shader, int pass, int subShaderIndex, bool mayCache)
{
    // The merge changes a global that other drawing reads, so every return below puts the saved
    // set back; a new return must do so too.
    const ShaderKeywordSet savedKeywords = g_ShaderKeywords;
    g_ShaderKeywords |= m_ShaderKeywordSet;
    IntShader* parsed = shader.GetParsedForm();
    // Done before any entry is looked up: kept passes contain property values, and after a change
    // they would draw with the old ones.
    if (m_PropertiesChanged)
    {
        ClearPassCache();
        m_PropertiesChanged = false;
    }
    const std::vector<SubShader*>& subShaders = parsed->GetSubShaders();
    // Negative indices are tested before the casts to size_t. An index outside the shader's lists
    // applies nothing and returns null.
    if (subShaderIndex < 0 || size_t(subShaderIndex) >= subShaders.size() || pass < 0 ||
        size_t(pass) >= subShaders[size_t(subShaderIndex)]->GetPasses().size())
    {
        g_ShaderKeywords = savedKeywords;
        return nullptr;
    }
    ShaderPass& shaderPass = *subShaders[size_t(subShaderIndex)]->GetPasses()[size_t(pass)];

    // Points into m_PassCache, whose lists grow only as far as the indices asked for. Resizing or
    // clearing the cache before this method returns would leave the pointer dangling.
    MaterialPassCacheEntry* entry = nullptr;
    if (mayCache)
    {
        if (m_PassCache.size() <= size_t(subShaderIndex))
            m_PassCache.resize(size_t(subShaderIndex) + 1);
        std::vector<MaterialPassCacheEntry>& passes = m_PassCache[size_t(subShaderIndex)];
        if (passes.size() <= size_t(pass))
            passes.resize(size_t(pass) + 1);
        entry = &passes[size_t(pass)];
    }
    GfxDevice& device = GetGfxDevice();
    if (entry && (entry->displayList || entry->hasValues))
    {
        // The keywords compared are the merged set, so a change in either the global or the
        // material's keywords misses. The generation check catches shaders parsed again since the
        // entry was made, which may have other passes at the same index.
        if (entry->keywords == g_ShaderKeywords && entry->fogMode == GetGlobalFogMode() &&
            entry->shaderGeneration == GetParsedFormGeneration())
        {
            const ChannelAssigns* channels = entry->channels;
            if (entry->displayList)
                entry->displayList->Call();
            else
                channels = shaderPass.ApplyPassValues(entry->values, &EnsureSheet());
            g_ShaderKeywords = savedKeywords;
            return channels;
        }
        // There is one entry per pass, so the outdated one is given up before a new application is
        // kept. Two keyword sets used in turn for the same pass therefore replace each other on
        // each call.
        if (entry->displayList)
            entry->displayList->Release();
        *entry = MaterialPassCacheEntry();
    }
    // A recording device keeps a display list, or nothing when it refuses one (a recording is already
    // open): values kept then would be replayed as plain values into that open recording.
    const bool canRecord = device.CanRecord();
    // BeginRecording stands last so that a recording opens only when its list will be kept and is
    // closed below. Grab passes are left out and applied anew on each call.
    const bool recording = entry && canRecord && shaderPass.type != kShaderPassGrab && device.BeginRecording(true);
    const ChannelAssigns* channels = nullptr;
    // Values are kept only on a device that cannot record, and only for normal passes; in the
    // remaining cases ApplyPass runs, inside the recording if one was opened.
    if (entry && !canRecord && shaderPass.type == kShaderPassNormal)
        channels = ApplyAndKeepValues(shaderPass, *entry);
    else
        channels = shaderPass.ApplyPass(&EnsureSheet());
    if (recording)
    {
        GfxDisplayList* list = nullptr;
        // Only a finished list is kept, and the entry then holds its reference. Otherwise the
        // entry stays empty and the next call tries again.
        if (device.EndRecording(&list) && list)
        {
            entry->displayList = list;
            entry->channels = channels;
            KeepPassInputs(*entry);
        }
    }
    // Must follow KeepPassInputs, which reads the merged set from the global; restoring earlier
    // would store keys that the test at the top does not match.
    g_ShaderKeywords = savedKeywords;
    return channels;
}

// The keys a kept pass application holds under.
void Material::KeepPassInputs(MaterialPassCacheEntry& entry)
{
    entry.keywords = g_ShaderKeywords;
    entry.fogMode = GetGlobalFogMode();
    entry.shaderGeneration = GetParsedFormGeneration();
}

// Without a display list, evaluating the pass's values (program variants by keyword, bound colours) was
// most of applying it again and again with unchanged inputs: they are kept when none is built-in or
// global, so that only the device calls remain. The calls are the same as ApplyPass makes.
const ChannelAssigns* Material::ApplyAndKeepValues(ShaderPass& pass, MaterialPassCacheEntry& entry)
{
    const ShaderPropertySheet* sheet = &EnsureSheet();
    ShaderPassValues values;
    // The result says whether the values may be reused. They are applied in both cases, and if
    // they may not be kept the entry stays empty and the next call evaluates them again.
    const bool keep = pass.EvaluateValues(sheet, values);
    const ChannelAssigns* channels = pass.ApplyPassValues(values, sheet);
    if (keep)
    {
        entry.hasValues = true;
        entry.values = values;
        KeepPassInputs(entry);
    }
    return channels;
}

// Applies a pass with this material's values and keywords but without the cache, whose entries
// stand for the own shader's passes by index. A null pass changes nothing and returns null.
const ChannelAssigns* Material::ApplyWithMaterialKeywords(ShaderPass* pass)
{
    if (!pass)
        return nullptr;
    const ShaderKeywordSet savedKeywords = g_ShaderKeywords;
    g_ShaderKeywords |= m_ShaderKeywordSet;
    const ChannelAssigns* channels = pass->ApplyPass(&EnsureSheet());
    g_ShaderKeywords = savedKeywords;
    return channels;
}

const ChannelAssigns* Material::SetPassWithShader(int pass, Shader* shader, int subShaderIndex)
{
    // The render loops pass the shader they resolved from this material: the handle's id says it is the
    // material's own without the look-up in the object table that resolving the handle costs per pass.
    if (shader && m_Shader.GetInstanceID() == shader->GetInstanceID())
        return SetOwnShaderPass(*shader, pass, subShaderIndex, true);
    // The ids also differ when the material has no usable shader, so the resolved one is compared
    // too: a caller that passes the default shader for such a material still gets the cached path.
    Shader* own = GetShader();
    if (!shader || shader == own)
        return SetOwnShaderPass(*own, pass, subShaderIndex, true);
    // A foreign shader's pass indices would collide with the own shader's in m_PassCache, so its
    // passes go through the uncached path after the same range check.
    const std::vector<SubShader*>& subShaders = shader->GetParsedForm()->GetSubShaders();
    if (subShaderIndex < 0 || size_t(subShaderIndex) >= subShaders.size() || pass < 0 ||
        size_t(pass) >= subShaders[size_t(subShaderIndex)]->GetPasses().size())
        return nullptr;
    return ApplyWithMaterialKeywords(subShaders[size_t(subShaderIndex)]->GetPasses()[size_t(pass)]);
}

// Shadow passes come from the shader by subshader rather than by pass index, so they bypass the
// pass cache; when the shader has no such pass the result is null.
const ChannelAssigns* Material::SetShadowCasterPass(int subShaderIndex)
{
    return ApplyWithMaterialKeywords(GetShader()->GetShadowCasterPass(subShaderIndex));
}

const ChannelAssigns* Material::SetShadowCollectorPass(int subShaderIndex)
{
    return ApplyWithMaterialKeywords(GetShader()->GetShadowCollectorPass(subShaderIndex));
}

// ---------------------------------------------------------------------------------------------------
// [Creation]

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = Object::Produce<Material>();
    // No shader is set yet, so Reset fills in the default shader's properties and queue.
    // AwakeFromLoad then releases that sheet, and BuildProperties at the end makes the final one.
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetHideFlags(hideFlags);
    if (shader)
    {
        material->SetName(shader->GetName());
        // Assigned directly and not through SetShader, since the sheet is built once below for
        // both the given and the null shader. The defaults have to be merged before that.
        material->m_Shader = shader;
        if (const ShaderPropertySheet* defaults = shader->GetParsedForm()->GetDefaultProperties())
            material->m_SavedProperties.AddNewShaderProperties(*defaults);
    }
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialFromSource(const std::string& source, int hideFlags)
{
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    shader->SetScript(source);
    // The shader must have its script and be awake before CreateMaterial, which reads its parsed
    // form at once.
    shader->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return CreateMaterial(shader, hideFlags);
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = Object::Produce<Material>();
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    // Copies the handle as it is, so a source without a shader gives a copy that also falls back
    // to the default one.
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddMissingProperties(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

void Material::CopyPropertiesFromMaterial(Material& source)
{
    m_SavedProperties = source.m_SavedProperties;
    // Copied before this material's sheet is released, because source may be this same material.
    // Copying the live sheet also brings along matrices and buffers, which the saved values lack.
    ShaderPropertySheet* copy = new ShaderPropertySheet(source.EnsureSheet());
    ReleaseSheet();
    m_Properties = copy;
    m_Properties->SetOwnerChangedFlag(&m_PropertiesChanged);
    m_PropertiesChanged = true;
    // The shader stays this material's own, so its queue is taken again unless a script set one;
    // keywords are not copied either.
    TakeShaderQueue(GetShader());
}

// Gives a blank, awake material without a shader; InstantiateForOwner then fills in the shader,
// values and keywords.
Material* Material::ProduceInstance()
{
    Material* instance = Object::Produce<Material>();
    instance->Reset();
    instance->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return instance;
}

// Gives the owner a private copy, or the material itself when it already belongs to that owner.
// For owner 42, "Wood" yields "Wood (Instance)"; passing that in again for 42 returns it
// unchanged, while owner 57 gets a further copy, "Wood (Instance) (Instance)".
Material* Material::InstantiateForOwner(Material* material, Object* owner, bool quiet)
{
    if (!material)
        material = GetBuiltinResourceManager().GetResource<Material>("Default-Diffuse.mat");
    if (!material)
        return nullptr;
    // A null owner counts as id 0, so a material whose m_Owner is 0 is returned without a copy.
    const int ownerID = owner ? owner->GetInstanceID() : 0;
    if (material->m_Owner == ownerID)
        return material;
    if (!quiet && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          ownerID);
    Material* instance = material->ProduceInstance();
    instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_Owner = ownerID;
    // The live sheet is copied when there is one, to carry values that have no saved entry.
    // Without one, the instance builds its own from the saved values on first use.
    if (material->m_Properties)
    {
        instance->ReleaseSheet();
        instance->m_Properties = new ShaderPropertySheet(*material->m_Properties);
        // The copy must report changes to the instance; with the source's flag, edits would leave
        // the instance's kept passes outdated.
        instance->m_Properties->SetOwnerChangedFlag(&instance->m_PropertiesChanged);
    }
    // Copied whole, including the script bit, so an explicitly given queue stays explicit in the
    // instance.
    instance->m_RenderQueue = material->m_RenderQueue;
    instance->m_SavedProperties = material->m_SavedProperties;
    instance->m_ShaderKeywords = material->m_ShaderKeywords;
    instance->UpdateKeywordSet();
    // BuildProperties, which normally makes this link, has not run since the shader was assigned.
    instance->LinkToShader();
    return instance;
}

// Returns one shared material until it is destroyed, so changes made to it show wherever it is
// used. Reset gives it the default shader's values.
Material* GetDefaultMaterial()
{
    if (!g_DefaultMaterial)
    {
        g_DefaultMaterial = Object::Produce<Material>();
        g_DefaultMaterial->Reset();
        g_DefaultMaterial->SetHideFlags(13);
    }
    return g_DefaultMaterial;
}

// Blends the two live sheets into this one and leaves the saved values alone, so a rebuild brings
// back the state before the blend. The factor is clamped: 1.5 gives the same result as 1.
void Material::Lerp(Material& start, Material& end, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    ShaderPropertySheet& from = start.EnsureSheet();
    ShaderPropertySheet& to = end.EnsureSheet();
    m_PropertiesChanged = true;
    EnsureSheet().LerpProperties(from, to, t);
}
