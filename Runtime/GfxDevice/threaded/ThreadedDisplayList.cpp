/*
 * Makes recorded command bytes replayable by rewriting the property values embedded in them before
 * each play. A context collects the bytes and the patch records; a list copies both when it is
 * built, along with the last fog block. A call either sends the current values through the stream,
 * to be read back into the list's bytes, or writes them there directly. The client's cached fog
 * and shader flags are brought up to date afterwards. The values in the stream carry no tags, so
 * writing and reading share one walk over the records, and the records must not change between the
 * two.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const UInt32 kFogRecordSize = sizeof(GfxFogParams);
static_assert(sizeof(GfxFogParams) == 32, "the recorded fog block is 32 bytes");
} // namespace

// ---------------------------------------------------------------------------------------------------
// GfxPatchInfo
// ---------------------------------------------------------------------------------------------------

UInt32 GfxPatchInfo::GetValueSize(Kind kind)
{
    // Indexed by Kind, so the order must follow the enum: a float is 4 bytes, a vector 4 × 4 = 16,
    // a matrix 16 × 4 = 64 and a buffer id 4.
    static const UInt32 kSizes[kKindCount] = {4, 16, 64, 4};
    return kSizes[kind];
}

bool GfxPatchInfo::IsEmpty() const
{
    for (const dynamic_array<GfxPatch>& patches : m_Patches)
        if (!patches.empty())
            return false;
    return m_TexEnvPatches.empty();
}

void GfxPatchInfo::Clear()
{
    for (dynamic_array<GfxPatch>& patches : m_Patches)
        patches.clear();
    m_TexEnvPatches.clear();
}

// A value without storage of its own was missing when recorded: it is looked up in the global shader
// properties now, so a global value set since then reaches the play.
void GfxPatchInfo::GetCurrentValue(Kind kind, const GfxPatch& patch, void* destination)
{
    const UInt32 size = GetValueSize(kind);
    if (patch.source != nullptr)
    {
        memcpy(destination, patch.source, size);
        return;
    }
    FastPropertyName name;
    name.index = patch.nameIndex;
    switch (kind)
    {
    case kFloat:
        memcpy(destination, FindFloatProperty(nullptr, name).values, size);
        break;
    case kVector:
        memcpy(destination, FindVectorProperty(nullptr, name).values, size);
        break;
    case kMatrix:
    {
        const MatrixLookup found = FindMatrixProperty(nullptr, name, 16);
        // The identity goes in first, so a lookup that yields fewer than 16 floats still leaves a
        // full matrix. A count of 0 keeps the whole identity; a count of 12 keeps the last four
        // elements 0, 0, 0, 1.
        memcpy(destination, kIdentityMatrix, size);
        memcpy(destination, found.values, size_t(found.count) * sizeof(float));
        break;
    }
    default:
    {
        const BufferLookup found = FindBufferProperty(nullptr, name);
        // A buffer that is not found is written as id 0, so the four recorded bytes never keep the
        // id of an earlier play.
        const ComputeBufferID buffer = found.buffer ? *found.buffer : 0;
        memcpy(destination, &buffer, size);
        break;
    }
    }
}

// A global environment is looked up again, so a global texture set since the recording (a grab, a
// shadow map) and its matrix reach the play; a built-in one is the device's own, read as it is now.
void GfxPatchInfo::GetCurrentTexEnv(const GfxTexEnvPatch& patch, void* destination)
{
    const TexEnv* texEnv = patch.texEnv;
    if (texEnv == nullptr)
    {
        FastPropertyName name;
        name.index = patch.nameIndex;
        texEnv = FindTexEnvProperty(nullptr, name, patch.dimension).texEnv;
    }
    TexEnvUnitData data;
    texEnv->PrepareData(patch.samplerUnit, nullptr, data);
    memcpy(destination, &data, sizeof(data));
}

// Texture environments are visited before buffers although kBuffer belongs to Kind, so a plain
// loop over the kinds would give another order. The lambdas hold references to the loop's record
// and must be run during the visit, not stored.
template <class Visit> void GfxPatchInfo::ForEachValue(Visit visit) const
{
    for (Kind kind : {kFloat, kVector, kMatrix})
        for (const GfxPatch& patch : m_Patches[kind])
            visit(patch.offset, GetValueSize(kind), [&](void* destination) { GetCurrentValue(kind, patch, destination); });
    for (const GfxTexEnvPatch& patch : m_TexEnvPatches)
        visit(patch.offset, UInt32(sizeof(TexEnvUnitData)),
              [&](void* destination) { GetCurrentTexEnv(patch, destination); });
    for (const GfxPatch& patch : m_Patches[kBuffer])
        visit(patch.offset, GetValueSize(kBuffer),
              [&](void* destination) { GetCurrentValue(kBuffer, patch, destination); });
}

void GfxPatchInfo::WritePatchValues(CrossThreadStreamBuffer& stream) const
{
    // The lookup writes straight into the reserved stream memory. A null pointer from the stream
    // skips that value.
    ForEachValue(
        [&](UInt32, UInt32 size, auto write)
        {
            if (void* destination = stream.GetWriteDataPointer(size, kGfxStreamAlignment))
                write(destination);
        });
}

void GfxPatchInfo::ReadPatchValues(CrossThreadStreamBuffer& stream, UInt8* data) const
{
    // The writer argument is ignored, so this side does no property lookup: it gets the values as
    // they were when the play was written.
    ForEachValue([&](UInt32 offset, UInt32 size, auto) { ReadStreamBytes(stream, data + offset, size); });
}

void GfxPatchInfo::ApplyPatchValues(UInt8* data) const
{
    ForEachValue([&](UInt32 offset, UInt32, auto write) { write(data + offset); });
}

void GfxPatchInfo::CopyRange(const GfxPatchInfo& other, UInt32 offset, UInt32 size, UInt32 destinationOffset)
{
    // The end is computed in 64 bits because a 32-bit sum could wrap: 0xFFFFFFF0 + 64 would become
    // 48 and pass the test. A value that crosses the end of the range is left out whole.
    auto inside = [&](UInt32 at, UInt32 valueSize)
    { return at >= offset && UInt64(at) + valueSize <= UInt64(offset) + size; };
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        const UInt32 valueSize = GetValueSize(Kind(kind));
        for (const GfxPatch& patch : other.m_Patches[kind])
        {
            if (!inside(patch.offset, valueSize))
                continue;
            GfxPatch copy = patch;
            // With a range starting at 100 and a destination of 0, a value at 140 moves to 40. The
            // subtraction cannot go below zero, since inside() has checked the lower bound.
            copy.offset = patch.offset - offset + destinationOffset;
            m_Patches[kind].push_back(copy);
        }
    }
    for (const GfxTexEnvPatch& patch : other.m_TexEnvPatches)
    {
        if (!inside(patch.offset, UInt32(sizeof(TexEnvUnitData))))
            continue;
        GfxTexEnvPatch copy = patch;
        copy.offset = patch.offset - offset + destinationOffset;
        m_TexEnvPatches.push_back(copy);
    }
}

// ---------------------------------------------------------------------------------------------------
// DisplayListContext
// ---------------------------------------------------------------------------------------------------

DisplayListContext::DisplayListContext()
{
    Reset();
}

void DisplayListContext::Reset()
{
    recordFailed = false;
    shadersSet = false;
    for (bool& active : shadersActive)
        active = false;
    fogParamsOffset = kFogNotRecorded;
    // Only a growable buffer is emptied. A queue in another mode, such as the live ring, keeps its
    // contents.
    if (commandQueue.GetMode() == CrossThreadStreamBuffer::kModeGrowable)
        commandQueue.ResetGrowable();
    patchInfo.Clear();
}

// ---------------------------------------------------------------------------------------------------
// ThreadedDisplayList
// ---------------------------------------------------------------------------------------------------

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* data, UInt32 size,
                                         const DisplayListContext& context)
    : m_Client(client), m_ListData(kMemGfxThread), m_FogData(kMemGfxThread),
      m_FogOffset(context.fogParamsOffset), m_ShadersSet(context.shadersSet)
{
    const UInt8* bytes = static_cast<const UInt8*>(data);
    m_ListData.assign(bytes, bytes + size);
    // Only records whose values lie inside the recording: the others would be written past its end.
    m_Patch.CopyRange(context.patchInfo, 0, size, 0);
    // The whole record must fit: in 100 bytes, offset 68 is accepted (68 + 32 = 100) and 69 is
    // not. A record that does not fit counts as no fog call.
    if (m_FogOffset >= 0 && UInt32(m_FogOffset) + kFogRecordSize <= size)
    {
        m_FogData.assign(bytes + m_FogOffset, bytes + m_FogOffset + kFogRecordSize);
        // The fog block has its own bytes and records, so UpdateClientState can patch it on the
        // calling thread without touching m_ListData, which the worker may be using.
        m_FogPatch.CopyRange(context.patchInfo, UInt32(m_FogOffset), kFogRecordSize, 0);
        m_FogOffset = 0;
    }
    else if (m_FogOffset >= 0)
        m_FogOffset = DisplayListContext::kFogNotRecorded;
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_ShaderActive[i] = context.shadersActive[i];
}

ThreadedDisplayList::~ThreadedDisplayList() = default;

void ThreadedDisplayList::Call()
{
    // A call inside a recording would hold one reference for every later play of that recording.
    if (m_Client.IsRecording())
    {
        ErrorString("A display list cannot be called while another one is recorded");
        m_Client.MarkRecordingFailed();
        return;
    }
    if (m_Client.IsSerializing())
    {
        // The worker releases this reference when it replays the list's end command.
        AddRef();
        CrossThreadStreamBuffer& stream = m_Client.GetCurrentCommandStream();
        // The list pointer must come before the values, because the list's own records tell the
        // reader how many values follow and how large they are.
        m_Client.WriteCommand(kGfxCmd_CallDisplayList);
        WriteStreamValue<ThreadedDisplayList*>(stream, this);
        m_Patch.WritePatchValues(stream);
    }
    else
    {
        // Patching has to come before the play, which reads these same bytes.
        m_Patch.ApplyPatchValues(m_ListData.data());
        m_Client.GetDeviceWorker().CallDisplayList(this);
    }
    UpdateClientState();
}

void ThreadedDisplayList::UpdateClientState()
{
    // Patched again on each call, since a fog value may come from a property that has changed
    // since the last play.
    if (!m_FogData.empty())
        m_FogPatch.ApplyPatchValues(m_FogData.data());
    // kFogNotRecorded matches neither branch, so a list without fog calls leaves the cached fog as
    // it was.
    if (m_FogOffset == DisplayListContext::kFogDisabled)
        m_Client.ClearCachedFogMode();
    else if (m_FogOffset >= 0)
    {
        GfxFogParams fog;
        memcpy(&fog, m_FogData.data() + m_FogOffset, kFogRecordSize);
        m_Client.SetCachedFogParams(fog);
    }
    if (m_ShadersSet)
        m_Client.SetCurrentShadersActive(m_ShaderActive);
}
