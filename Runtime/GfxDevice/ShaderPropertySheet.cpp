/*
 * Stores shader values by property name and keeps each texture's derived vectors in step with it.
 * A texture entry owns a TexEnv and points at two companion vectors, name_ST (scale and offset)
 * and name_TexelSize, which live among the sheet's own vectors or in the device's built-in ones.
 * Texture setters find or create the entry, change its TexEnv and then rewrite the companions.
 * Those pointers are held across later insertions, so m_Vectors must keep its elements in place.
 */
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <string>

// Index
//   [Lifetime]      copy, release
//   [Values]        floats, vectors, matrices, buffers
//   [TexEnvs]       entries, companions, texture assignment and placement
//   [Whole sheet]   interpolation, memory estimate

// ---------------------------------------------------------------------------------------------------
// [Lifetime]

UInt64 ShaderPropertySheet::NextSerial()
{
    // Sheets are made on the loading thread too.
    static std::atomic<UInt64> s_Next{1};
    // Relaxed order is enough because the serials only have to differ; counting starts at 1.
    return s_Next.fetch_add(1, std::memory_order_relaxed);
}

ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& other)
    : m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_Matrices(other.m_Matrices),
      m_FloatBuffer(other.m_FloatBuffer), m_ColorMarks(other.m_ColorMarks), m_Buffers(other.m_Buffers)
{
    // Texture entries can't be copied as they are, since their pointers lead into the source
    // sheet. The vectors were copied above, so resolving the companions here finds this sheet's
    // own copies.
    for (const auto& source : other.m_TexEnvs)
    {
        TexEnvEntry& entry = m_TexEnvs[source.first];
        entry.texEnv.reset(new TexEnv(*source.second.texEnv));
        entry.texEnv->SetOwner(this);
        ResolveTexEnvCompanions(source.first, entry);
        // Points the TexEnv at this sheet's values instead of the source's; a source without a
        // companion stays without one.
        entry.texEnv->SetSTCompanion(source.second.texEnv->GetSTCompanion() ? entry.st : nullptr);
        // Companions held in the device's built-in vectors are shared; own ones take the source's values.
        if (source.second.st && entry.st != source.second.st)
            std::memcpy(entry.st, source.second.st, 4 * sizeof(float));
        if (source.second.texelSize && entry.texelSize != source.second.texelSize)
            std::memcpy(entry.texelSize, source.second.texelSize, 4 * sizeof(float));
    }
}

void ShaderPropertySheet::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes the other threads' earlier writes visible before the delete.
    // A caller must not touch the sheet after releasing it.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// ---------------------------------------------------------------------------------------------------
// [Values]

void ShaderPropertySheet::SetVector(FastPropertyName name, const float value[4])
{
    // Overwrites in place, so a texture entry whose companion is this vector sees the new values
    // through its pointer.
    std::memcpy(m_Vectors[name].values, value, 4 * sizeof(float));
}

void ShaderPropertySheet::SetVector(FastPropertyName name, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    SetVector(name, value);
}

void ShaderPropertySheet::SetVectorComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    // A vector not set before starts at zero: setting component 2 to 5 gives (0, 0, 5, 0).
    auto found = m_Vectors.find(name);
    if (found == m_Vectors.end())
        found = m_Vectors.emplace(name, ShaderVector{{0, 0, 0, 0}}).first;
    found->second.values[component] = value;
}

// The count is in floats, so a 4x4 matrix passes 16. A value that fits reuses its slot; a longer
// one gets a new slot at the buffer's end. From an empty buffer, 16 floats take slot 0 to 15, and
// 32 floats for the same name then take 16 to 47.
void ShaderPropertySheet::SetMatrix(FastPropertyName name, int count, const float* values)
{
    if (count < 0)
        return;
    auto found = m_Matrices.find(name);
    if (found == m_Matrices.end() || found->second.count < count)
    {
        // The old floats stay in the buffer unreferenced: slots never move once handed out.
        MatrixSlot slot = {int(m_FloatBuffer.size()), count};
        // May reallocate the buffer, which is why slots hold offsets and why pointers from
        // GetMatrix don't outlast this call.
        m_FloatBuffer.resize(m_FloatBuffer.size() + size_t(count));
        found = m_Matrices.insert_or_assign(name, slot).first;
    }
    // Records the current length, not the slot's capacity: after shrinking from 32 to 16, going
    // back to 32 takes a new slot.
    found->second.count = count;
    std::memcpy(m_FloatBuffer.data() + found->second.first, values, size_t(count) * sizeof(float));
}

