// Bindings of ZeltaEngine.MaterialPropertyBlock: property values a script collects for a draw. The native
// block is owned by the managed object through its native-pointer field and reference counted.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

// Gives each managed property block a native block to collect values in. InitBlock must run first:
// it allocates the block and stores its address in the managed object, where the other calls look
// it up. DestroyBlock clears that address and drops one reference, so the block lives on while
// another holder still counts one. The lookup here gives null for a null object or an empty field
// and leaves the reaction to the caller: ResolveBlock raises, DestroyBlock returns quietly.
ScriptingPropertyBlock* GetScriptingPropertyBlock(MonoObject* properties)
{
    return properties != nullptr ? static_cast<ScriptingPropertyBlock*>(GetNativePointerFromScriptingObject(properties))
                                 : nullptr;
}

namespace
{
// The block behind the managed object; the empty null-reference exception when either is missing.
MaterialPropertyBlock& ResolveBlock(MonoObject* self)
{
    ScriptingPropertyBlock* block = GetScriptingPropertyBlock(self);
    if (block == nullptr)
        RaiseNullException("%s", "");
    // Reached only with a block, since the raise above leaves the function.
    return block->block;
}

void MaterialPropertyBlock_CUSTOM_InitBlock(MonoObject* self)
{
    // Call once per managed object, because the field is overwritten without a look at its old
    // value. The memory label must match the one used for the delete in DestroyBlock.
    SetNativePointerOnScriptingObject(self, ENGINE_NEW(ScriptingPropertyBlock, kMemRenderer)());
}

// The field is cleared first: later calls raise, and a second destroy finds nothing to release.
void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self)
{
    ScriptingPropertyBlock* block = GetScriptingPropertyBlock(self);
    if (block == nullptr)
        return;
    SetNativePointerOnScriptingObject(self, nullptr);
    // fetch_sub returns the count before the subtraction. A result of 1 means this was the last
    // reference and the block is deleted; a result of 2 means one holder remains, and the block is
    // left to it.
    if (block->references.fetch_sub(1) == 1)
        ENGINE_DELETE(block, kMemRenderer);
}

void MaterialPropertyBlock_CUSTOM_AddFloat(MonoObject* self, MonoString* name, float value)
{
    ResolveBlock(self).AddFloat(ScriptingStringToFastPropertyName(name), value);
}

// Vectors and colours alike: four floats.
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(MonoObject* self, MonoString* name, const float* values)
{
    ResolveBlock(self).AddVector(ScriptingStringToFastPropertyName(name), values);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(MonoObject* self, MonoString* name,
                                                          const Matrix4x4f* matrix)
{
    ResolveBlock(self).AddMatrix(ScriptingStringToFastPropertyName(name), matrix->GetPtr());
}

void MaterialPropertyBlock_CUSTOM_Clear(MonoObject* self)
{
    ResolveBlock(self).Clear();
}

const char* const kMaterialPropertyBlockBindingNames[] = {
    "ZeltaEngine.MaterialPropertyBlock::InitBlock",
    "ZeltaEngine.MaterialPropertyBlock::DestroyBlock",
    "ZeltaEngine.MaterialPropertyBlock::AddFloat",
    "ZeltaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector",
    "ZeltaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor",
    "ZeltaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddMatrix",
    "ZeltaEngine.MaterialPropertyBlock::Clear",
    nullptr,
};

// Matched by position with the names. The vector function appears twice on purpose, once for
// AddVector and once for AddColor, so neither entry is a stray duplicate.
const void* const kMaterialPropertyBlockBindingFunctions[] = {
    BINDING_FUNCTION(MaterialPropertyBlock_CUSTOM_InitBlock),
    BINDING_FUNCTION(MaterialPropertyBlock_CUSTOM_DestroyBlock),
    BINDING_FUNCTION(MaterialPropertyBlock_CUSTOM_AddFloat),
    BINDING_FUNCTION(MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector),
    BINDING_FUNCTION(MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector),
    BINDING_FUNCTION(MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix),
    BINDING_FUNCTION(MaterialPropertyBlock_CUSTOM_Clear),
    nullptr,
};
static_assert(std::size(kMaterialPropertyBlockBindingNames) == std::size(kMaterialPropertyBlockBindingFunctions));
} // namespace

void RegisterMaterialPropertyBlockBindings()
{
    RegisterInternalCallTable(kMaterialPropertyBlockBindingNames, kMaterialPropertyBlockBindingFunctions);
}
