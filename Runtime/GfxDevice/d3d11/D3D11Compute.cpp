/*
 * Keeps compute buffers in a map from identifier to device objects and issues the compute calls on
 * the device's context. A kernel runs in steps: its constant buffers are uploaded and bound, its
 * textures, samplers, buffers and outputs are bound, then the dispatch runs and clears the output
 * slots. Programs and constant buffers are handed to the caller as raw handles and are not tracked
 * here, while compute buffers belong to the map. The null-geometry draws share one preparation
 * step that goes through the host, so that its draw state stays in step.
 */
#include "Runtime/GfxDevice/d3d11/D3D11Compute.h"

#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// The remaining bits are the slot: 0x80000002 is a texture at slot 2, 0x00000002 a buffer at slot
// 2.
const UInt32 kOutputIsTexture = 0x80000000u;

// Feature levels are ordered as numbers, so a later level passes as well. Without a device the
// answer is false.
bool IsComputeLevel(ID3D11Device* device)
{
    return device != nullptr && device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0;
}

// Slot numbers come from shader data: one outside the stage's range binds nothing.
bool InRange(int slot, int count)
{
    return slot >= 0 && slot < count;
}
} // namespace

// Resetting the struct nulls its pointers, so a second call releases nothing. The struct has no
// destructor and copying it adds no references: exactly one copy may be released.
void D3D11ComputeBuffer::Release()
{
    if (unorderedAccessView != nullptr)
        unorderedAccessView->Release();
    if (shaderResourceView != nullptr)
        shaderResourceView->Release();
    if (buffer != nullptr)
        buffer->Release();
    *this = D3D11ComputeBuffer();
}

// The pointer leads into the map and stays valid until that identifier is erased, so don't keep it
// across a destroy or a new creation of the same identifier.
const D3D11ComputeBuffer* D3D11Compute::FindComputeBuffer(ComputeBufferID id) const
{
    auto found = m_Buffers.find(id);
    return found == m_Buffers.end() ? nullptr : &found->second;
}

void D3D11Compute::SetComputeBufferData(ComputeBufferID buffer, const void* data, int size)
{
    const D3D11ComputeBuffer* entry = FindComputeBuffer(buffer);
    if (data == nullptr || size <= 0 || entry == nullptr || entry->buffer == nullptr)
        return;
    // The size is asked from the device because the entry doesn't store it. Writing 100 bytes to a
    // 64-byte buffer is cut to a box of 0 to 64.
    D3D11_BUFFER_DESC desc;
    entry->buffer->GetDesc(&desc);
    // A box past the end of the buffer is undefined for the device.
    const D3D11_BOX box = {0, 0, 0, std::min(UINT(size), desc.ByteWidth), 1, 1};
    GetD3D11Context()->UpdateSubresource(entry->buffer, 0, &box, data, 0, 0);
}

// The buffer has default usage and cannot be mapped for reading, so its contents go through a
// temporary staging copy. Mapping that copy waits for the GPU to finish the work before it, which
// makes this call a stall. When a step fails, dest is left untouched.
void D3D11Compute::GetComputeBufferData(ComputeBufferID buffer, void* dest, int size)
{
    const D3D11ComputeBuffer* entry = FindComputeBuffer(buffer);
    if (dest == nullptr || size <= 0 || entry == nullptr || entry->buffer == nullptr)
        return;
    D3D11_BUFFER_DESC desc;
    entry->buffer->GetDesc(&desc);
    // The width is kept because CopyResource needs equal sizes. Bind flags must go, since a
    // staging resource cannot be bound to the pipeline.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Buffer* staging = nullptr;
    if (FAILED(GetD3D11Device()->CreateBuffer(&desc, nullptr, &staging)))
        return;
    SetDebugObjectName(staging, Format("CSGetData-Staging-%d", int(desc.ByteWidth)).c_str());
    ID3D11DeviceContext* context = GetD3D11Context();
    context->CopyResource(staging, entry->buffer);
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        // When size exceeds the buffer, the rest of dest keeps its old bytes.
        std::memcpy(dest, mapped.pData, std::min(size_t(size), size_t(desc.ByteWidth)));
        context->Unmap(staging, 0);
    }
    staging->Release();
}