const float* ShaderPropertySheet::GetFloat(FastPropertyName name) const
{
    // Null tells an unset property apart from a stored 0.
    auto found = m_Floats.find(name);
    return found == m_Floats.end() ? nullptr : &found->second;
}

const float* ShaderPropertySheet::GetVector(FastPropertyName name) const
{
    auto found = m_Vectors.find(name);
    return found == m_Vectors.end() ? nullptr : found->second.values;
}

const float* ShaderPropertySheet::GetMatrix(FastPropertyName name, int* outCount) const
{
    // For a missing name outCount is left unwritten, so callers must test the result first.
    auto found = m_Matrices.find(name);
    if (found == m_Matrices.end())
        return nullptr;
    if (outCount)
        *outCount = found->second.count;
    return m_FloatBuffer.data() + found->second.first;
}

const ComputeBufferID* ShaderPropertySheet::GetBuffer(FastPropertyName name) const
{
    auto found = m_Buffers.find(name);
    return found == m_Buffers.end() ? nullptr : &found->second;
}

bool ShaderPropertySheet::HasProperty(FastPropertyName name) const
{
    // Companion vectors created in this sheet count too: once a texture entry "_MainTex" exists,
    // "_MainTex_ST" is found here as well.
    return m_Floats.count(name) || m_Vectors.count(name) || m_Matrices.count(name) || m_TexEnvs.count(name) ||
           m_Buffers.count(name);
}

// ---------------------------------------------------------------------------------------------------
// [TexEnvs]

TexEnv* ShaderPropertySheet::GetTexEnv(FastPropertyName name) const
{
    const TexEnvEntry* entry = GetTexEnvEntry(name);
    return entry ? entry->texEnv.get() : nullptr;
}

const ShaderPropertySheet::TexEnvEntry* ShaderPropertySheet::GetTexEnvEntry(FastPropertyName name) const
{
    auto found = m_TexEnvs.find(name);
    return found == m_TexEnvs.end() ? nullptr : &found->second;
}

// Lets scale, offset or rotation be set before a texture is, as the entry is made on first use.
ShaderPropertySheet::TexEnvEntry& ShaderPropertySheet::GetOrCreateTexEnv(FastPropertyName name)
{
    auto found = m_TexEnvs.find(name);
    if (found != m_TexEnvs.end())
        return found->second;
    TexEnvEntry& entry = m_TexEnvs[name];
    entry.texEnv.reset(new TexEnv());
    entry.texEnv->SetOwner(this);
    ResolveTexEnvCompanions(name, entry);
    return entry;
}

TexEnv& ShaderPropertySheet::SetTexEnv(FastPropertyName name, const TexEnv& texEnv)
{
    TexEnvEntry& entry = m_TexEnvs[name];
    // The copy is made before the old TexEnv is destroyed, so the argument may be this entry's
    // own. Pointers obtained earlier from GetTexEnv become invalid. The companions' values aren't
    // rewritten here.
    entry.texEnv.reset(new TexEnv(texEnv));
    entry.texEnv->SetOwner(this);
    ResolveTexEnvCompanions(name, entry);
    return *entry.texEnv;
}

