// The gizmo binding table: gizmos are an editing aid, so in the player they draw nothing, and their
// colour and matrix read as white and the identity.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <iterator>

namespace
{
// The value is fixed, because the matching setter stores nothing: a script that sets red and reads
// the colour back still gets white.
void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf* color)
{
    *color = ColorRGBAf(1, 1, 1, 1);
}

// As with the colour, a matrix set earlier is not kept, so code that saves and restores the matrix
// gets the identity both times.
void Gizmos_CUSTOM_INTERNAL_get_matrix(Matrix4x4f* matrix)
{
    *matrix = Matrix4x4f::identity;
}

// Every drawing and setting call: the arguments are ignored.
void Gizmos_CUSTOM_Ignored() {}

// A name is tied to its function by position alone: entry 7, counted from 0, is INTERNAL_get_color
// here and the colour getter below. Insert or remove entries in both tables at the same index.
const char* const kGizmosBindingNames[] = {
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawLine",
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawWireSphere",
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawSphere",
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawCube",
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawIcon",
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawGUITexture",
    "ZeltaEngine.Gizmos::INTERNAL_get_color",
    "ZeltaEngine.Gizmos::INTERNAL_set_color",
    "ZeltaEngine.Gizmos::INTERNAL_get_matrix",
    "ZeltaEngine.Gizmos::INTERNAL_set_matrix",
    "ZeltaEngine.Gizmos::INTERNAL_CALL_DrawFrustum",
    nullptr,
};

// Ten of the twelve names share the ignoring function; only the two getters need one of their own,
// since their caller reads the result.
const void* const kGizmosBindingFunctions[] = {
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_INTERNAL_get_color),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_INTERNAL_get_matrix),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    BINDING_FUNCTION(Gizmos_CUSTOM_Ignored),
    nullptr,
};
// Catches an entry added to one table only. Two swapped entries still compile, so the order has to
// be checked by eye.
static_assert(std::size(kGizmosBindingNames) == std::size(kGizmosBindingFunctions));
} // namespace

void Export_ZeltaEngineGizmos()
{
    // Both tables are constants of this file, so the call needs no setup before it.
    RegisterInternalCallTable(kGizmosBindingNames, kGizmosBindingFunctions);
}
