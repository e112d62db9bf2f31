/*
 * Turns loaded compute kernels into device programs and fixed-size binding tables, then dispatches
 * them. AwakeFromLoad releases the old device resources, checks the loaded lists against the table
 * sizes and builds one KernelState per kernel, at the same index. The setters only change CPU-side
 * state: values go into one shared byte array with a dirty bit per constant buffer, textures and
 * buffers into the kernel's own tables. DispatchComputeShader hands that state to the device just
 * before running the kernel.
 */
#include "Runtime/Shaders/Asset/ComputeShader.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS(ComputeShader)

namespace
{
// The largest constant buffer a device binds (4,096 vectors of 16 bytes); a larger one can only come
// from damaged data and would otherwise be allocated as it stands.
const int kMaxConstantBufferBytes = 4096 * 16;
// The most thread groups a dispatch may ask for in each dimension on every compute device.
const int kMaxComputeThreadGroups = 65535;

// Direct3D 11 hands a kernel's code to the system as it stands, and only that device runs kernels: there a
// blob that is no sound container is refused here, where the shader and kernel can be named.
bool IsKernelCodeSound(const GfxDevice& device, const ComputeShaderKernel& kernel)
{
    if (device.GetRenderer() != kGfxRendererD3D11)
        return true;
    // The chunk list serves only as a yes or no here and is freed before returning.
    DXBCChunkList* parsed = ParseDXBCContainer(kernel.code.data(), kernel.code.size());
    const bool sound = parsed != nullptr;
    FreeDXBCChunkList(parsed);
    return sound;
}

// A linear search in which the first of several equal names wins; -1 when there is none.
template <class List> int FindByName(const List& list, const FastPropertyName& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}
} // namespace

// The zero count and null handles let ReleaseDeviceResources run on an object that was never
// loaded.
ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_CBCount(0), m_CBOffsets(), m_CBSizes(), m_CBHandles(), m_CBDirtyMask(0)
{
}

ComputeShader::~ComputeShader()
{
    ReleaseDeviceResources();
}

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    // Only the loaded lists are stored; kernel states, offsets and buffer bytes are derived again
    // by AwakeFromLoad.
    Super::Transfer(transfer);
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ComputeShader)

void ComputeShader::ReleaseDeviceResources()
{
    // Without a device nothing can be destroyed, so the handles are merely dropped.
    const bool haveDevice = IsGfxDevice();
    for (KernelState& state : m_KernelStates)
        if (haveDevice && state.program != nullptr)
            GetGfxDevice().DestroyComputeProgram(state.program);
    m_KernelStates.clear();
    // Uses the count the handles were created with, not the size of m_ConstantBuffers, which a
    // reload may already have replaced. The count must therefore be reset only after this call.
    if (haveDevice && m_CBCount > 0)
        GetGfxDevice().DestroyComputeConstantBuffers(m_CBCount, m_CBHandles);
    std::fill(std::begin(m_CBHandles), std::end(m_CBHandles), nullptr);
    m_CBCount = 0;
    m_CBData.clear();
    m_CBDirtyMask = 0;
}

