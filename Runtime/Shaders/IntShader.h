#pragma once
// IntShader: the runtime form of a parsed shader: its subshaders (each a list of passes) plus what the
// whole shader declares. After parsing it decides which subshaders run on the device, which one is
// active under the level-of-detail limit, which serves each render path, and the render queue.

#include "Runtime/Shaders/ShaderPass.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class IntShader;
class ShaderErrorList;
class ShaderPropertySheet;

enum ShaderLightMode
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeCount
};

enum
{
    kRenderPathCount = 4 // VertexLit, VertexLightmapped, Forward, Prepass
};

// The shaders' own lookup of other shaders by name, for fallbacks, dependencies and use passes; the
// shader assets install it. dependencies is the asset's dependency list, passed through.
typedef IntShader* (*FindDependencyShaderFunction)(const std::string& name, void* dependencies, bool baked);
// Empties the asset's dependency list before a build records what its lookups find again.
typedef void (*ClearDependencyListFunction)(void* dependencies);
void SetFindDependencyShader(FindDependencyShaderFunction find, ClearDependencyListFunction clear = nullptr);
IntShader* FindDependencyShader(const std::string& name, void* dependencies, bool baked);
void ClearDependencyList(void* dependencies);

// The render queue a QUEUE tag value names ("Transparent+1" is 3001); false when it names none.
bool ParseRenderQueue(const std::string& text, int& outQueue);

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Takes the caller's reference.
    void AddPass(ShaderPass* pass) { m_Passes.push_back(pass); ++m_PassCount; }
    // Shares the pass as the first one (the error shader's pass before a subshader kept only for its
    // shadow passes).
    void InsertPassInFront(ShaderPass* pass);
    // Drops unsupported passes under the rules below; false when the subshader cannot be used.
    bool Validate(const ShaderPropertySheet* defaults);
    void ComputeRenderPaths();
    void ComputeNeededChannels(const ShaderPropertySheet* defaults);
    ShaderPass* FindPassWithLightMode(int lightMode) const;
    // A subshader sharing the source's passes, for a fallback.
    static SubShader* CopyForFallback(const SubShader& source);

    const std::vector<ShaderPass*>& GetPasses() const { return m_Passes; }
    int GetPassCount() const { return m_PassCount; }
    std::map<int, int> tags;
    int lod = 0;
    std::vector<int> usedProperties; // FastPropertyName ids the passes read
    UInt32 neededChannels = 0;
    int renderPaths = 0; // bit per render path
    bool hasForwardAddPass = false;
    bool forwardAddShadows = false;
    bool keptForShadowPasses = false;
    bool castsShadows = true;
    ShaderPass* shadowCasterPass = nullptr;
    ShaderPass* shadowCollectorPass = nullptr;

private:
    std::vector<ShaderPass*> m_Passes; // one reference each
    int m_PassCount = 0;               // passes materials draw (unsupported shadow passes not counted)
};

class IntShader
{
public:
    IntShader() = default;
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;
    // Exchanges the parsed contents, so a form that others point to can be rebuilt in place.
    void Swap(IntShader& other);

    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    const std::vector<SubShader*>& GetSubShaders() const { return m_SubShaders; }
    SubShader& GetActiveSubShader() { return *m_SubShaders[m_ActiveSubShader]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    int GetBestSubShader(int renderPath) const { return m_Best[renderPath]; }
    int GetRenderQueue() const { return m_RenderQueue; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod);
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    // The value id of a tag: of the active subshader only, or of the first subshader that has it.
    int GetTag(int tagID, bool currentSubShaderOnly) const;

    void PostLoad();
    void ResolveDependencies(void* dependencies, bool baked, ShaderErrorList& errors);
    void ResolveFallback(void* dependencies, bool baked);

    // Takes the caller's reference.
    void SetDefaultProperties(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;

private:
    std::vector<SubShader*> m_SubShaders;
    int m_Best[kRenderPathCount] = {-1, -1, -1, -1};
    int m_ActiveSubShader = 0;
    int m_RenderQueue = 2000;
    int m_MaximumLOD = -1; // -1: the global maximum
    bool m_IgnoreProjector = false;
    ShaderPropertySheet* m_DefaultProperties = nullptr;
};

// The global maximum level of detail that shaders without their own follow.
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);
