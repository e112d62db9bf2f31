#pragma once
// Input layouts of the Direct3D 11 device: the input signatures of vertex programs interned (two
// programs with byte-identical inputs share one identifier), and the layout objects made on first use
// per (vertex channel layout, input signature) and, for immediate-mode vertices, per input signature.

#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <map>
#include <set>
#include <vector>

// The six vertex channels a layout is made of: position, normal, colour, two texture coordinate sets,
// tangent.
const int kInputLayoutChannelCount = 6;

// Component formats of a channel descriptor.
enum InputLayoutComponentFormat
{
    kInputLayoutFloat = 0,
    kInputLayoutHalf = 1,
    kInputLayoutByte = 2 // 8-bit normalised
};

// Where one channel's data is: its stream, byte offset, component format and component count (0 when the
// channel is absent).
struct InputLayoutChannel
{
    UInt8 stream;
    UInt8 offset;
    UInt8 format;
    UInt8 dimension;
};

struct ChannelLayoutKey
{
    InputLayoutChannel channels[kInputLayoutChannelCount];
    const void* inputSignature;
};
// By identifier first, then by the 24 descriptor bytes.
bool operator<(const ChannelLayoutKey& a, const ChannelLayoutKey& b);

// The DXGI format of a channel: 32-bit floats of 1-4 components (41, 16, 6, 2), 16-bit floats of 2 or 4
// (34, 10), bytes (28); any other combination 0, the unknown format.
DXGI_FORMAT GetInputLayoutChannelFormat(int componentFormat, int dimension);

class InputLayoutCacheD3D11
{
public:
    InputLayoutCacheD3D11() = default;
    ~InputLayoutCacheD3D11();
    InputLayoutCacheD3D11(const InputLayoutCacheD3D11&) = delete;
    InputLayoutCacheD3D11& operator=(const InputLayoutCacheD3D11&) = delete;

    // The identifier of the bytecode's input signature (stays valid for the cache's lifetime); null when
    // the container has no "ISGN" chunk.
    const void* GetInputSignatureID(const UInt8* bytecode, size_t size);
    // The layout of the channels against the signature, made on first use; null without a signature or
    // when it could not be made (then never tried again).
    ID3D11InputLayout* GetInputLayout(const InputLayoutChannel (&channels)[kInputLayoutChannelCount],
                                      const void* inputSignature);
    // The layout of the 124-byte immediate-mode vertex against the signature.
    ID3D11InputLayout* GetImmediateInputLayout(const void* inputSignature);
    // Releases every layout.
    void ClearInputLayouts();

    // The input signature of the program applied last (vertex program or fixed-function pair).
    void SetCurrentInputSignature(const void* signature) { m_CurrentInputSignature = signature; }
    const void* GetCurrentInputSignature() const { return m_CurrentInputSignature; }
    // The layout set on the context last is cached beside the topology by SetInputLayoutD3D11
    // (D3D11VBO.h), which every draw goes through.

private:
    struct SignatureLess
    {
        bool operator()(const std::vector<UInt8>& a, const std::vector<UInt8>& b) const
        {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };
    // A DXBC container holding only a vertex program's "ISGN" chunk; the identifier is its address.
    std::set<std::vector<UInt8>, SignatureLess> m_Signatures;
    std::map<ChannelLayoutKey, ID3D11InputLayout*> m_Layouts;
    std::map<const void*, ID3D11InputLayout*> m_ImmediateLayouts;
    const void* m_CurrentInputSignature = nullptr;
};
