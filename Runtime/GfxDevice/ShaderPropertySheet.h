#pragma once
// ShaderPropertySheet: the values shaders read at draw time, by property name. A shader keeps one with
// its declared defaults, each material a copy filled with its saved values, and one process-wide sheet
// holds the global values (PropertyLookup.h). Reference counted with interlocked operations: the
// threaded device holds sheets while the main thread releases them.
//
// A texture property is a TexEnv with two companion vectors named after it with "_ST" (tiling and
// offset) and "_TexelSize" appended; the entry points at their values, which live either in this sheet's
// vectors or in the device's built-in vectors.

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TexEnv.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

struct ShaderVector
{
    float values[4];
};

class ShaderPropertySheet
{
public:
    struct TexEnvEntry
    {
        std::unique_ptr<TexEnv> texEnv;
        float* st = nullptr;        // "<name>_ST"
        float* texelSize = nullptr; // "<name>_TexelSize"
    };
    // Where a matrix (or float array) lies in the float buffer.
    struct MatrixSlot
    {
        int first;
        int count;
    };

    ShaderPropertySheet() = default;
    // Copies every value; each texture environment is copied into one owned by the copy, its
    // companions resolved again in the copy. The copy has no owner.
    ShaderPropertySheet(const ShaderPropertySheet& other);
    ShaderPropertySheet& operator=(const ShaderPropertySheet&) = delete;
    virtual ~ShaderPropertySheet() = default;

    // A number no other sheet of the process has had: with the sheet's address it tells a sheet from
    // one made later at the same place.
    UInt64 GetSerial() const { return m_Serial; }

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the sheet with its last reference.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // The owner's "properties changed" flag, set whenever a texture environment of this sheet changes.
    void SetOwnerChangedFlag(bool* flag) { m_OwnerChanged = flag; }
    void MarkOwnerChanged()
    {
        if (m_OwnerChanged)
            *m_OwnerChanged = true;
    }

    // ---- Values ----------------------------------------------------------------------------------
    void SetFloat(FastPropertyName name, float value) { m_Floats[name] = value; }
    void SetVector(FastPropertyName name, const float value[4]);
    void SetVector(FastPropertyName name, float x, float y, float z, float w);
    // An absent vector is added as zeros with that component.
    void SetVectorComponent(FastPropertyName name, int component, float value);
    // count floats (16 for a matrix); a present name whose slot is too small moves to the buffer's end.
    void SetMatrix(FastPropertyName name, int count, const float* values);
    void SetBuffer(FastPropertyName name, ComputeBufferID buffer) { m_Buffers[name] = buffer; }
    void MarkColor(FastPropertyName name) { m_ColorMarks.insert(name); }

    const float* GetFloat(FastPropertyName name) const;
    const float* GetVector(FastPropertyName name) const;
    // The floats of a matrix property and their count; null when absent.
    const float* GetMatrix(FastPropertyName name, int* outCount) const;
    const ComputeBufferID* GetBuffer(FastPropertyName name) const;
    bool HasProperty(FastPropertyName name) const;
    bool IsColorProperty(FastPropertyName name) const { return m_ColorMarks.count(name) == 1; }

    // ---- Texture environments ---------------------------------------------------------------------
    TexEnv* GetTexEnv(FastPropertyName name) const;
    const TexEnvEntry* GetTexEnvEntry(FastPropertyName name) const;
    // The entry, made with a default environment (and its companions) when absent.
    TexEnvEntry& GetOrCreateTexEnv(FastPropertyName name);
    // Adds (or replaces) the environment of a declared texture property.
    TexEnv& SetTexEnv(FastPropertyName name, const TexEnv& texEnv);

    void SetTexture(FastPropertyName name, TexEnvTexture* texture);
    // The same on the entry of name, looked up by the caller (GetOrCreateTexEnv): entries stay where
    // they are for the sheet's life, so a caller setting one name again and again looks it up once.
    void SetTexture(FastPropertyName name, TexEnvEntry& entry, TexEnvTexture* texture);
    void SetTextureWithPlacement(FastPropertyName name, TexEnvTexture* texture, float scaleX, float scaleY,
                                 float offsetX, float offsetY, float pivotX, float pivotY, float rotation);
    // A device texture without a texture object; always two-dimensional.
    void SetTextureID(FastPropertyName name, TextureID texture, int dataWidth, int dataHeight, float texelWidth,
                      float texelHeight, float uvScaleX, float uvScaleY);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureRotation(FastPropertyName name, float degrees);
    void SetTexturePlacementComponent(FastPropertyName name, int component, float value);

    // For every float and vector of start: t x end + (1 - t) x start (0 where end lacks the name).
    void LerpProperties(const ShaderPropertySheet& start, const ShaderPropertySheet& end, float t);
    // The memory estimate of the statistics: a fixed size plus a fixed size per entry.
    size_t GetMemoryEstimate() const;

    const std::map<FastPropertyName, float>& GetFloats() const { return m_Floats; }
    const std::map<FastPropertyName, ShaderVector>& GetVectors() const { return m_Vectors; }
    const std::map<FastPropertyName, TexEnvEntry>& GetTexEnvs() const { return m_TexEnvs; }

private:
    void ResolveTexEnvCompanions(FastPropertyName name, TexEnvEntry& entry);
    float* ResolveCompanion(FastPropertyName name, const char* suffix, const float initial[4]);
    void AssignTexture(FastPropertyName name, TexEnvEntry& entry, TexEnvTexture* texture);

    static UInt64 NextSerial();

    std::atomic<int> m_RefCount{1};
    UInt64 m_Serial = NextSerial();
    std::map<FastPropertyName, float> m_Floats;
    std::map<FastPropertyName, ShaderVector> m_Vectors; // map nodes never move: companions point in
    std::map<FastPropertyName, MatrixSlot> m_Matrices;
    std::vector<float> m_FloatBuffer;
    std::map<FastPropertyName, TexEnvEntry> m_TexEnvs;
    std::multiset<FastPropertyName> m_ColorMarks;
    std::map<FastPropertyName, ComputeBufferID> m_Buffers;
    bool* m_OwnerChanged = nullptr;
};