bool ComputeShader::CheckLimits() const
{
    const char* name = GetName();
    // The offset, size and handle arrays have kMaxSlots elements and are indexed by constant
    // buffer, so a longer list would write past them.
    if (m_ConstantBuffers.size() > size_t(kMaxSlots))
    {
        ErrorStringObject(Format("Compute shader '%s' declares %d constant buffers; at most %d are supported",
                                 name, int(m_ConstantBuffers.size()), kMaxSlots),
                          GetInstanceID());
        return false;
    }
    // With at most 16 buffers of at most 65,536 bytes, all of them together need no more than
    // 1,048,576 bytes.
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
        if (cb.byteSize < 0 || cb.byteSize > kMaxConstantBufferBytes)
        {
            ErrorStringObject(Format("Compute shader '%s': constant buffer '%s' has a size of %d bytes (0 to "
                                     "%d are supported)",
                                     name, cb.name.GetName(), cb.byteSize, kMaxConstantBufferBytes),
                              GetInstanceID());
            return false;
        }
    for (const ComputeShaderKernel& kernel : m_Kernels)
    {
        // These five lists are copied or mapped into arrays of kMaxSlots in KernelState. Gathering
        // their sizes with their names lets one loop check them and name the list that is too
        // long.
        const struct
        {
            const char* list;
            size_t size;
        } lists[] = {{"cbs", kernel.cbs.size()},
                     {"textures", kernel.textures.size()},
                     {"builtinSamplers", kernel.builtinSamplers.size()},
                     {"inBuffers", kernel.inBuffers.size()},
                     {"outBuffers", kernel.outBuffers.size()}};
        for (const auto& entry : lists)
            if (entry.size > size_t(kMaxSlots))
            {
                ErrorStringObject(Format("Compute shader '%s': kernel '%s' has %d entries in %s; at most %d "
                                         "are supported",
                                         name, kernel.name.GetName(), int(entry.size), entry.list, kMaxSlots),
                                  GetInstanceID());
                return false;
            }
    }
    return true;
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Runs before the limits check, so that a refused reload leaves no kernels or buffers from the
    // earlier data.
    ReleaseDeviceResources();
    if (!CheckLimits())
        return;

    // Without a device the tables and the value bytes are still built, so kernels can be found and
    // parameters set; only the programs and device buffers are left out.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    m_KernelStates.resize(m_Kernels.size());
    for (size_t k = 0; k < m_Kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = m_Kernels[k];
        KernelState& state = m_KernelStates[k];
        // A refused kernel keeps its KernelState with a null program, so the later kernels keep
        // their indices.
        if (device != nullptr && !IsKernelCodeSound(*device, kernel))
            ErrorStringObject(
                Format("Compute shader '%s': kernel '%s' is no valid compiled kernel; it is not created",
                       GetName(), kernel.name.GetName()),
                GetInstanceID());
        else if (device != nullptr)
            state.program = device->CreateComputeProgram(kernel.code.data(), int(kernel.code.size()));

        // This table is indexed by the shader's constant buffer, not by the position in the
        // kernel's own list, and -1 marks a buffer the kernel does not use. A kernel using only
        // buffer 2 at bind point 0 gets -1, -1, 0, then -1 to the end.
        std::fill(std::begin(state.cbBindPoints), std::end(state.cbBindPoints), -1);
        for (const ComputeShaderResource& cb : kernel.cbs)
        {
            const int index = FindByName(m_ConstantBuffers, cb.name);
            if (index >= 0)
                state.cbBindPoints[index] = cb.bindPoint;
        }
        for (size_t i = 0; i < kernel.textures.size(); ++i)
        {
            state.textureBindPoints[i] = kernel.textures[i].bindPoint;
            state.textureIds[i] = 0;
        }
        // Sampler 3 at bind point 2 is packed as 0x00030002. The mask keeps a bind point outside
        // 16 bits from spilling into the sampler's half.
        for (size_t i = 0; i < kernel.builtinSamplers.size(); ++i)
            state.samplers[i] = (UInt32(kernel.builtinSamplers[i].sampler) << 16) |
                                (UInt32(kernel.builtinSamplers[i].bindPoint) & 0xFFFFu);
        for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
        {
            state.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
            state.inBuffers[i] = 0;
        }
        // An output may be given a buffer or a texture, so both ids start at 0, and the setters
        // switch the bind point's top bit to tell which one counts.
        for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
        {
            state.outBufferBindPoints[i] = UInt32(kernel.outBuffers[i].bindPoint);
            state.outBuffers[i] = 0;
            state.outTextures[i] = 0;
        }
    }

    // Sizes were checked above: the total stays far below int's range.
    UInt32 total = 0;
    m_CBCount = int(m_ConstantBuffers.size());
    // Buffers are laid end to end without padding: sizes 64, 16 and 256 get offsets 0, 64 and 80,
    // and a total of 336.
    for (int i = 0; i < m_CBCount; ++i)
    {
        m_CBOffsets[i] = total;
        m_CBSizes[i] = UInt32(m_ConstantBuffers[i].byteSize);
        total += m_CBSizes[i];
    }
    // Starts every value at zero, so anything set before a reload is lost and has to be set again.
    m_CBData.assign(total, 0);
    m_CBDirtyMask = 0;
    if (device != nullptr && m_CBCount > 0)
        device->CreateComputeConstantBuffers(m_CBCount, m_CBSizes, m_CBHandles);
}

int ComputeShader::FindKernel(const FastPropertyName& name) const
{
    // The counts differ when AwakeFromLoad refused the shader, because the states are then empty
    // while the kernels stay loaded.
    if (m_KernelStates.size() != m_Kernels.size())
        return -1;
    return FindByName(m_Kernels, name);
}

void ComputeShader::SetValueParam(const FastPropertyName& name, int byteCount, const void* data)
{
    if (byteCount < 0 || data == nullptr)
        return;
    // Bounded by m_CBCount, which is 0 for a refused shader, so nothing is written where no bytes
    // were allocated.
    for (int i = 0; i < m_CBCount; ++i)
    {
        const ComputeShaderCB& cb = m_ConstantBuffers[i];
        for (const ComputeShaderParam& param : cb.params)
        {
            if (param.name != name)
                continue;
            // In 64 bits: an offset near int's limit must not wrap round into the buffer.
            if (param.offset < 0 || param.offset >= cb.byteSize ||
                (long long)param.offset + byteCount > (long long)cb.byteSize)
                return;
            // A value at offset 16 of a buffer that starts at 64 lands at byte 80. If that buffer
            // has 32 bytes, 16 bytes of data just fit, while 20 would end at 36 and are turned
            // away above.
            std::memcpy(m_CBData.data() + m_CBOffsets[i] + param.offset, data, size_t(byteCount));
            m_CBDirtyMask |= 1u << i;
        }
    }
}