// The hidden counter belongs to the unordered-access view, so a source without one, such as an
// indirect-argument buffer, is ignored.
void D3D11Compute::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID dest, UInt32 destOffset)
{
    const D3D11ComputeBuffer* from = FindComputeBuffer(source);
    const D3D11ComputeBuffer* to = FindComputeBuffer(dest);
    if (from == nullptr || from->unorderedAccessView == nullptr || to == nullptr || to->buffer == nullptr)
        return;
    // With a 16-byte destination the offsets 0, 4, 8 and 12 pass and 16 does not. Testing for a
    // width below 4 first keeps the unsigned subtraction from wrapping.
    D3D11_BUFFER_DESC desc;
    to->buffer->GetDesc(&desc);
    // The count is one 32-bit word that must lie inside the destination.
    if (destOffset % 4 != 0 || desc.ByteWidth < 4 || destOffset > desc.ByteWidth - 4)
        return;
    GetD3D11Context()->CopyStructureCount(to->buffer, destOffset, from->unorderedAccessView);
}

// The handle is the shader pointer itself and carries its one reference, which the caller owns
// until DestroyComputeProgram.
ComputeProgramHandle D3D11Compute::CreateComputeProgram(const UInt8* code, int codeSize)
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || code == nullptr || codeSize <= 0)
        return nullptr;
    ID3D11ComputeShader* shader = nullptr;
    if (FAILED(device->CreateComputeShader(code, SIZE_T(codeSize), nullptr, &shader)))
        return nullptr;
    SetDebugObjectName(shader, Format("ComputeShader-%d", codeSize).c_str());
    return shader;
}

// The caller's handle is nulled, so destroying it twice does no harm; other copies of the handle
// dangle.
void D3D11Compute::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program != nullptr)
        static_cast<ID3D11ComputeShader*>(program)->Release();
    program = nullptr;
}

void D3D11Compute::CreateComputeConstantBuffers(int count, const UInt32* sizes, ConstantBufferHandle* outBuffers)
{
    ID3D11Device* device = GetD3D11Device();
    for (int i = 0; i < count; ++i)
    {
        // Written before a step can fail, so that the array can be passed to
        // DestroyComputeConstantBuffers whatever the device refused.
        outBuffers[i] = nullptr;
        if (device == nullptr)
            continue;
        D3D11_BUFFER_DESC desc = {};
        // Direct3D 11 takes constant buffers in multiples of 16 bytes; another size is refused and
        // its handle stays null.
        desc.ByteWidth = sizes[i];
        // Dynamic usage with CPU write access is what lets UpdateComputeConstantBuffers map the
        // buffer with discard.
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        ID3D11Buffer* buffer = nullptr;
        if (FAILED(device->CreateBuffer(&desc, nullptr, &buffer)))
            continue;
        SetDebugObjectName(buffer, Format("CSConstantBuffer-%d-%u", i, sizes[i]).c_str());
        outBuffers[i] = buffer;
    }
}

void D3D11Compute::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers)
{
    for (int i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
            static_cast<ID3D11Buffer*>(buffers[i])->Release();
        buffers[i] = nullptr;
    }
}

