/*
 * Builds and caches Direct3D 11 input layouts, which bind vertex buffer channels to the inputs a
 * vertex program declares. A program's bytecode is first reduced to its input signature, interned
 * so that equal signatures share one address. That address is then passed back as the identifier
 * for both layout lookups, one keyed by channel description plus signature, the other by signature
 * alone for the fixed immediate vertex. Both create a layout on a miss and keep it until the cache
 * is cleared or destroyed.
 */
#include "Runtime/GfxDevice/d3d11/InputLayoutCacheD3D11.h"

#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"

#include <cstdio>
#include <cstring>

namespace
{
struct ChannelElement
{
    const char* semantic;
    UINT index;
    DXGI_FORMAT defaultFormat;
};

// Indexed by channel number, so the order must match the channels array passed to GetInputLayout:
// entry 4, for example, is the second texture coordinate set.
const ChannelElement kChannelElements[kInputLayoutChannelCount] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT}, {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT},
    {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM},     {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT},
    {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT},    {"TANGENT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT},
};

D3D11_INPUT_ELEMENT_DESC MakeElement(const char* semantic, UINT index, DXGI_FORMAT format, UINT slot, UINT offset)
{
    // Direct3D requires a step rate of 0 for per-vertex data.
    return D3D11_INPUT_ELEMENT_DESC{semantic, index, format, slot, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

// The signature container behind an identifier (the address of an array in the set).
const std::vector<UInt8>& SignatureBytes(const void* inputSignature)
{
    return *static_cast<const std::vector<UInt8>*>(inputSignature);
}

ID3D11InputLayout* CreateLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* inputSignature,
                                const char* name)
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr)
        return nullptr;
    const std::vector<UInt8>& signature = SignatureBytes(inputSignature);
    ID3D11InputLayout* layout = nullptr;
    // Direct3D checks the elements against the input signature only, so a container holding just
    // that chunk can stand in for the full program bytecode.
    if (FAILED(device->CreateInputLayout(elements, count, signature.data(), signature.size(), &layout)))
        return nullptr;
    SetDebugObjectName(layout, name);
    return layout;
}
} // namespace

bool operator<(const ChannelLayoutKey& a, const ChannelLayoutKey& b)
{
    // Comparing addresses is enough because equal signatures are interned to the same one. The
    // order has no meaning beyond being consistent for the map.
    if (a.inputSignature != b.inputSignature)
        return a.inputSignature < b.inputSignature;
    return std::memcmp(a.channels, b.channels, sizeof(a.channels)) < 0;
}

// Three floats give R32G32B32_FLOAT through index 2. Halves are accepted only in twos and fours,
// bytes map to four normalized components whatever the dimension, and the rest yields
// DXGI_FORMAT_UNKNOWN.
DXGI_FORMAT GetInputLayoutChannelFormat(int componentFormat, int dimension)
{
    static const DXGI_FORMAT kFloatFormats[4] = {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT,
                                                 DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT};
    if (componentFormat == kInputLayoutFloat && dimension >= 1 && dimension <= 4)
        return kFloatFormats[dimension - 1];
    if (componentFormat == kInputLayoutHalf && dimension == 2)
        return DXGI_FORMAT_R16G16_FLOAT;
    if (componentFormat == kInputLayoutHalf && dimension == 4)
        return DXGI_FORMAT_R16G16B16A16_FLOAT;
    if (componentFormat == kInputLayoutByte)
        return DXGI_FORMAT_R8G8B8A8_UNORM;
    return DXGI_FORMAT_UNKNOWN;
}

InputLayoutCacheD3D11::~InputLayoutCacheD3D11()
{
    ClearInputLayouts();
}

// Returns null when the bytecode is null or has no input signature chunk; both layout getters
// answer a null identifier with null.
const void* InputLayoutCacheD3D11::GetInputSignatureID(const UInt8* bytecode, size_t size)
{
    const UInt8* chunk = bytecode != nullptr ? FindDXBCChunk(bytecode, size, kDXBCInputSignature) : nullptr;
    if (chunk == nullptr)
        return nullptr;
    dynamic_array<UInt8> container(kMemGfxDevice);
    BuildDXBCContainer(&chunk, 1, container);
    // An equal signature already interned wins; the new copy is dropped.
    auto inserted = m_Signatures.insert(std::vector<UInt8>(container.begin(), container.end()));
    return &*inserted.first;
}