void ComputeShader::SetTextureParam(int kernel, const FastPropertyName& name, TextureID texture)
{
    // Checked against the states rather than the kernels, so every index is turned away for a
    // refused shader.
    if (kernel < 0 || size_t(kernel) >= m_KernelStates.size())
        return;
    const ComputeShaderKernel& source = m_Kernels[size_t(kernel)];
    KernelState& state = m_KernelStates[size_t(kernel)];
    // Inputs and outputs are searched separately: a name in both lists is set in both, and a name
    // in neither is ignored.
    const int input = FindByName(source.textures, name);
    if (input >= 0)
        state.textureIds[input] = texture;
    const int output = FindByName(source.outBuffers, name);
    if (output >= 0)
    {
        state.outTextures[output] = texture;
        // Marks the output as a texture while leaving the bind point in the lower bits intact; the
        // mark stays until SetBufferParam clears it.
        state.outBufferBindPoints[output] |= kOutputIsTexture;
    }
}

void ComputeShader::SetBufferParam(int kernel, const FastPropertyName& name, ComputeBufferID buffer)
{
    if (kernel < 0 || size_t(kernel) >= m_KernelStates.size())
        return;
    const ComputeShaderKernel& source = m_Kernels[size_t(kernel)];
    KernelState& state = m_KernelStates[size_t(kernel)];
    const int input = FindByName(source.inBuffers, name);
    if (input >= 0)
        state.inBuffers[input] = buffer;
    const int output = FindByName(source.outBuffers, name);
    if (output >= 0)
    {
        state.outBuffers[output] = buffer;
        // Undoes the mark of an earlier SetTextureParam, so the last setter called decides what is
        // bound. The old texture id stays in its table, but the bind point no longer refers to it.
        state.outBufferBindPoints[output] &= ~kOutputIsTexture;
    }
}

void ComputeShader::DispatchComputeShader(int kernel, int threadsX, int threadsY, int threadsZ)
{
    if (!GetGraphicsCaps().hasComputeShaders)
    {
        ErrorString("Platform does not support compute shaders");
        return;
    }
    // Covers a refused shader too, whose state list is empty, as well as the -1 FindKernel returns
    // for an unknown name.
    if (kernel < 0 || size_t(kernel) >= m_KernelStates.size() || !IsGfxDevice())
        return;
    const ComputeShaderKernel& source = m_Kernels[size_t(kernel)];
    // A count of none or below would reach the device as billions of groups (it takes them unsigned).
    const int counts[3] = {threadsX, threadsY, threadsZ};
    // All three counts are checked before anything is sent, so a refused dispatch leaves the dirty
    // bits as they were.
    for (const int count : counts)
        if (count <= 0 || count > kMaxComputeThreadGroups)
        {
            ErrorString(Format("Compute shader '%s': kernel '%s' dispatched with %d x %d x %d thread groups; each "
                               "count must be 1 to %d",
                               GetName(), source.name.GetName(), threadsX, threadsY, threadsZ,
                               kMaxComputeThreadGroups));
            return;
        }
    const KernelState& state = m_KernelStates[size_t(kernel)];
    GfxDevice& device = GetGfxDevice();
    // Constants and resources go to the device before the dispatch that reads them. All the
    // constant buffers are passed, with the dirty mask and the kernel's bind points. If buffers 0
    // and 2 are dirty (mask 5) and the kernel uses only buffer 0, the loop at the end leaves mask
    // 4, so buffer 2 is still marked as changed.
    device.UpdateComputeConstantBuffers(m_CBCount, m_CBHandles, m_CBDirtyMask, int(m_CBData.size()),
                                        m_CBData.data(), m_CBSizes, m_CBOffsets, state.cbBindPoints);
    device.UpdateComputeResources(int(source.textures.size()), state.textureIds, state.textureBindPoints,
                                  int(source.builtinSamplers.size()), state.samplers, int(source.inBuffers.size()),
                                  state.inBuffers, state.inBufferBindPoints, int(source.outBuffers.size()),
                                  state.outBuffers, state.outTextures, state.outBufferBindPoints);
    device.DispatchComputeProgram(state.program, threadsX, threadsY, threadsZ);

    // Buffers this kernel does not use stay dirty for the next kernel that does.
    for (int i = 0; i < m_CBCount; ++i)
        if (state.cbBindPoints[i] >= 0)
            m_CBDirtyMask &= ~(1u << i);
}
