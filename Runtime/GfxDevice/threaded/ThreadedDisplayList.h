#pragma once
// Display lists of the threaded device: a recorded run of commands in the worker's own format (a byte
// copy of the command stream) plus patch records that say where, in those bytes, the current values of
// shader properties go before each play. One list therefore stays correct while material or global
// property values change.
//
// Recording (GfxDeviceClient::BeginRecording/EndRecording) writes into a DisplayListContext; the list
// copies the bytes and the records. A threaded play writes kGfxCmd_CallDisplayList and the current
// patch values into the live stream, and the worker writes them into the list's bytes before it plays
// them, so the main thread never touches bytes the worker reads. A direct play patches and plays on
// the calling thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Threads/CrossThreadStreamBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;
class TexEnv;

// One value whose current contents are written into the recorded bytes before every play.
struct GfxPatch
{
    int nameIndex;      // property name id (kept for the lookup in the global shader properties)
    const void* source; // the value's storage; null: the global shader properties hold it
    UInt32 offset;      // byte offset of the value in the recorded data
};

// A texture found outside the material's sheet (global, built-in or the default one): its prepared
// record (TexEnvUnitData: the texture data, then the matrix) is made again before every play.
struct GfxTexEnvPatch
{
    int nameIndex;
    int dimension;        // the dimension the lookup asks for
    const TexEnv* texEnv; // a built-in environment of the device; null: looked up in the global properties
    int samplerUnit;
    UInt32 offset; // of the prepared record in the recorded data
};

class GfxPatchInfo
{
public:
    // The patch kinds in the order their values travel through the stream.
    enum Kind
    {
        kFloat = 0, // 4 bytes
        kVector,    // 16 bytes
        kMatrix,    // 64 bytes
        kBuffer,    // 4 bytes
        kKindCount
    };
    static UInt32 GetValueSize(Kind kind);

    void AddPatch(Kind kind, const GfxPatch& patch) { m_Patches[kind].push_back(patch); }
    size_t GetPatchCount(Kind kind) const { return m_Patches[kind].size(); }
    void AddTexEnvPatch(const GfxTexEnvPatch& patch) { m_TexEnvPatches.push_back(patch); }
    size_t GetTexEnvPatchCount() const { return m_TexEnvPatches.size(); }
    bool IsEmpty() const;
    void Clear();

    // Appends the current value of every record to stream, kind by kind in record order (floats,
    // vectors, matrices, texture environments, buffers).
    void WritePatchValues(CrossThreadStreamBuffer& stream) const;
    // Reads the sequence WritePatchValues wrote and stores each value at its offset in data.
    void ReadPatchValues(CrossThreadStreamBuffer& stream, UInt8* data) const;
    // Writes the current values at their offsets in data directly.
    void ApplyPatchValues(UInt8* data) const;
    // Appends to this the records of other whose values lie inside [offset, offset + size), re-based
    // so that offset becomes destinationOffset.
    void CopyRange(const GfxPatchInfo& other, UInt32 offset, UInt32 size, UInt32 destinationOffset);

private:
    static void GetCurrentValue(Kind kind, const GfxPatch& patch, void* destination);
    static void GetCurrentTexEnv(const GfxTexEnvPatch& patch, void* destination);
    // Every record's value in stream order: visit(destination offset, size, write the value there).
    template <class Visit> void ForEachValue(Visit visit) const;
    dynamic_array<GfxPatch> m_Patches[kKindCount];
    dynamic_array<GfxTexEnvPatch> m_TexEnvPatches;
};

// The state of one recording level of the client (level 0 is the live queue).
struct DisplayListContext
{
    enum
    {
        kFogNotRecorded = -1, // no fog call in the recording
        kFogDisabled = -2     // the last fog call was DisableFog
    };

    CrossThreadStreamBuffer commandQueue; // the live ring in context 0, a growable buffer in context 1
    GfxPatchInfo patchInfo;
    bool recordFailed; // the recording holds something that cannot be played again
    bool shadersSet;   // SetShaders ran in this recording
    bool shadersActive[kShaderTypeCount];
    int fogParamsOffset; // kFogNotRecorded, kFogDisabled, or the offset of the last fog record

    DisplayListContext();
    // Clears the flags and the records and empties the stream (the buffer is kept).
    void Reset();
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Copies the recorded bytes, the records, the last recorded fog block and the shader flags.
    ThreadedDisplayList(GfxDeviceClient& client, const void* data, UInt32 size,
                        const DisplayListContext& context);
    ~ThreadedDisplayList() override;

    // Plays the list on the client's device: through the stream when the client records commands, else
    // at once on the calling thread. Then updates the client's cached fog and shader flags as the
    // recorded calls would have.
    void Call() override;

    // Worker side.
    UInt8* GetData() { return m_ListData.data(); }
    UInt32 GetSize() const { return UInt32(m_ListData.size()); }
    void ReadPatchValues(CrossThreadStreamBuffer& stream)
    {
        m_Patch.ReadPatchValues(stream, m_ListData.data());
    }

    const GfxPatchInfo& GetPatchInfo() const { return m_Patch; }

private:
    void UpdateClientState();

    GfxDeviceClient& m_Client;
    dynamic_array<UInt8> m_ListData;
    GfxPatchInfo m_Patch;
    dynamic_array<UInt8> m_FogData; // the last recorded fog record (32 bytes), or empty
    GfxPatchInfo m_FogPatch;        // the records inside it, re-based to m_FogData
    int m_FogOffset;                // 0 when m_FogData holds the record, else the context's -1 or -2
    bool m_ShadersSet;
    bool m_ShaderActive[kShaderTypeCount];
};