// Returns the four floats of the vector named name plus suffix, such as "_MainTex" and "_ST"
// giving "_MainTex_ST". The result may be null, so users of st and texelSize test them before
// writing.
float* ShaderPropertySheet::ResolveCompanion(FastPropertyName name, const char* suffix, const float initial[4])
{
    std::string companionName = std::string(name.GetName()) + suffix;
    FastPropertyName companion = MakeFastPropertyName(companionName.c_str());
    if (companion.IsBuiltinVector())
    {
        // Built-in companions ("white_TexelSize") live in the device; without one there is nowhere to write.
        if (!IsGfxDevice())
            return nullptr;
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(companion.BuiltinIndex());
    }
    // An existing vector keeps its value, so an _ST set before its texture entry existed is not
    // reset to the initial one.
    auto found = m_Vectors.find(companion);
    if (found == m_Vectors.end())
        found = m_Vectors.emplace(companion, ShaderVector{{initial[0], initial[1], initial[2], initial[3]}}).first;
    return found->second.values;
}

void ShaderPropertySheet::ResolveTexEnvCompanions(FastPropertyName name, TexEnvEntry& entry)
{
    static const float kSTInitial[4] = {1, 1, 0, 0};
    static const float kTexelSizeInitial[4] = {1, 1, 1, 1};
    // Fills in only pointers still null. One left null for want of a device is tried again by
    // SetTexEnv, but not by GetOrCreateTexEnv once the entry exists.
    if (!entry.st)
        entry.st = ResolveCompanion(name, "_ST", kSTInitial);
    if (!entry.texelSize)
        entry.texelSize = ResolveCompanion(name, "_TexelSize", kTexelSizeInitial);
}

// Sets the texture and its texel size but leaves the final WriteST to the callers, so that they
// can change the placement first and write once.
void ShaderPropertySheet::AssignTexture(FastPropertyName name, TexEnvEntry& entry, TexEnvTexture* texture)
{
    TexEnv& texEnv = *entry.texEnv;
    if (!texture)
    {
        // Clearing resets the texel size to ones and returns before the dimension check, so it
        // logs no mismatch.
        texEnv.SetTexture(0, kTexDimNone, nullptr, entry.st);
        static const float kNoTexel[4] = {1, 1, 1, 1};
        if (entry.texelSize)
            std::memcpy(entry.texelSize, kNoTexel, sizeof(kNoTexel));
        return;
    }
    TexEnvTextureValues values = texture->GetTexEnvValues();
    texEnv.SetTexture(values.textureID, values.dimension, texture, entry.st);
    if (entry.texelSize)
    {
        // Layout of _TexelSize: the texel size in x and y, the data width and height in z and w.
        const float texel[4] = {values.texelSizeX, values.texelSizeY, values.dataWidth, values.dataHeight};
        std::memcpy(entry.texelSize, texel, sizeof(texel));
    }
    // A mismatch is only reported: the texture has already been assigned and stays so. A property
    // declared kTexDimAny takes every dimension.
    if (texEnv.declaredDimension != kTexDimAny && texEnv.declaredDimension != values.dimension)
    {
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           GetTextureDimensionName(values.dimension),
                           GetTextureDimensionName(texEnv.declaredDimension), name.GetName()));
    }
}

void ShaderPropertySheet::SetTexture(FastPropertyName name, TexEnvTexture* texture)
{
    SetTexture(name, GetOrCreateTexEnv(name), texture);
}

// For callers that already hold the entry, which saves the lookup; the entry must be the one
// stored under that name, as the name is used in the error message.
void ShaderPropertySheet::SetTexture(FastPropertyName name, TexEnvEntry& entry, TexEnvTexture* texture)
{
    AssignTexture(name, entry, texture);
    if (entry.st)
        entry.texEnv->WriteST(entry.st);
}

void ShaderPropertySheet::SetTextureWithPlacement(FastPropertyName name, TexEnvTexture* texture, float scaleX,
                                                  float scaleY, float offsetX, float offsetY, float pivotX,
                                                  float pivotY, float rotation)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    AssignTexture(name, entry, texture);
    TexEnv& texEnv = *entry.texEnv;
    // All placement values go into the TexEnv before the single WriteST below, so the companion
    // never holds a half-updated placement.
    texEnv.SetOffset(offsetX, offsetY);
    texEnv.SetScale(scaleX, scaleY);
    texEnv.SetPivot(pivotX, pivotY);
    texEnv.SetRotation(rotation);
    if (entry.st)
        texEnv.WriteST(entry.st);
}

