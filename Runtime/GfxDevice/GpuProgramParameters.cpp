/*
 * Gathers the parameters of one GPU program and packs their values into a flat buffer for a draw.
 * The Add calls append to lists and add each slot's bytes to m_ValuesSize, except for vectors and
 * matrices that the built-in slots claim. New value parameters mark the object changed; MakeReady
 * then sorts the value lists by property id and rebuilds the lookup that FindParam searches.
 * PrepareValues makes ready first too, so code that decodes its buffer must walk the lists in that
 * sorted order. A constant buffer has to be added before the parameters that name it by index.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
bool ValueNameLess(const GpuProgramParameters::ValueParameter& a,
                   const GpuProgramParameters::ValueParameter& b)
{
    return a.m_Name.index < b.m_Name.index;
}

GpuProgramParameters::ValueParameter MakeValueParameter(const char* name, int index, int rowCount,
                                                        int colCount)
{
    GpuProgramParameters::ValueParameter param;
    param.m_Name.SetName(name);
    param.m_Index = index;
    // Parameters made here are never arrays, so they reach the counted branch of PrepareValueList
    // only through a row count other than 1.
    param.m_ArraySize = 1;
    // Both counts are narrowed to 8 bits and must stay within 0 to 255; 256 would be stored as 0.
    param.m_RowCount = UInt8(rowCount);
    param.m_ColCount = UInt8(colCount);
    return param;
}

bool LookupLess(const GpuProgramParameters::NameToValueIndex& a,
                const GpuProgramParameters::NameToValueIndex& b)
{
    return a.nameID < b.nameID;
}
} // namespace

// Any negative index means the top level, not just -1. The pointer can reach into
// m_ConstantBuffers, so adding another constant buffer may invalidate it.
GpuProgramParameters::ValueParameterArray* GpuProgramParameters::GetValueList(int constantBufferIndex)
{
    if (constantBufferIndex < 0)
        return &m_ValueParams;
    if (size_t(constantBufferIndex) < m_ConstantBuffers.size())
        return &m_ConstantBuffers[constantBufferIndex].m_ValueParams;
    return nullptr;
}

int GpuProgramParameters::GetConstantBufferNameID(int constantBufferIndex) const
{
    // An index out of range gives the same -1 as the top level. AppendValue reports such an index,
    // unless the built-in check claims the name first.
    if (constantBufferIndex < 0 || size_t(constantBufferIndex) >= m_ConstantBuffers.size())
        return -1;
    return m_ConstantBuffers[constantBufferIndex].m_Name.index;
}

void GpuProgramParameters::AppendValue(int constantBufferIndex, const ValueParameter& param, int valueSize)
{
    ValueParameterArray* list = GetValueList(constantBufferIndex);
    // The parameter is dropped before the size grows, so m_ValuesSize stays in step with the
    // lists.
    if (list == nullptr)
    {
        ErrorString(
            Format("Shader parameter %s refers to constant buffer %d, which the program does not have",
                   param.m_Name.GetName(), constantBufferIndex));
        return;
    }
    list->push_back(param);
    m_ValuesSize += valueSize;
    // The append may break the sorted order, and the lookup lacks the new entry until MakeReady
    // runs again.
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddVectorParam(int index, int dimension, const char* name, int constantBufferIndex)
{
    // When the built-in slots take the parameter it gets no bytes in the value buffer, and
    // FindParam does not find it through this call.
    if (m_BuiltinParams.CheckVectorParam(name, index, dimension,
                                         GetConstantBufferNameID(constantBufferIndex)))
        return;
    // The slot is 16 bytes whatever the dimension, because PrepareValueList writes four floats
    // even for a single one.
    AppendValue(constantBufferIndex, MakeValueParameter(name, index, 1, dimension), kVectorValueSize);
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name, int rowCount, int colCount,
                                          int constantBufferIndex)
{
    if (m_BuiltinParams.CheckMatrixParam(name, index, rowCount, colCount,
                                         GetConstantBufferNameID(constantBufferIndex)))
        return;
    AppendValue(constantBufferIndex, MakeValueParameter(name, index, rowCount, colCount), kMatrixValueSize);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, int dimension)
{
    TextureParameter param;
    param.m_Name.SetName(name);
    param.m_Index = index;
    param.m_SamplerIndex = samplerIndex;
    param.m_Dim = dimension;
    m_TextureParams.push_back(param);
    // The status stays as it is: textures are not in the lookup and are written in the order they
    // were added. PrepareValues advances by sizeof(TexEnvUnitData), so this constant has to equal
    // that size.
    m_ValuesSize += kTextureValueSize;
}

void GpuProgramParameters::AddBufferParam(int index, const char* name)
{
    BufferParameter param;
    param.m_Name.SetName(name);
    param.m_Index = index;
    m_BufferParams.push_back(param);
    m_ValuesSize += kBufferValueSize;
}

int GpuProgramParameters::AddConstantBuffer(const char* name, int size, int bindIndex)
{
    ConstantBuffer buffer;
    buffer.m_Name.SetName(name);
    // Rounds up to a multiple of 16: 20 becomes 35 and is masked to 32, while 32 becomes 47 and is
    // masked back to 32.
    buffer.m_Size = (size + 15) & ~15;
    buffer.m_BindIndex = bindIndex;
    m_ConstantBuffers.push_back(buffer);
    m_Status = kStatusChanged;
    return int(m_ConstantBuffers.size()) - 1;
}

void GpuProgramParameters::MakeReady()
{
    // A new object goes straight to ready, since without value parameters or constant buffers its
    // lookup is rightly empty.
    if (m_Status == kStatusChanged)
    {
        m_NamedParams.clear();
        // List -1 is the top level, as in GetValueList. The cast to int matters: against the
        // unsigned size, -1 would convert to the largest value and the loop would not run.
        for (int list = -1; list < int(m_ConstantBuffers.size()); ++list)
        {
            ValueParameterArray& params = *GetValueList(list);
            // Sorting must come before the positions are recorded. Ids 7 and 3 added at the top
            // level become 3 and 7, with entries (3, -1, 0) and (7, -1, 1).
            std::stable_sort(params.begin(), params.end(), ValueNameLess);
            for (size_t i = 0; i < params.size(); ++i)
                m_NamedParams.push_back(NameToValueIndex{params[i].m_Name.index, SInt16(list), UInt16(i)});
        }
        // Stability keeps equal ids in the order they were entered, so a top-level parameter is
        // found before one of the same name in a constant buffer.
        std::stable_sort(m_NamedParams.begin(), m_NamedParams.end(), LookupLess);
    }
    m_Status = kStatusReady;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(FastPropertyName name,
                                                                            int* outConstantBufferIndex)
{
    MakeReady();
    // The lookup is sorted by id, so the first entry not below the id is the first matching one.
    std::vector<NameToValueIndex>::const_iterator it = std::lower_bound(
        m_NamedParams.begin(), m_NamedParams.end(), NameToValueIndex{name.index, 0, 0}, LookupLess);
    // The search can stop at a larger id: with ids 3 and 7, looking for 5 lands on 7, which must
    // be rejected.
    if (it == m_NamedParams.end() || it->nameID != name.index)
        return nullptr;
    if (outConstantBufferIndex != nullptr)
        *outConstantBufferIndex = it->constantBufferIndex;
    // The pointer leads into a parameter list, so it holds only until parameters or constant
    // buffers are added or the lists are sorted again.
    return &(*GetValueList(it->constantBufferIndex))[it->parameterIndex];
}

namespace
{
// A matrix or array slot holds its count and at most one 4x4 matrix: the size AddMatrixParam reserves.
const int kMatrixSlotFloats = (GpuProgramParameters::kMatrixValueSize - 4) / 4;

UInt8* WriteFloats(UInt8* out, const float* values, int count)
{
    std::memcpy(out, values, size_t(count) * sizeof(float));
    return out + size_t(count) * sizeof(float);
}

// Where the values of one buffer go, and the patches of a recording (null when none is open).
struct ValueWriter
{
    // out moves forward with each write while buffer stays at the start; their difference is the
    // offset that patches need.
    UInt8* out;
    const UInt8* buffer;
    GfxPatchInfo* patches;
    UInt32 patchBase;

    void Patch(GfxPatchInfo::Kind kind, FastPropertyName name, PropertySource source, const float* values,
               const UInt8* at)
    {
        if (!patches || source == kPropertyFromSheet || source == kPropertyUnnamed)
            return;
        // A value that was not found is entered with a null pointer, although its slot still gets
        // found.values. With patchBase 100 and a slot 20 bytes in, the patch offset is 120.
        const GfxPatch patch = {name.index, source == kPropertyNotFound ? nullptr : values,
                                patchBase + UInt32(at - buffer)};
        patches->AddPatch(kind, patch);
    }
};

void PrepareValueList(const GpuProgramParameters::ValueParameterArray& params,
                      const ShaderPropertySheet* properties, ValueWriter& writer)
{
    for (const GpuProgramParameters::ValueParameter& param : params)
    {
        if (param.m_RowCount != 1 || param.m_ArraySize > 1)
        {
            const int wanted = param.m_ArraySize * param.m_ColCount * param.m_RowCount;
            // At least 16 floats are asked for: a 2x2 matrix wants 4 and asks for 16, while an
            // array of three 4x4 matrices asks for 48 and is then cut to 16.
            MatrixLookup found = FindMatrixProperty(properties, param.m_Name, std::max(wanted, 16));
            // Whatever the sheet holds under the name, the slot takes no more than it reserves.
            const SInt32 count = std::min(found.count, kMatrixSlotFloats);
            std::memcpy(writer.out, &count, sizeof(count));
            // A patch rewrites a whole matrix: only a full one can take it.
            if (count == kMatrixSlotFloats)
                writer.Patch(GfxPatchInfo::kMatrix, param.m_Name, found.source, found.values,
                             writer.out + sizeof(count));
            // The slot shrinks with its count: 12 floats take 4 + 48 = 52 bytes instead of the
            // reserved 68. Later slots move up, so a reader must use the stored count to find the
            // next one.
            writer.out = WriteFloats(writer.out + sizeof(count), found.values, count);
        }
        else if (param.m_ColCount == 1)
        {
            const ValueLookup found = FindFloatProperty(properties, param.m_Name);
            // Only the first found float is read; the zeros fill the slot to the four floats that
            // WriteFloats copies.
            const float value[4] = {found.values[0], 0, 0, 0};
            writer.Patch(GfxPatchInfo::kFloat, param.m_Name, found.source, found.values, writer.out);
            writer.out = WriteFloats(writer.out, value, 4);
        }
        else
        {
            const ValueLookup found = FindVectorProperty(properties, param.m_Name);
            // The patch is entered before the write because WriteFloats moves writer.out past the
            // slot whose offset it needs.
            writer.Patch(GfxPatchInfo::kVector, param.m_Name, found.source, found.values, writer.out);
            writer.out = WriteFloats(writer.out, found.values, 4);
        }
    }
}
} // namespace

UInt8* GpuProgramParameters::PrepareValues(const ShaderPropertySheet* properties, UInt8* buffer,
                                           GfxPatchInfo* patches, UInt32 patchBase)
{
    MakeReady();
    // One writer serves the top level and all constant buffers, so offsets run on across lists
    // without gaps.
    ValueWriter writer = {buffer, buffer, patches, patchBase};
    PrepareValueList(m_ValueParams, properties, writer);
    for (const ConstantBuffer& constantBuffer : m_ConstantBuffers)
        PrepareValueList(constantBuffer.m_ValueParams, properties, writer);
    for (const TextureParameter& texture : m_TextureParams)
    {
        TexEnvLookup found = FindTexEnvProperty(properties, texture.m_Name, texture.m_Dim);
        // Only a built-in source hands its environment to the patch. Otherwise the patch carries
        // null, even though the record below is still filled from found.texEnv.
        if (patches && found.source != kPropertyFromSheet && found.source != kPropertyUnnamed)
            patches->AddTexEnvPatch(GfxTexEnvPatch{texture.m_Name.index, texture.m_Dim,
                                                   found.source == kPropertyFromBuiltin ? found.texEnv : nullptr,
                                                   texture.m_SamplerIndex,
                                                   patchBase + UInt32(writer.out - writer.buffer)});
        TexEnvUnitData data;
        found.texEnv->PrepareData(texture.m_SamplerIndex, properties, data);
        std::memcpy(writer.out, &data, sizeof(data));
        writer.out += sizeof(data);
    }
    // Within this loop buffer is the parameter and hides the byte buffer of the same name, so
    // offsets are taken from writer.buffer.
    for (const BufferParameter& buffer : m_BufferParams)
    {
        const BufferLookup found = FindBufferProperty(properties, buffer.m_Name);
        const ComputeBufferID handle = found.buffer ? *found.buffer : 0;
        if (patches && found.source != kPropertyFromSheet && found.source != kPropertyUnnamed)
        {
            // The patch gets the address of the handle, null if no buffer was found, whereas the
            // slot gets the handle's present value or 0.
            const GfxPatch patch = {buffer.m_Name.index, found.buffer, patchBase + UInt32(writer.out - writer.buffer)};
            patches->AddPatch(GfxPatchInfo::kBuffer, patch);
        }
        std::memcpy(writer.out, &handle, sizeof(handle));
        writer.out += sizeof(handle);
    }
    // One vector, one full matrix, one texture and one buffer end at 16 + 68 + 80 + 4 = 168 bytes.
    return writer.out;
}