// The old buffer goes before the arguments are checked, so a call with a bad count still removes
// it. Identifier 0 is never stored. The size is tested in 64 bits: 65536 elements of 65536 bytes
// give 4294967296 and are rejected, where a 32-bit product would wrap to 0. The test also keeps
// the int product used for the byte width in range.
void D3D11Compute::CreateComputeBuffer(ComputeBufferID id, int count, int stride, UInt32 flags)
{
    DestroyComputeBuffer(id);
    ID3D11Device* device = GetD3D11Device();
    if (id == 0 || device == nullptr || count <= 0 || stride <= 0 || (long long)count * stride > INT_MAX)
        return;
    const bool compute = IsComputeLevel(device);
    const bool indirect = (flags & kComputeBufferDrawIndirect) != 0;
    const bool raw = (flags & kComputeBufferRaw) != 0;

    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = UINT(count * stride);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | (compute ? D3D11_BIND_UNORDERED_ACCESS : 0);
    // The indirect flag wins over the raw one. An argument buffer is neither raw nor structured,
    // because Direct3D does not allow a structured buffer to hold draw arguments.
    if (indirect)
        desc.MiscFlags = compute ? D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS : 0;
    else if (raw)
        // Raw views need a buffer that allows them; a structured buffer refuses them.
        desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    else
    {
        // A structured stride must be a multiple of 4 and at most 2048; otherwise creation fails
        // and the identifier stays unknown.
        desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
        desc.StructureByteStride = UINT(stride);
    }
    D3D11ComputeBuffer entry;
    if (FAILED(device->CreateBuffer(&desc, nullptr, &entry.buffer)))
        return;
    SetDebugObjectName(entry.buffer, Format("ComputeBuffer-%dx%d", count, stride).c_str());

    // Buffers that skip this block are still stored, with null views: binding one clears the slot,
    // while copies and indirect draws work on the buffer itself.
    if (compute && !indirect)
    {
        // A raw view counts 32-bit words.
        const UINT elements = raw ? desc.ByteWidth / 4 : UINT(count);
        // Ten elements of 16 bytes are 160 bytes: 40 words in a raw view, 10 elements in a
        // structured one. The structured view's format is unknown because the stride comes from
        // the buffer.
        D3D11_UNORDERED_ACCESS_VIEW_DESC uavDesc = {};
        uavDesc.Format = raw ? DXGI_FORMAT_R32_TYPELESS : DXGI_FORMAT_UNKNOWN;
        uavDesc.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        uavDesc.Buffer.FirstElement = 0;
        uavDesc.Buffer.NumElements = elements;
        // The engine's flag bits go to Direct3D unchanged, so their values must equal the
        // D3D11_BUFFER_UAV_FLAG ones.
        uavDesc.Buffer.Flags = flags & (kComputeBufferRaw | kComputeBufferAppend | kComputeBufferCounter);
        if (SUCCEEDED(device->CreateUnorderedAccessView(entry.buffer, &uavDesc, &entry.unorderedAccessView)))
            SetDebugObjectName(entry.unorderedAccessView, Format("ComputeBuffer-UAV-%dx%d", count, stride).c_str());

        D3D11_SHADER_RESOURCE_VIEW_DESC srvDesc = {};
        if (raw)
        {
            srvDesc.Format = DXGI_FORMAT_R32_TYPELESS;
            // The plain buffer dimension has no flags field, so a raw shader view has to use the
            // extended one.
            srvDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
            srvDesc.BufferEx.FirstElement = 0;
            srvDesc.BufferEx.NumElements = elements;
            srvDesc.BufferEx.Flags = D3D11_BUFFEREX_SRV_FLAG_RAW;
        }
        else
        {
            srvDesc.Format = DXGI_FORMAT_UNKNOWN;
            srvDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
            srvDesc.Buffer.FirstElement = 0;
            srvDesc.Buffer.NumElements = elements;
        }
        if (SUCCEEDED(device->CreateShaderResourceView(entry.buffer, &srvDesc, &entry.shaderResourceView)))
            SetDebugObjectName(entry.shaderResourceView, Format("ComputeBuffer-SRV-%dx%d", count, stride).c_str());
    }
    // The map takes over the references held by the local entry. A view that failed stays null and
    // does not discard the buffer.
    m_Buffers[id] = entry;
}

void D3D11Compute::DestroyComputeBuffer(ComputeBufferID id)
{
    if (id == 0)
        return;
    auto found = m_Buffers.find(id);
    if (found == m_Buffers.end())
        return;
    // Released before erasing, since erasing the entry alone would leak its device objects.
    found->second.Release();
    m_Buffers.erase(found);
}

void D3D11Compute::ReleaseComputeBuffers()
{
    for (auto& entry : m_Buffers)
        entry.second.Release();
    m_Buffers.clear();
}

