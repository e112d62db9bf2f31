// Bindings of ZeltaEngine.TrailRenderer (its time, widths and autodestruct, stored directly) and
// ZeltaEngine.LineRenderer (points, widths, colours and space through the renderer's setters).

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Particles/LineRenderer.h"
#include "Runtime/Particles/TrailRenderer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <iterator>

namespace
{
// Connects the trail and line renderer properties of scripts to their native components. Two small
// helpers resolve self to the right type, and the accessors forward to the component through them.
// Line widths, colours, vertex count and positions can be set but not read back, as their table
// has no getters for them. Each class has its own pair of tables and its own register function, so
// the two are registered independently.
TrailRenderer& Trail(MonoObject* self)
{
    return ResolveSelf<TrailRenderer>(self);
}

LineRenderer& Line(MonoObject* self)
{
    return ResolveSelf<LineRenderer>(self);
}

float TrailRenderer_Get_time(MonoObject* self)
{
    return Trail(self).GetTime();
}

void TrailRenderer_Set_time(MonoObject* self, float value)
{
    Trail(self).SetTime(value);
}

float TrailRenderer_Get_startWidth(MonoObject* self)
{
    return Trail(self).GetStartWidth();
}

void TrailRenderer_Set_startWidth(MonoObject* self, float value)
{
    Trail(self).SetStartWidth(value);
}

float TrailRenderer_Get_endWidth(MonoObject* self)
{
    return Trail(self).GetEndWidth();
}

void TrailRenderer_Set_endWidth(MonoObject* self, float value)
{
    Trail(self).SetEndWidth(value);
}

ScriptingBool TrailRenderer_Get_autodestruct(MonoObject* self)
{
    return Trail(self).GetAutodestruct();
}

void TrailRenderer_Set_autodestruct(MonoObject* self, ScriptingBool value)
{
    // Script booleans arrive as ScriptingBool and are turned into a native bool here; the
    // useWorldSpace setter does the same.
    Trail(self).SetAutodestruct(ScriptingBoolIsTrue(value));
}

// Both ends are set in one call, so a script that wants to change one width has to supply the
// other as well.
void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(MonoObject* self, float start, float end)
{
    Line(self).SetWidth(start, end);
}

// The colours are passed by address and read without a null test, so both pointers must be valid.
void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(MonoObject* self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    Line(self).SetColors(*start, *end);
}

void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(MonoObject* self, int count)
{
    LineRenderer& line = Line(self);
    // The points are made at once: a count near 2^31 would take the machine's memory.
    const int kMaxVertexCount = 1 << 20;
    // The limit is 1 << 20 = 1,048,576. That count itself is still accepted; 1,048,577 is the
    // first to be refused.
    if (count > kMaxVertexCount)
    {
        ErrorString(
            Format("LineRenderer.SetVertexCount: Vertex count can't be set above %d", kMaxVertexCount));
        // A refused count is logged and not clamped, so the line keeps the points it had and the
        // script gets no exception.
        return;
    }
    // Only the upper limit is handled here; the treatment of low counts is up to SetVertexCount.
    line.SetVertexCount(count);
}

// The index is forwarded as given, so checking it against the vertex count is the job of the
// renderer's SetPosition.
void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(MonoObject* self, int index, const Vector3f* position)
{
    Line(self).SetPosition(index, *position);
}

ScriptingBool LineRenderer_Get_useWorldSpace(MonoObject* self)
{
    return Line(self).GetUseWorldSpace();
}

void LineRenderer_Set_useWorldSpace(MonoObject* self, ScriptingBool value)
{
    Line(self).SetUseWorldSpace(ScriptingBoolIsTrue(value));
}

const char* const kTrailRendererBindingNames[] = {
    "ZeltaEngine.TrailRenderer::get_time",         "ZeltaEngine.TrailRenderer::set_time",
    "ZeltaEngine.TrailRenderer::get_startWidth",   "ZeltaEngine.TrailRenderer::set_startWidth",
    "ZeltaEngine.TrailRenderer::get_endWidth",     "ZeltaEngine.TrailRenderer::set_endWidth",
    "ZeltaEngine.TrailRenderer::get_autodestruct", "ZeltaEngine.TrailRenderer::set_autodestruct",
    nullptr,
};

// Laid out as getter and setter pairs, row for row with the names above. Pairing is by position,
// so a swapped pair would send a script's read to the setter.
const void* const kTrailRendererBindingFunctions[] = {
    BINDING_FUNCTION(TrailRenderer_Get_time),         BINDING_FUNCTION(TrailRenderer_Set_time),
    BINDING_FUNCTION(TrailRenderer_Get_startWidth),   BINDING_FUNCTION(TrailRenderer_Set_startWidth),
    BINDING_FUNCTION(TrailRenderer_Get_endWidth),     BINDING_FUNCTION(TrailRenderer_Set_endWidth),
    BINDING_FUNCTION(TrailRenderer_Get_autodestruct), BINDING_FUNCTION(TrailRenderer_Set_autodestruct),
    nullptr,
};
static_assert(std::size(kTrailRendererBindingNames) == std::size(kTrailRendererBindingFunctions));

const char* const kLineRendererBindingNames[] = {
    "ZeltaEngine.LineRenderer::INTERNAL_CALL_SetWidth",
    "ZeltaEngine.LineRenderer::INTERNAL_CALL_SetColors",
    "ZeltaEngine.LineRenderer::INTERNAL_CALL_SetVertexCount",
    "ZeltaEngine.LineRenderer::INTERNAL_CALL_SetPosition",
    "ZeltaEngine.LineRenderer::get_useWorldSpace",
    "ZeltaEngine.LineRenderer::set_useWorldSpace",
    nullptr,
};

// Follows the order of the line renderer names. The signatures differ between entries and are not
// compared with the names, so a misplaced entry would be called with the wrong arguments.
const void* const kLineRendererBindingFunctions[] = {
    BINDING_FUNCTION(LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth),
    BINDING_FUNCTION(LineRenderer_CUSTOM_INTERNAL_CALL_SetColors),
    BINDING_FUNCTION(LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount),
    BINDING_FUNCTION(LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition),
    BINDING_FUNCTION(LineRenderer_Get_useWorldSpace),
    BINDING_FUNCTION(LineRenderer_Set_useWorldSpace),
    nullptr,
};
// Each pair of tables has its own length check, so an entry missing from one class is reported at
// that class's tables.
static_assert(std::size(kLineRendererBindingNames) == std::size(kLineRendererBindingFunctions));
} // namespace

void RegisterTrailRendererBindings()
{
    RegisterInternalCallTable(kTrailRendererBindingNames, kTrailRendererBindingFunctions);
}

// Separate from the trail registration: calling one does not register the other.
void RegisterLineRendererBindings()
{
    RegisterInternalCallTable(kLineRendererBindingNames, kLineRendererBindingFunctions);
}
