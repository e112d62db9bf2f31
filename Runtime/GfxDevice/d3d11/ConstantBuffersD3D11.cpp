/*
 * Keeps a memory copy of each shader constant buffer and sends it to Direct3D 11 only when its
 * bytes changed. Create adds a buffer under a key made from identifier and size, FindAndBind
 * records which slot of which shader stage uses it, and the SetBytes calls write the memory copy.
 * UpdateAndBind then uploads the changed buffers that a stage uses and binds them where the
 * context does not already hold them. Keys and buffers are parallel arrays that share one index.
 */
#include "Runtime/GfxDevice/d3d11/ConstantBuffersD3D11.h"

#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
// Whether size bytes at destination already equal source: a single float or word is compared as one
// 32-bit value, longer runs word by word and then their remaining bytes.
bool SameBytes(const UInt8* destination, const UInt8* source, int size)
{
    if (size == 4)
    {
        UInt32 a, b;
        std::memcpy(&a, destination, 4);
        std::memcpy(&b, source, 4);
        return a == b;
    }
    return std::memcmp(destination, source, size_t(size)) == 0;
}
} // namespace

ConstantBuffersD3D11::ConstantBuffersD3D11()
{
    ForgetContextBindings();
}

ConstantBuffersD3D11::~ConstantBuffersD3D11()
{
    Clear();
}

void ConstantBuffersD3D11::Create(int identifier, int size)
{
    const UInt32 key = MakeKey(identifier, size);
    for (UInt32 existing : m_Keys)
    {
        if (existing == key)
            return;
    }

    // The key holds 16 bits of size; a size outside them cannot be told apart from another buffer's.
    if (size <= 0 || size > 0xFFFF)
    {
        ConsolePrintf("d3d11: failed to create constant buffer %d of %d bytes\n", identifier, size);
        return;
    }

    ConstantBufferD3D11 buffer;
    buffer.data.assign(size_t(size), 0);

    D3D11_BUFFER_DESC description = {};
    // Direct3D 11 wants a constant buffer's width in multiples of 16, and size is passed on
    // unrounded, so callers must supply such a size.
    description.ByteWidth = UINT(size);
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || FAILED(device->CreateBuffer(&description, nullptr, &buffer.buffer)))
    {
        // The entry is still added below with a null buffer: lookups and writes keep working on
        // the memory copy, and the upload is skipped.
        buffer.buffer = nullptr;
        ConsolePrintf("d3d11: failed to create constant buffer %d of %d bytes\n", identifier, size);
    }
    else
    {
        char name[64];
        std::snprintf(name, sizeof(name), "ConstantBuffer-%d-%d", identifier, size);
        SetDebugObjectName(buffer.buffer, name);
    }

    m_Keys.push_back(key);
    m_Buffers.push_back(std::move(buffer));
}

int ConstantBuffersD3D11::FindAndBind(int identifier, ShaderType type, int slot, int size)
{
    const UInt32 key = MakeKey(identifier, size);
    for (size_t index = 0; index < m_Keys.size(); ++index)
    {
        if (m_Keys[index] != key)
            continue;
        // The stage tables have 16 slots of shader types 1 to 5; other bindings are not recorded.
        if (slot >= 0 && slot < kConstantBufferSlotsD3D11 && type > kShaderNone && type < kShaderTypeCount)
        {
            m_Buffers[index].slots[type] = slot;
            m_Buffers[index].stageMask |= 1u << type;
        }
        // The index is returned even when the slot was not recorded; it holds until Clear, as
        // entries are only appended.
        return int(index);
    }
    return -1;
}

void ConstantBuffersD3D11::UnbindAll(ShaderType type)
{
    if (type <= kShaderNone || type >= kShaderTypeCount)
        return;
    for (ConstantBufferD3D11& buffer : m_Buffers)
    {
        // Only the records change; the context keeps its bindings and m_BoundBuffers still
        // describes them, so recording the same slot again costs no bind call.
        buffer.slots[type] = -1;
        buffer.stageMask &= ~(1u << type);
    }
}

void ConstantBuffersD3D11::SetBytes(int index, int offset, const void* source, int size)
{
    if (index < 0 || index >= int(m_Buffers.size()))
        return;
    // Testing the offset against the room left avoids overflow in offset + size: with 64 bytes and
    // a size of 16, offset 48 passes and 49 does not.
    ConstantBufferD3D11& buffer = m_Buffers[index];
    // Offsets come from shader data: a range outside the buffer would write past its shadow copy.
    if (offset < 0 || size <= 0 || size > int(buffer.data.size()) || offset > int(buffer.data.size()) - size)
        return;
    UInt8* destination = buffer.data.data() + offset;
    if (SameBytes(destination, static_cast<const UInt8*>(source), size))
        return;
    std::memcpy(destination, source, size_t(size));
    buffer.dirty = true;
}

void ConstantBuffersD3D11::SetBytesById(int identifier, int offset, const void* source, int size)
{
    for (size_t index = 0; index < m_Keys.size(); ++index)
    {
        // Only the low 16 bits of the key are compared, so among buffers with one identifier and
        // different sizes the first created gets the bytes.
        if ((m_Keys[index] & 0xFFFF) == UInt32(identifier & 0xFFFF))
        {
            SetBytes(int(index), offset, source, size);
            return;
        }
    }
}

void ConstantBuffersD3D11::BindToStage(int type, int slot, ID3D11Buffer* buffer)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    switch (type)
    {
    case kShaderVertex:
        context->VSSetConstantBuffers(UINT(slot), 1, &buffer);
        break;
    case kShaderFragment:
        context->PSSetConstantBuffers(UINT(slot), 1, &buffer);
        break;
    case kShaderGeometry:
        context->GSSetConstantBuffers(UINT(slot), 1, &buffer);
        break;
    case kShaderHull:
        context->HSSetConstantBuffers(UINT(slot), 1, &buffer);
        break;
    case kShaderDomain:
        context->DSSetConstantBuffers(UINT(slot), 1, &buffer);
        break;
    default:
        break;
    }
}

void ConstantBuffersD3D11::UpdateAndBind()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    for (ConstantBufferD3D11& buffer : m_Buffers)
    {
        if (buffer.stageMask == 0)
            continue; // stays dirty until a stage uses it
        if (buffer.dirty && buffer.buffer != nullptr)
            context->UpdateSubresource(buffer.buffer, 0, nullptr, buffer.data.data(),
                                       UINT(buffer.data.size()), 1);
        for (int type = kShaderVertex; type <= kShaderDomain; ++type)
        {
            // When two buffers claim one slot of a stage, the later one in creation order ends up
            // bound, and both are bound again on each call.
            const int slot = buffer.slots[type];
            if (slot < 0 || m_BoundBuffers[type][slot] == buffer.buffer)
                continue;
            BindToStage(type, slot, buffer.buffer);
            m_BoundBuffers[type][slot] = buffer.buffer;
        }
        buffer.dirty = false;
    }
}

// Needed whenever the context's bindings no longer match the table; recorded slots stay, so the
// next UpdateAndBind binds them anew.
void ConstantBuffersD3D11::ForgetContextBindings()
{
    std::memset(m_BoundBuffers, 0, sizeof(m_BoundBuffers));
}

void ConstantBuffersD3D11::Clear()
{
    // The table goes with the buffers because a new buffer could get a released one's address and
    // be taken for already bound.
    ForgetContextBindings();
    for (ConstantBufferD3D11& buffer : m_Buffers)
    {
        if (buffer.buffer != nullptr)
            buffer.buffer->Release();
    }
    m_Buffers.clear();
    m_Keys.clear();
}
