#pragma once
// ShaderPropertySheet: the values shaders read at draw time, by property name. A shader keeps one with
// its declared defaults; the build fills it with floats, vectors (colours marked) and texture
// environments as the shader text declares them. Reference counted: passes and the threaded device
// hold sheets while the main thread releases them.

#include "Runtime/Shaders/FastPropertyName.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>

// A texture slot as a property declares it: the dimension it accepts, how its coordinates are generated
// and which texture stands in while none is assigned.
class TexEnv
{
public:
    int boundDimension = 0;
    int declaredDimension = 5; // any
    int texGenMode = 0;
    FastPropertyName defaultTextureName; // e.g. "white"
    FastPropertyName matrixName;         // the texture matrix comes from this property when set
    bool identityMatrix = true;
};

struct ShaderVector
{
    float values[4];
};

class ShaderPropertySheet
{
public:
    ShaderPropertySheet() = default;
    virtual ~ShaderPropertySheet() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the sheet with its last reference.
    void Release();

    void SetFloat(FastPropertyName name, float value) { m_Floats[name] = value; }
    void SetVector(FastPropertyName name, const float value[4]);
    void MarkColor(FastPropertyName name) { m_ColorMarks.insert(name); }
    // Adds (or replaces) the texture environment of a declared texture property.
    TexEnv& SetTexEnv(FastPropertyName name, const TexEnv& texEnv);

    const float* GetFloat(FastPropertyName name) const;
    const float* GetVector(FastPropertyName name) const;
    const TexEnv* GetTexEnv(FastPropertyName name) const;
    bool HasProperty(FastPropertyName name) const;
    bool IsColorProperty(FastPropertyName name) const { return m_ColorMarks.count(name) == 1; }

private:
    std::atomic<int> m_RefCount{1};
    std::map<FastPropertyName, float> m_Floats;
    std::map<FastPropertyName, ShaderVector> m_Vectors;
    std::map<FastPropertyName, std::unique_ptr<TexEnv>> m_TexEnvs;
    std::multiset<FastPropertyName> m_ColorMarks;
};
