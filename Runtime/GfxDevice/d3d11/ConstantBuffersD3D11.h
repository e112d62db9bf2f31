#pragma once
// The Direct3D 11 device's constant buffers: every shader constant, built-in or material, travels in one
// of them. A buffer is known by its name's property identifier and its size together (the same name at
// another size is another buffer); parameter setters write into its CPU shadow copy, and right before a
// draw UpdateAndBind uploads the dirty buffers that a stage uses and binds them, skipping the bindings
// that are already in place. The device object owns one set and clears it on reset and destruction.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d11/D3D11Includes.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

// Slots of one stage that the buffers may be bound at.
const int kConstantBufferSlotsD3D11 = 16;

struct ConstantBufferD3D11
{
    // Slot per shader type, -1 when not bound there (index 0 unused).
    int slots[kShaderTypeCount] = {-1, -1, -1, -1, -1, -1};
    UInt32 stageMask = 0;           // bit t: bound for shader type t
    bool dirty = true;              // the shadow copy differs from what the GPU buffer holds
    std::vector<UInt8> data;        // the shadow copy, as many bytes as the buffer
    ID3D11Buffer* buffer = nullptr; // null when its creation failed
};

class ConstantBuffersD3D11
{
public:
    ConstantBuffersD3D11();
    ~ConstantBuffersD3D11();
    ConstantBuffersD3D11(const ConstantBuffersD3D11&) = delete;
    ConstantBuffersD3D11& operator=(const ConstantBuffersD3D11&) = delete;

    // The key of a buffer: identifier | size << 16.
    static UInt32 MakeKey(int identifier, int size)
    {
        return UInt32(identifier & 0xFFFF) | UInt32(size) << 16;
    }

    // Makes the buffer of (identifier, size) unless it exists: zeroed, dirty, bound nowhere.
    void Create(int identifier, int size);
    // The buffer's index, -1 when no buffer has exactly that identifier and size. With slot >= 0 the
    // buffer is also recorded as bound at that slot of the shader type.
    int FindAndBind(int identifier, ShaderType type, int slot, int size);
    // No buffer is bound for the shader type any more (the context's bindings are left as they are).
    void UnbindAll(ShaderType type);

    // Writes size bytes at offset into the buffer's shadow copy and marks it dirty, only when they differ
    // from what is there. An index that names no buffer or a range outside it writes nothing.
    void SetBytes(int index, int offset, const void* source, int size);
    // The same for the first buffer of that identifier; an identifier never created is ignored.
    void SetBytesById(int identifier, int offset, const void* source, int size);

    // Uploads each dirty buffer that some stage uses and binds it to the stages' slots where the
    // context does not hold it yet. Called last before each draw.
    void UpdateAndBind();

    // Forgets which buffer the context holds at each slot (the device's InvalidateState: something else
    // may have bound other buffers since), so that the next UpdateAndBind binds every used buffer again.
    void ForgetContextBindings();
    // Forgets every binding and releases every buffer.
    void Clear();

    int GetBufferCount() const { return int(m_Buffers.size()); }
    const ConstantBufferD3D11& GetBuffer(int index) const { return m_Buffers[index]; }

private:
    void BindToStage(int type, int slot, ID3D11Buffer* buffer);

    std::vector<UInt32> m_Keys;                 // in creation order
    std::vector<ConstantBufferD3D11> m_Buffers; // parallel to m_Keys
    // The buffer last bound to each slot of each shader type by UpdateAndBind.
    ID3D11Buffer* m_BoundBuffers[kShaderTypeCount][kConstantBufferSlotsD3D11];
};
