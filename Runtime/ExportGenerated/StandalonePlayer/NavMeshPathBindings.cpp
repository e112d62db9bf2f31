// Bindings of ZeltaEngine.NavMeshPath: a polygon path, a native record owned by its managed object
// from construction until DestroyNavMeshPath, and the corners along it.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>
#include <iterator>

namespace
{
// Corner buffers below this size live on the stack: paths up to 164 polygons need no heap.
const size_t kStackCornerBytes = 2000;

MonoClass* Vector3Class()
{
    return GetMonoManager().GetCommonClasses().vector3;
}

void NavMeshPath_CUSTOM_ctor(MonoObject* self)
{
    NavMeshPath& record = InitNativeRecord<NavMeshPath>(self, kMemNavigation);
    // A new path is complete with no polygons, so asking for corners before any path calculation
    // gives an empty array.
    record.status = NavMeshPath::kComplete;
    record.polygonCount = 0;
}

// Clears the managed pointer too, so that later calls raise instead of reading freed memory.
void NavMeshPath_CUSTOM_DestroyNavMeshPath(MonoObject* self)
{
    // The label has to match the one given to InitNativeRecord in the constructor, since the
    // record was allocated under it.
    CleanupNativeRecord<NavMeshPath>(self, kMemNavigation);
}

void NavMeshPath_CUSTOM_ClearCornersInternal(MonoObject* self)
{
    // Dropping the count is enough to empty the path, since CalculateCornersInternal stops at a
    // count of 0. The status stays as it was.
    ResolveNativeRecordOrRaise<NavMeshPath>(self).polygonCount = 0;
}

int NavMeshPath_Get_status(MonoObject* self)
{
    return ResolveNativeRecordOrRaise<NavMeshPath>(self).status;
}

MonoArray* NavMeshPath_CUSTOM_CalculateCornersInternal(MonoObject* self)
{
    const NavMeshPath& record = ResolveNativeRecordOrRaise<NavMeshPath>(self);
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    const NavMesh* mesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    if (mesh == nullptr || record.polygonCount <= 0)
        return mono_array_new(mono_domain_get(), Vector3Class(), 0);

    // Also limits what CalculateCorners may write, so buffer and limit come from the same number:
    // 3 polygons give room for 5 corners.
    const int maxCorners = record.polygonCount + 2;
    // With 12-byte vectors, 164 polygons need 166 * 12 + 3 = 1995 bytes and fit the stack buffer;
    // 165 need 2007 and go to the heap.
    const size_t bytes = sizeof(Vector3f) * size_t(maxCorners) + 3;
    // The alignment is needed because a char array by itself need not suit the floats written
    // through corners.
    alignas(Vector3f) char stackBuffer[kStackCornerBytes];
    // Null here means the stack buffer is in use, which also decides below whether there is
    // anything to free.
    char* heapBuffer = bytes < kStackCornerBytes ? nullptr : static_cast<char*>(ENGINE_MALLOC(kMemNavigation, bytes));
    Vector3f* corners = reinterpret_cast<Vector3f*>(heapBuffer != nullptr ? heapBuffer : stackBuffer);
    const int count = mesh->CalculateCorners(record, corners, maxCorners);
    // A negative count must not reach mono_array_new, whose unsigned length would turn it into a
    // huge size.
    MonoArray* array = mono_array_new(mono_domain_get(), Vector3Class(), count > 0 ? count : 0);
    if (count > 0)
        std::memcpy(GetScriptingArrayStart(array), corners, size_t(count) * sizeof(Vector3f));
    if (heapBuffer != nullptr)
        ENGINE_FREE(kMemNavigation, heapBuffer);
    return array;
}

const char* const kNavMeshPathBindingNames[] = {
    "ZeltaEngine.NavMeshPath::.ctor",
    "ZeltaEngine.NavMeshPath::DestroyNavMeshPath",
    "ZeltaEngine.NavMeshPath::CalculateCornersInternal",
    "ZeltaEngine.NavMeshPath::ClearCornersInternal",
    "ZeltaEngine.NavMeshPath::get_status",
    nullptr,
};

const void* const kNavMeshPathBindingFunctions[] = {
    BINDING_FUNCTION(NavMeshPath_CUSTOM_ctor),
    BINDING_FUNCTION(NavMeshPath_CUSTOM_DestroyNavMeshPath),
    BINDING_FUNCTION(NavMeshPath_CUSTOM_CalculateCornersInternal),
    BINDING_FUNCTION(NavMeshPath_CUSTOM_ClearCornersInternal),
    BINDING_FUNCTION(NavMeshPath_Get_status),
    nullptr,
};
static_assert(std::size(kNavMeshPathBindingNames) == std::size(kNavMeshPathBindingFunctions));
} // namespace

void Export_ZeltaEngineNavMeshPath()
{
    RegisterInternalCallTable(kNavMeshPathBindingNames, kNavMeshPathBindingFunctions);
}
