// The level-of-detail group binding table: the group's reference point, size, levels, enabled flag,
// bounds and forced level, with the levels validated and converted as a whole.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Renderer/LODGroup.h"
#include "Runtime/Renderer/LODGroupManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <iterator>

namespace
{
// The managed LOD: its transition height and its renderers (a managed array, may be null).
struct ScriptingLOD
{
    // The record is read in place from the managed array, so its layout must match the managed
    // struct. With 8-byte pointers, four bytes of padding follow this float and an element takes
    // 16 bytes.
    float screenRelativeTransitionHeight;
    MonoArray* renderers;
};

// ResolveSelf leads from the managed wrapper to the engine's LODGroup on each call; no binding
// here keeps the result for later.
void LODGroup_CUSTOM_INTERNAL_get_localReferencePoint(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<LODGroup>(self).GetLocalReferencePoint();
}

void LODGroup_CUSTOM_INTERNAL_set_localReferencePoint(MonoObject* self, const Vector3f* value)
{
    ResolveSelf<LODGroup>(self).SetLocalReferencePoint(*value);
}

float LODGroup_Get_size(MonoObject* self)
{
    return ResolveSelf<LODGroup>(self).GetSize();
}

void LODGroup_Set_size(MonoObject* self, float size)
{
    ResolveSelf<LODGroup>(self).SetSize(size);
}

int LODGroup_Get_lodCount(MonoObject* self)
{
    return ResolveSelf<LODGroup>(self).GetLODCount();
}

ScriptingBool LODGroup_Get_enabled(MonoObject* self)
{
    return ResolveSelf<LODGroup>(self).GetEnabled() ? 1 : 0;
}

void LODGroup_Set_enabled(MonoObject* self, ScriptingBool enabled)
{
    ResolveSelf<LODGroup>(self).SetEnabled(ScriptingBoolIsTrue(enabled));
}

void LODGroup_CUSTOM_RecalculateBounds(MonoObject* self)
{
    ResolveSelf<LODGroup>(self).RecalculateBounds();
}

// The index is handed on as the script gave it; any meaning of special values lies with the group.
void LODGroup_CUSTOM_ForceLOD(MonoObject* self, int index)
{
    ResolveSelf<LODGroup>(self).ForceLOD(index);
}

// A renderer wrapper's engine object: only renderers count, anything else (or nothing) is 0.
int RendererInstanceID(MonoObject* wrapper)
{
    // The null test comes first, so an empty slot in a script's array is not sent to be resolved.
    // The class ID makes an object of another kind resolve to nothing.
    const Object* object = wrapper != nullptr ? ResolveScriptingWrapper(wrapper, ClassID(Renderer)) : nullptr;
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The whole array is checked and converted before the group is touched: a bad order of heights leaves
// the old levels.
void LODGroup_CUSTOM_SetLODS(MonoObject* self, MonoArray* lods)
{
    LODGroup& group = ResolveSelf<LODGroup>(self); // before the levels: a raise would lose them
    // A null array counts as empty: the loop is skipped and the group receives no levels.
    int count = GetScriptingArraySizeOrZero(lods);
    if (count > kMaximumLODLevels)
    {
        // Too many levels are an error in the log and not an exception: the first
        // kMaximumLODLevels are still converted and set.
        ErrorString(Format("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping",
                           kMaximumLODLevels));
        count = kMaximumLODLevels;
    }
    LODGroup::LODArray levels(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // Taken by reference from the managed array's own memory. The loop runs only with a count
        // above 0, so the array is not null here.
        const ScriptingLOD& source = static_cast<const ScriptingLOD*>(GetScriptingArrayStart(lods))[i];
        LOD& level = levels[size_t(i)];
        // Clamped before the comparison below, so heights of 1.5 and 1.2 both become 1.0 and are
        // then refused as equal.
        level.screenRelativeHeight = std::clamp(source.screenRelativeTransitionHeight, 0.0f, 1.0f);
        // Heights must strictly fall: 0.6, 0.3, 0.1 passes, while 0.6, 0.6 stops at the second
        // level. Written as "not greater" so that a NaN height here is refused too.
        if (i > 0 && !(levels[size_t(i) - 1].screenRelativeHeight > level.screenRelativeHeight))
        {
            ErrorString("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal "
                        "to a higher detail LOD level.");
            return;
        }
        // A level whose renderer array is null is kept, with no renderers.
        const int rendererCount = GetScriptingArraySizeOrZero(source.renderers);
        level.renderers.resize(size_t(rendererCount));
        for (int r = 0; r < rendererCount; ++r)
        {
            MonoObject* wrapper = static_cast<MonoObject**>(GetScriptingArrayStart(source.renderers))[r];
            // A missing or unsuitable renderer keeps its slot with ID 0, so positions match the
            // script's array.
            level.renderers[size_t(r)].renderer.SetInstanceID(RendererInstanceID(wrapper));
        }
    }
    group.SetLODs(levels);
    // Runs after the new levels are in place, so the bounds are worked out from them and not from
    // the old ones.
    group.RecalculateBounds();
}

// Entry n is served by entry n of kLODGroupBindingFunctions; the closing null belongs to both
// tables.
const char* const kLODGroupBindingNames[] = {
    "ZeltaEngine.LODGroup::INTERNAL_get_localReferencePoint",
    "ZeltaEngine.LODGroup::INTERNAL_set_localReferencePoint",
    "ZeltaEngine.LODGroup::get_size",
    "ZeltaEngine.LODGroup::set_size",
    "ZeltaEngine.LODGroup::get_lodCount",
    "ZeltaEngine.LODGroup::get_enabled",
    "ZeltaEngine.LODGroup::set_enabled",
    "ZeltaEngine.LODGroup::RecalculateBounds",
    "ZeltaEngine.LODGroup::ForceLOD",
    "ZeltaEngine.LODGroup::SetLODS",
    nullptr,
};

const void* const kLODGroupBindingFunctions[] = {
    BINDING_FUNCTION(LODGroup_CUSTOM_INTERNAL_get_localReferencePoint),
    BINDING_FUNCTION(LODGroup_CUSTOM_INTERNAL_set_localReferencePoint),
    BINDING_FUNCTION(LODGroup_Get_size),
    BINDING_FUNCTION(LODGroup_Set_size),
    BINDING_FUNCTION(LODGroup_Get_lodCount),
    BINDING_FUNCTION(LODGroup_Get_enabled),
    BINDING_FUNCTION(LODGroup_Set_enabled),
    BINDING_FUNCTION(LODGroup_CUSTOM_RecalculateBounds),
    BINDING_FUNCTION(LODGroup_CUSTOM_ForceLOD),
    BINDING_FUNCTION(LODGroup_CUSTOM_SetLODS),
    nullptr,
};
// Stops the build when one table gains an entry and the other does not; the order is not checked.
static_assert(std::size(kLODGroupBindingNames) == std::size(kLODGroupBindingFunctions));
} // namespace

void Export_ZeltaEngineLODGroup()
{
    RegisterInternalCallTable(kLODGroupBindingNames, kLODGroupBindingFunctions);
}
