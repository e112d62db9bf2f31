// Bindings of ZeltaEngine.GeometryUtility: the frustum planes of a matrix and the box-against-planes test.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// The six planes are written into the script's array, which must have room for them.
void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes,
                                                                 const Matrix4x4f* worldToProjectionMatrix)
{
    if (planes == nullptr)
        RaiseNullException("(null)");
    if (GetScriptingArraySize(planes) < kPlaneFrustumNum)
        RaiseArgumentException("The planes array must hold at least 6 planes.");
    ExtractProjectionPlanes(*worldToProjectionMatrix, static_cast<Plane*>(GetScriptingArrayStart(planes)));
}

// Every plane given takes part: there is no limit of 32.
ScriptingBool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB* bounds)
{
    if (planes == nullptr)
        RaiseNullException("(null)");
    return TestPlanesAABB(static_cast<const Plane*>(GetScriptingArrayStart(planes)), GetScriptingArraySize(planes),
                          *bounds)
               ? 1
               : 0;
}

const char* const kGeometryUtilityBindingNames[] = {
    "ZeltaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
    "ZeltaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
    nullptr,
};

const void* const kGeometryUtilityBindingFunctions[] = {
    BINDING_FUNCTION(GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes),
    BINDING_FUNCTION(GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB),
    nullptr,
};
static_assert(std::size(kGeometryUtilityBindingNames) == std::size(kGeometryUtilityBindingFunctions));
} // namespace

void RegisterGeometryUtilityBindings()
{
    RegisterInternalCallTable(kGeometryUtilityBindingNames, kGeometryUtilityBindingFunctions);
}