// The returned pointer is borrowed: no reference is added for the caller, and ClearInputLayouts
// releases the one the cache holds.
ID3D11InputLayout* InputLayoutCacheD3D11::GetInputLayout(
    const InputLayoutChannel (&channels)[kInputLayoutChannelCount], const void* inputSignature)
{
    if (inputSignature == nullptr)
        return nullptr;
    ChannelLayoutKey key;
    std::memcpy(key.channels, channels, sizeof(key.channels));
    key.inputSignature = inputSignature;
    // Testing for the entry rather than for a non-null value lets a stored failure count as a hit.
    auto found = m_Layouts.find(key);
    if (found != m_Layouts.end())
        return found->second;

    // An absent channel still gets its element, reading stream 0 from offset 0 in its default format, so
    // that every input the program reads finds one (a mesh without normals feeds NORMAL from position).
    D3D11_INPUT_ELEMENT_DESC elements[kInputLayoutChannelCount];
    for (int i = 0; i < kInputLayoutChannelCount; ++i)
    {
        const InputLayoutChannel& channel = channels[i];
        const ChannelElement& element = kChannelElements[i];
        // A dimension of 0 marks the channel as absent.
        if (channel.dimension != 0)
            elements[i] = MakeElement(element.semantic, element.index,
                                      GetInputLayoutChannelFormat(channel.format, channel.dimension), channel.stream,
                                      channel.offset);
        else
            elements[i] = MakeElement(element.semantic, element.index, element.defaultFormat, 0, 0);
    }
    char name[32];
    std::snprintf(name, sizeof(name), "InputLayout-%d", kInputLayoutChannelCount);
    // A failed creation is kept as null and not retried.
    ID3D11InputLayout* layout = CreateLayout(elements, kInputLayoutChannelCount, inputSignature, name);
    m_Layouts[key] = layout;
    return layout;
}

ID3D11InputLayout* InputLayoutCacheD3D11::GetImmediateInputLayout(const void* inputSignature)
{
    if (inputSignature == nullptr)
        return nullptr;
    auto found = m_ImmediateLayouts.find(inputSignature);
    if (found != m_ImmediateLayouts.end())
        return found->second;
    // The immediate vertex: position, normal, colour, eight coordinate sets of three floats; the tangent
    // reads the position.
    D3D11_INPUT_ELEMENT_DESC elements[12];
    elements[0] = MakeElement("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0);
    elements[1] = MakeElement("NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12);
    elements[2] = MakeElement("COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 24);
    // The first 28 bytes hold position (12), normal (12) and colour (4). Set 0 thus starts at 28
    // and set 7 at 28 + 84 = 112, ending the vertex at 124 bytes.
    for (UINT i = 0; i < 8; ++i)
        elements[3 + i] = MakeElement("TEXCOORD", i, DXGI_FORMAT_R32G32B32_FLOAT, 0, 28 + 12 * i);
    elements[11] = MakeElement("TANGENT", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0);
    ID3D11InputLayout* layout = CreateLayout(elements, 12, inputSignature, "InputLayoutImmediate");
    // Null is stored here too, so a failed signature stays null until the cache is cleared.
    m_ImmediateLayouts[inputSignature] = layout;
    return layout;
}

// Interned signatures are left alone, so identifiers already handed out can still be used to build
// layouts again. Layout pointers obtained earlier must not be used afterwards unless the holder
// took its own reference.
void InputLayoutCacheD3D11::ClearInputLayouts()
{
    for (auto& entry : m_Layouts)
        if (entry.second != nullptr)
            entry.second->Release();
    for (auto& entry : m_ImmediateLayouts)
        if (entry.second != nullptr)
            entry.second->Release();
    // Emptying the maps drops the released pointers, so a second call, such as the destructor's,
    // does not release them twice.
    m_Layouts.clear();
    m_ImmediateLayouts.clear();
}
