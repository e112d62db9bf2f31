// The compute binding table: the kernels of compute shaders with their parameters and dispatch, and
// buffers of elements that scripts make, fill and read back, and that kernels and indirect draws use.
// The managed ComputeBuffer owns its native buffer through its native-pointer field.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <iterator>

ComputeBuffer* GetScriptingComputeBuffer(MonoObject* buffer)
{
    return buffer != nullptr ? static_cast<ComputeBuffer*>(GetNativePointerFromScriptingObject(buffer)) : nullptr;
}

ComputeBufferID GetScriptingComputeBufferHandle(MonoObject* buffer)
{
    const ComputeBuffer* native = GetScriptingComputeBuffer(buffer);
    return native != nullptr ? native->GetHandle() : 0;
}

namespace
{
// The buffer behind the managed object; the empty null-reference exception when either is missing.
ComputeBuffer& ResolveComputeBuffer(MonoObject* self)
{
    ComputeBuffer* buffer = GetScriptingComputeBuffer(self);
    if (buffer == nullptr)
        RaiseNullException("%s", "");
    return *buffer;
}

// Each converts the parameter name before it resolves the shader.
int ComputeShader_CUSTOM_FindKernel(MonoObject* self, MonoString* name)
{
    const FastPropertyName kernel = ScriptingStringToFastPropertyName(name);
    return ResolveSelf<ComputeShader>(self).FindKernel(kernel);
}

// SetFloat and SetInt: four bytes of the value as they are.
template <class Value> void ComputeShader_CUSTOM_SetScalar(MonoObject* self, MonoString* name, Value value)
{
    const FastPropertyName parameter = ScriptingStringToFastPropertyName(name);
    ResolveSelf<ComputeShader>(self).SetValueParam(parameter, sizeof(Value), &value);
}

void ComputeShader_CUSTOM_INTERNAL_CALL_SetVector(MonoObject* self, MonoString* name, const Vector4f* value)
{
    const FastPropertyName parameter = ScriptingStringToFastPropertyName(name);
    ResolveSelf<ComputeShader>(self).SetValueParam(parameter, sizeof(Vector4f), value);
}

// Internal_SetFloats and Internal_SetInts: the array's elements, none for a null array.
void ComputeShader_CUSTOM_Internal_SetValues(MonoObject* self, MonoString* name, MonoArray* values)
{
    const FastPropertyName parameter = ScriptingStringToFastPropertyName(name);
    const int count = GetScriptingArraySizeOrZero(values);
    ResolveSelf<ComputeShader>(self).SetValueParam(parameter, 4 * count,
                                                   count > 0 ? GetScriptingArrayStart(values) : nullptr);
}

void ComputeShader_CUSTOM_SetTexture(MonoObject* self, int kernel, MonoString* name, MonoObject* texture)
{
    const FastPropertyName parameter = ScriptingStringToFastPropertyName(name);
    const Texture& resolved = ResolveSelf<Texture>(texture);
    ResolveSelf<ComputeShader>(self).SetTextureParam(kernel, parameter, resolved.GetTextureID());
}

// A buffer released by the script raises before the shader is looked at.
void ComputeShader_CUSTOM_SetBuffer(MonoObject* self, int kernel, MonoString* name, MonoObject* buffer)
{
    const FastPropertyName parameter = ScriptingStringToFastPropertyName(name);
    const ComputeBuffer& resolved = ResolveComputeBuffer(buffer);
    ResolveSelf<ComputeShader>(self).SetBufferParam(kernel, parameter, resolved.GetHandle());
}

void ComputeShader_CUSTOM_Dispatch(MonoObject* self, int kernel, int threadsX, int threadsY, int threadsZ)
{
    ResolveSelf<ComputeShader>(self).DispatchComputeShader(kernel, threadsX, threadsY, threadsZ);
}

// A wrapper that already holds a buffer (a script calling the constructor's binding again) lets the old
// one go first, so nothing is left without an owner.
void ComputeBuffer_CUSTOM_InitBuffer(MonoObject* self, int count, int stride, UInt32 type)
{
    RequireWrapperToConnect(self);
    if (ComputeBuffer* old = GetScriptingComputeBuffer(self))
        ENGINE_DELETE(old, kMemGfxDevice);
    SetNativePointerOnScriptingObject(self, ENGINE_NEW(ComputeBuffer, kMemGfxDevice)(count, stride, type));
}

// The field is cleared here too, not only by the managed Release: a direct call would otherwise leave it
// pointing at the freed buffer. Later calls raise, and a second destroy finds nothing.
void ComputeBuffer_CUSTOM_DestroyBuffer(MonoObject* self)
{
    ComputeBuffer* buffer = GetScriptingComputeBuffer(self);
    if (buffer == nullptr)
        return;
    SetNativePointerOnScriptingObject(self, nullptr);
    ENGINE_DELETE(buffer, kMemGfxDevice);
}

int ComputeBuffer_Get_count(MonoObject* self)
{
    return ResolveComputeBuffer(self).GetCount();
}

int ComputeBuffer_Get_stride(MonoObject* self)
{
    return ResolveComputeBuffer(self).GetStride();
}

// The array's storage and its byte size (elementSize times its length); no bytes for a null array.
long long ScriptingArrayBytes(MonoArray* data, int elementSize)
{
    return data != nullptr && elementSize > 0 ? (long long)elementSize * GetScriptingArraySize(data) : 0;
}

void ComputeBuffer_CUSTOM_InternalSetData(MonoObject* self, MonoArray* data, int elementSize)
{
    ComputeBuffer& buffer = ResolveComputeBuffer(self);
    buffer.SetData(data != nullptr ? GetScriptingArrayStart(data) : nullptr, ScriptingArrayBytes(data, elementSize));
}

void ComputeBuffer_CUSTOM_InternalGetData(MonoObject* self, MonoArray* data, int elementSize)
{
    ComputeBuffer& buffer = ResolveComputeBuffer(self);
    buffer.GetData(data != nullptr ? GetScriptingArrayStart(data) : nullptr, ScriptingArrayBytes(data, elementSize));
}

void ComputeBuffer_CUSTOM_CopyCount(MonoObject* source, MonoObject* dest, int destOffset)
{
    ComputeBuffer::CopyCount(GetScriptingComputeBuffer(source), GetScriptingComputeBuffer(dest), UInt32(destOffset));
}

const char* const kComputeBindingNames[] = {
    "ZeltaEngine.ComputeShader::FindKernel",
    "ZeltaEngine.ComputeShader::SetFloat",
    "ZeltaEngine.ComputeShader::SetInt",
    "ZeltaEngine.ComputeShader::INTERNAL_CALL_SetVector",
    "ZeltaEngine.ComputeShader::Internal_SetFloats",
    "ZeltaEngine.ComputeShader::Internal_SetInts",
    "ZeltaEngine.ComputeShader::SetTexture",
    "ZeltaEngine.ComputeShader::SetBuffer",
    "ZeltaEngine.ComputeShader::Dispatch",
    "ZeltaEngine.ComputeBuffer::InitBuffer",
    "ZeltaEngine.ComputeBuffer::DestroyBuffer",
    "ZeltaEngine.ComputeBuffer::get_count",
    "ZeltaEngine.ComputeBuffer::get_stride",
    "ZeltaEngine.ComputeBuffer::InternalSetData",
    "ZeltaEngine.ComputeBuffer::InternalGetData",
    "ZeltaEngine.ComputeBuffer::CopyCount",
    nullptr,
};

const void* const kComputeBindingFunctions[] = {
    BINDING_FUNCTION(ComputeShader_CUSTOM_FindKernel),
    BINDING_FUNCTION(ComputeShader_CUSTOM_SetScalar<float>),
    BINDING_FUNCTION(ComputeShader_CUSTOM_SetScalar<int>),
    BINDING_FUNCTION(ComputeShader_CUSTOM_INTERNAL_CALL_SetVector),
    BINDING_FUNCTION(ComputeShader_CUSTOM_Internal_SetValues),
    BINDING_FUNCTION(ComputeShader_CUSTOM_Internal_SetValues),
    BINDING_FUNCTION(ComputeShader_CUSTOM_SetTexture),
    BINDING_FUNCTION(ComputeShader_CUSTOM_SetBuffer),
    BINDING_FUNCTION(ComputeShader_CUSTOM_Dispatch),
    BINDING_FUNCTION(ComputeBuffer_CUSTOM_InitBuffer),
    BINDING_FUNCTION(ComputeBuffer_CUSTOM_DestroyBuffer),
    BINDING_FUNCTION(ComputeBuffer_Get_count),
    BINDING_FUNCTION(ComputeBuffer_Get_stride),
    BINDING_FUNCTION(ComputeBuffer_CUSTOM_InternalSetData),
    BINDING_FUNCTION(ComputeBuffer_CUSTOM_InternalGetData),
    BINDING_FUNCTION(ComputeBuffer_CUSTOM_CopyCount),
    nullptr,
};
static_assert(std::size(kComputeBindingNames) == std::size(kComputeBindingFunctions));
} // namespace

void Export_ZeltaEngineComputeShader()
{
    RegisterInternalCallTable(kComputeBindingNames, kComputeBindingFunctions);
}