void ShaderPropertySheet::SetTextureID(FastPropertyName name, TextureID texture, int dataWidth, int dataHeight,
                                       float texelWidth, float texelHeight, float uvScaleX, float uvScaleY)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    TexEnv& texEnv = *entry.texEnv;
    // With only a device ID there is no texture object to ask, so the dimension is fixed to 2D and
    // the caller supplies the sizes and the UV scale. No check against the declared dimension is
    // made.
    texEnv.SetTexture(texture, kTexDim2D, nullptr, entry.st);
    // Must come before WriteST, because the UV scale is a factor of the scale stored in _ST.
    texEnv.SetUVScale(uvScaleX, uvScaleY);
    if (entry.texelSize)
    {
        const float texel[4] = {texelWidth, texelHeight, float(dataWidth), float(dataHeight)};
        std::memcpy(entry.texelSize, texel, sizeof(texel));
    }
    if (entry.st)
        texEnv.WriteST(entry.st);
}

void ShaderPropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetScale(x, y);
    if (entry.st)
        entry.texEnv->WriteST(entry.st);
}

void ShaderPropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetOffset(x, y);
    if (entry.st)
        entry.texEnv->WriteST(entry.st);
}

void ShaderPropertySheet::SetTextureRotation(FastPropertyName name, float degrees)
{
    // Only the TexEnv takes the rotation; unlike the scale and offset setters, this one doesn't
    // rewrite _ST.
    GetOrCreateTexEnv(name).texEnv->SetRotation(degrees);
}

void ShaderPropertySheet::SetTexturePlacementComponent(FastPropertyName name, int component, float value)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetPlacementComponent(component, value);
    // Components 0 and 1 are the scale, 2 and 3 the offset. Only the scale is multiplied by the UV
    // scale: component 0 set to 2 with a UV scale of 0.5 stores 1, while component 3 set to 0.25
    // stores 0.25. Any other index leaves _ST alone.
    if (entry.st && component >= 0 && component < 4)
        entry.st[component] = component < 2 ? value * entry.texEnv->uvScale[component] : value;
}

// ---------------------------------------------------------------------------------------------------
// [Whole sheet]

void ShaderPropertySheet::LerpProperties(const ShaderPropertySheet& start, const ShaderPropertySheet& end, float t)
{
    // The names come from start: one missing in end blends towards 0, so 4 at t = 0.25 gives 3,
    // and one found only in end is ignored. t is not clamped. Matrices, textures and buffers are
    // not blended.
    for (const auto& from : start.m_Floats)
    {
        const float* to = end.GetFloat(from.first);
        m_Floats[from.first] = t * (to ? *to : 0.0f) + (1.0f - t) * from.second;
    }
    for (const auto& from : start.m_Vectors)
    {
        const float* to = end.GetVector(from.first);
        float value[4];
        for (int i = 0; i < 4; ++i)
            value[i] = t * (to ? to[i] : 0.0f) + (1.0f - t) * from.second.values[i];
        // Going through SetVector keeps companion pointers valid, so a blended _ST reaches this
        // sheet's texture entry.
        SetVector(from.first, value);
    }
}

size_t ShaderPropertySheet::GetMemoryEstimate() const
{
    // A flat guess for each container entry, not a measured size. Three floats and one 16-float
    // matrix add 4 * 32 + 16 * 4 = 192 bytes to the sheet's own size, and matrix slots no longer
    // referenced still count through the buffer.
    const size_t kEntrySize = 32;
    size_t entries = m_Floats.size() + m_Vectors.size() + m_Matrices.size() + m_TexEnvs.size() +
                     m_ColorMarks.size() + m_Buffers.size();
    return sizeof(ShaderPropertySheet) + entries * kEntrySize + m_TexEnvs.size() * sizeof(TexEnv) +
           m_FloatBuffer.size() * sizeof(float);
}