// A buffer is bound even when it isn't dirty, as it still holds its last upload. A kernel that
// doesn't use buffer i passes a negative bind point, and the buffer is then neither uploaded nor
// bound. Each size must be the one the buffer was created with, because that is how long the
// mapped memory is.
void D3D11Compute::UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers, UInt32 dirtyMask,
                                                int dataSize, const UInt8* data, const UInt32* sizes,
                                                const UInt32* offsets, const int* bindPoints)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    for (int i = 0; i < count; ++i)
    {
        ID3D11Buffer* buffer = static_cast<ID3D11Buffer*>(buffers[i]);
        if (!InRange(bindPoints[i], D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT) || buffer == nullptr)
            continue;
        // Added in 64 bits: offset 0xFFFFFFF0 plus size 32 would wrap to 16 in 32 bits and seem to
        // fit. A negative dataSize counts as 0.
        const bool inside = (unsigned long long)offsets[i] + sizes[i] <= (unsigned long long)std::max(dataSize, 0);
        D3D11_MAPPED_SUBRESOURCE mapped;
        // The mask has 32 bits and a shift by 32 or more is undefined, so buffers from index 32 on
        // are bound without an upload.
        if (i < 32 && (dirtyMask & (1u << i)) != 0 && inside &&
            SUCCEEDED(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
        {
            std::memcpy(mapped.pData, data + offsets[i], sizes[i]);
            context->Unmap(buffer, 0);
        }
        context->CSSetConstantBuffers(UINT(bindPoints[i]), 1, &buffer);
    }
}

// Inputs are bound before outputs. An identifier that yields no view binds null, which empties the
// slot instead of leaving an earlier kernel's resource there. The arrays of each group run in
// parallel and must hold as many entries as its count.
void D3D11Compute::UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,
                                          int samplerCount, const UInt32* samplers, int inBufferCount,
                                          const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                          int outCount, const ComputeBufferID* outBuffers,
                                          const TextureID* outTextures, const UInt32* outBindPoints)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    for (int i = 0; i < textureCount; ++i)
    {
        // 0x00020005 means texture slot 5 and sampler slot 2. Masking after the shift removes the
        // sign bits, so 0xFFFF0005 gives 0xFFFF, the mark for no sampler.
        const int textureSlot = textureBindPoints[i] & 0xFFFF;
        const int samplerSlot = (textureBindPoints[i] >> 16) & 0xFFFF;
        // Must come before the view is bound: Direct3D binds null in place of a view whose
        // resource is still a render target.
        m_Host.UnbindTargetsUsing(textures[i]);
        ID3D11ShaderResourceView* view = m_Host.GetTextureShaderResourceView(textures[i]);
        if (InRange(textureSlot, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT))
            context->CSSetShaderResources(UINT(textureSlot), 1, &view);
        if (samplerSlot != 0xFFFF && InRange(samplerSlot, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT))
        {
            ID3D11SamplerState* sampler = m_Host.GetTextureSampler(textures[i]);
            context->CSSetSamplers(UINT(samplerSlot), 1, &sampler);
        }
    }
    for (int i = 0; i < samplerCount; ++i)
    {
        // 0x00030001 is the built-in sampler of kind 3 at slot 1.
        const int slot = int(samplers[i] & 0xFFFF);
        ID3D11SamplerState* sampler = m_Host.GetBuiltinSampler(int(samplers[i] >> 16));
        if (InRange(slot, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT))
            context->CSSetSamplers(UINT(slot), 1, &sampler);
    }
    for (int i = 0; i < inBufferCount; ++i)
    {
        const D3D11ComputeBuffer* entry = FindComputeBuffer(inBuffers[i]);
        ID3D11ShaderResourceView* view = entry != nullptr ? entry->shaderResourceView : nullptr;
        if (InRange(inBufferBindPoints[i], D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT))
            context->CSSetShaderResources(UINT(inBufferBindPoints[i]), 1, &view);
    }
    for (int i = 0; i < outCount; ++i)
    {
        // Bit 31 decides which array is read at index i; the entry in the other one is ignored.
        ID3D11UnorderedAccessView* view = nullptr;
        if ((outBindPoints[i] & kOutputIsTexture) != 0)
            view = m_Host.GetTextureUnorderedAccessView(outTextures[i]);
        else if (const D3D11ComputeBuffer* entry = FindComputeBuffer(outBuffers[i]))
            view = entry->unorderedAccessView;
        const int slot = int(outBindPoints[i] & ~kOutputIsTexture);
        // -1 keeps the append or counter value the buffer has.
        const UINT keepCount = UINT(-1);
        if (InRange(slot, D3D11_PS_CS_UAV_REGISTER_COUNT))
            context->CSSetUnorderedAccessViews(UINT(slot), 1, &view, &keepCount);
    }
}

