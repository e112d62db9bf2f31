#pragma once
// ComputeShader: an asset of compiled compute kernels with the layout of their constant buffers and the
// names and bind points of the textures, samplers and buffers each kernel reads and writes. Loading makes
// one device program per kernel and one device constant buffer per declared constant buffer; values,
// textures and buffers are then set by name and a kernel is dispatched by its index. Only a device whose
// caps report compute shaders runs them.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <vector>

// A named resource of a kernel and the slot it is bound to.
struct ComputeShaderResource
{
    FastPropertyName name;
    int bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

// A sampler the kernel takes from the device's built-in set (its kind belongs to the compiler).
struct ComputeShaderBuiltinSampler
{
    int sampler = 0;
    int bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sampler, "sampler");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

// One value of a constant buffer. Only the name and the byte offset are used here; the type and the
// array and matrix sizes are the compiler's and are carried as loaded.
struct ComputeShaderParam
{
    FastPropertyName name;
    int type = 0;
    int offset = 0;
    int arraySize = 0;
    int rowCount = 0;
    int colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(type, "type");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(arraySize, "arraySize");
        transfer.Transfer(rowCount, "rowCount");
        transfer.Transfer(colCount, "colCount");
    }
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(byteSize, "byteSize");
        transfer.Transfer(params, "params");
    }
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs; // the constant buffers it uses, by name
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;  // read-only buffers
    std::vector<ComputeShaderResource> outBuffers; // writable buffers or textures
    std::vector<UInt8> code;                       // the compiled kernel

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(cbs, "cbs");
        transfer.Transfer(textures, "textures");
        transfer.Transfer(builtinSamplers, "builtinSamplers");
        transfer.Transfer(inBuffers, "inBuffers");
        transfer.Transfer(outBuffers, "outBuffers");
        transfer.Transfer(code, "code");
        transfer.Align();
    }
};

class ComputeShader : public NamedObject
{
    REGISTER_DERIVED_CLASS(ComputeShader, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The device tables hold this many constant buffers a shader and entries a resource list.
    static const int kMaxSlots = 16;
    // An output bind point with this bit names a texture rather than a buffer.
    static const UInt32 kOutputIsTexture = 0x80000000u;

    ComputeShader(MemLabelId label, ObjectCreationMode mode);

    // Releases and makes again the device programs and constant buffers. A shader beyond the tables'
    // limits, or with a constant buffer of a negative size, is refused with an error: it gets no device
    // resources and no kernel is found in it.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The kernel's index; -1 for no such kernel.
    int FindKernel(const FastPropertyName& name) const;
    // Writes byteCount bytes into every constant buffer value of that name, up to the first value the
    // bytes do not fit (which ends the call).
    void SetValueParam(const FastPropertyName& name, int byteCount, const void* data);
    void SetTextureParam(int kernel, const FastPropertyName& name, TextureID texture);
    void SetBufferParam(int kernel, const FastPropertyName& name, ComputeBufferID buffer);
    void DispatchComputeShader(int kernel, int threadsX, int threadsY, int threadsZ);

    std::vector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    std::vector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    // Bit i: constant buffer i changed since it was last sent.
    UInt32 GetDirtyMask() const { return m_CBDirtyMask; }
    // The bytes of all constant buffers, one after another.
    const UInt8* GetConstantBufferData() const { return m_CBData.data(); }

protected:
    ~ComputeShader() override;

private:
    struct KernelState
    {
        ComputeProgramHandle program = nullptr;
        int cbBindPoints[kMaxSlots];
        int textureBindPoints[kMaxSlots];
        TextureID textureIds[kMaxSlots];
        UInt32 samplers[kMaxSlots]; // kind in the upper 16 bits, bind point in the lower
        int inBufferBindPoints[kMaxSlots];
        ComputeBufferID inBuffers[kMaxSlots];
        UInt32 outBufferBindPoints[kMaxSlots];
        ComputeBufferID outBuffers[kMaxSlots];
        TextureID outTextures[kMaxSlots];
    };

    void ReleaseDeviceResources();
    // False, with the error naming the shader, when the loaded lists do not fit the tables.
    bool CheckLimits() const;

    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;

    // Run-time state, made by AwakeFromLoad.
    std::vector<KernelState> m_KernelStates; // empty when refused
    int m_CBCount;                           // constant buffers with device buffers and data
    std::vector<UInt8> m_CBData;
    UInt32 m_CBOffsets[kMaxSlots];
    UInt32 m_CBSizes[kMaxSlots];
    ConstantBufferHandle m_CBHandles[kMaxSlots];
    UInt32 m_CBDirtyMask;
};