// Bind the kernel's resources first. The output slots are emptied afterwards, so the outputs must
// be bound again before the next dispatch, while constant buffers, textures and samplers stay
// bound.
void D3D11Compute::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    if (program == nullptr)
        return;
    ID3D11DeviceContext* context = GetD3D11Context();
    context->CSSetShader(static_cast<ID3D11ComputeShader*>(program), nullptr, 0);
    context->Dispatch(UINT(x), UINT(y), UINT(z));
    // Targets left bound would keep the buffers from being read by the next draw or kernel.
    ID3D11UnorderedAccessView* none[D3D11_PS_CS_UAV_REGISTER_COUNT] = {};
    context->CSSetUnorderedAccessViews(0, D3D11_PS_CS_UAV_REGISTER_COUNT, none, nullptr);
}

// The vertex program has to make its vertices from the vertex index, as no vertex data is fed in.
// The layout is cleared after BeforeDrawCall, so a layout set during that preparation does not
// remain. When the result is false the callers skip the draw.
bool D3D11Compute::PrepareNullGeometry(GfxPrimitiveType type)
{
    ID3D11Buffer* noBuffer = nullptr;
    const UINT zero = 0;
    // The call takes arrays of strides and offsets, so zeros are passed even for an empty slot.
    GetD3D11Context()->IASetVertexBuffers(0, 1, &noBuffer, &zero, &zero);
    m_Host.BeforeDrawCall();
    m_Host.SetNullInputLayout();
    return m_Host.SetTopology(type);
}

void D3D11Compute::DrawNullGeometry(GfxPrimitiveType type, int vertexCount, int instanceCount)
{
    if (!PrepareNullGeometry(type))
        return;
    // An instance count of 0 or 1, or a negative one, draws the vertices once.
    if (instanceCount >= 2)
        GetD3D11Context()->DrawInstanced(UINT(vertexCount), UINT(instanceCount), 0, 0);
    else
        GetD3D11Context()->Draw(UINT(vertexCount), 0);
}

void D3D11Compute::DrawNullGeometryIndirect(GfxPrimitiveType type, ComputeBufferID argumentBuffer,
                                            UInt32 argumentOffset)
{
    // The level is tested first, so below 11.0 the draw state is not touched. An unknown buffer is
    // noticed after the preparation has run.
    if (!IsComputeLevel(GetD3D11Device()) || !PrepareNullGeometry(type))
        return;
    const D3D11ComputeBuffer* entry = FindComputeBuffer(argumentBuffer);
    if (entry == nullptr || entry->buffer == nullptr)
        return;
    // Four 32-bit counts are read from the offset.
    D3D11_BUFFER_DESC desc;
    entry->buffer->GetDesc(&desc);
    // A 32-byte buffer accepts offsets 0 to 16 in steps of 4. Testing for 16 bytes first keeps the
    // subtraction from wrapping.
    if (argumentOffset % 4 == 0 && desc.ByteWidth >= 16 && argumentOffset <= desc.ByteWidth - 16)
        GetD3D11Context()->DrawInstancedIndirect(entry->buffer, argumentOffset);
}

// This binding bypasses the host's record of stage textures, so the host is told to forget the
// unit, but just when a view was really set. Otherwise a later request for the recorded texture
// could be skipped with the buffer still bound.
void D3D11Compute::SetStageComputeBuffer(ShaderType stage, int unit, ComputeBufferID buffer)
{
    if (!InRange(unit, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT))
        return;
    const D3D11ComputeBuffer* entry = FindComputeBuffer(buffer);
    if (SetStageShaderResourceD3D11(stage, unit, entry != nullptr ? entry->shaderResourceView : nullptr))
        m_Host.ForgetStageTexture(stage, unit);
}

// The unit is passed on unchecked, so callers must test its range first, as SetStageComputeBuffer
// does. A null view empties the unit.
bool SetStageShaderResourceD3D11(ShaderType stage, int unit, ID3D11ShaderResourceView* view)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return false;
    switch (stage)
    {
    case kShaderVertex: context->VSSetShaderResources(UINT(unit), 1, &view); return true;
    case kShaderFragment: context->PSSetShaderResources(UINT(unit), 1, &view); return true;
    case kShaderGeometry: context->GSSetShaderResources(UINT(unit), 1, &view); return true;
    case kShaderHull: context->HSSetShaderResources(UINT(unit), 1, &view); return true;
    case kShaderDomain: context->DSSetShaderResources(UINT(unit), 1, &view); return true;
    default: return false;
    }
}
