#pragma once
// ProceduralMaterial: a material whose textures the procedural engine kit computes from a package
// (SubstanceArchive) and a set of named inputs. It keeps its output textures, the description and value
// of every input, when generation happens (m_LoadingBehavior, m_Flags), and the shared linked data the
// kit computes from.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Substance/SubstanceData.h"
#include "Runtime/Substance/SubstanceInput.h"
#include "Runtime/Utilities/EngineString.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class Mutex;
class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
struct SubstanceTexture;
struct SubstanceTextureInput;

// Names the material's output cache folder.
struct Hash128
{
    UInt8 bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

// The pixels handed to the kit for one image input.
struct SubstanceTextureInputRecord
{
    Texture2D* source = nullptr;
    Image image;
    std::unique_ptr<SubstanceTextureInput> kitRecord; // zeroed until the kit asks
    UInt16* buffer16 = nullptr;                        // kMemSubstance; 16-bit conversions only

    SubstanceTextureInputRecord();
    ~SubstanceTextureInputRecord();
    SubstanceTextureInputRecord(const SubstanceTextureInputRecord&) = delete;
    SubstanceTextureInputRecord& operator=(const SubstanceTextureInputRecord&) = delete;
};

// After every texture was reloaded (a master texture limit change, a device reset): every procedural
// material's textures recreate their device textures from a new generation, baked-only materials re-upload.
void ReloadAllProceduralMaterials();

// Releases the kit handle, the linked data (unless it is the archive's stored copy) and the record.
void DestroySubstanceData(SubstanceData* data, const UInt8* archiveCopy);

// The texture each generated output goes to.
typedef std::map<ProceduralTexture*, SubstanceTexture> SubstanceOutputs;

class ProceduralMaterial : public Material
{
    REGISTER_DERIVED_CLASS(ProceduralMaterial, Material)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum Flags : UInt32
    {
        kFlagLoadTimeGenerated = 0x1, // old files only: becomes loading behaviour 1
        kFlagAnimated = 0x4,
        kFlagCloneTextures = 0x8,
        kFlagFixedSpecialInputs = 0x20, // "$outputsize" and "$randomseed" fixed at link time
        kFlagGenerateAfterLink = 0x40,
        kFlagKeepLinkedData = 0x80,
        kFlagBroken = 0x800,
        kFlagReadable = 0x1000
    };
    enum LoadingBehavior
    {
        kDoNothing = 0,
        kGenerate = 1,
        kBakeAndKeep = 2,
        kBakeAndDiscard = 3,
        kCache = 4
    };

    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    void ResolveReferences(bool threaded);
    void RebuildTextures();
    bool RebuildTexturesImmediately();
    void CloneTextures();
    ProceduralMaterial* Clone();
    // Instances for an owner are clones: they share the textures until their first rebuild clones them.
    Material* ProduceInstance() override { return Clone(); }
    ProceduralTexture* GetGeneratedTexture(const std::string& name);
    void ReleaseSubstanceData();
    // Called by the substance system's update for animated materials: sets "$time" and rebuilds every
    // m_AnimationUpdateRate milliseconds, and at once when time went backwards.
    void UpdateAnimation(float time);

    // ---- Inputs (ProceduralMaterialProperties.cpp) -----------------------------------------------------
    // Guards the values and flags of every material's inputs between the main thread and the worker.
    static Mutex& GetInputsMutex();
    // Stores a routed value: normalised, flagged changed; a fixed "$outputsize"/"$randomseed" relinks.
    void ApplyInputValue(const std::string& name, const SubstanceValue& value);
    bool HasProceduralProperty(const std::string& name);
    bool GetProceduralBoolean(const std::string& name);
    float GetProceduralFloat(const std::string& name);
    Vector4f GetProceduralVector(const std::string& name);
    int GetProceduralEnum(const std::string& name);
    Texture2D* GetProceduralTexture(const std::string& name);
    void SetProceduralBoolean(const std::string& name, bool value);
    void SetProceduralFloat(const std::string& name, float value);
    void SetProceduralVector(const std::string& name, const Vector4f& value);
    void SetProceduralEnum(const std::string& name, int index);
    void SetProceduralTexture(const std::string& name, Texture2D* texture);
    bool IsProceduralPropertyCached(const std::string& name);
    void CacheProceduralProperty(const std::string& name, bool cached);
    void ClearCache();
    void SetCacheSize(int level);
    std::string GetPreset();
    bool SetPreset(const std::string& preset);

    // ---- Linking ------------------------------------------------------------------------------------
    SubstanceArchive* GetSubstanceArchive() const { return m_SubstanceArchive; }
    PPtr<SubstanceArchive> GetSubstancePackage() const { return m_SubstancePackage; }
    void SetSubstancePackage(SubstanceArchive* archive);
    SubstanceData* GetSubstanceData() const { return m_SubstanceData; }
    void SetSubstanceData(SubstanceData* data) { m_SubstanceData = data; }
    SubstanceHandle* GetSubstanceHandle() const;
    int GetGenerationCacheLevel() const;
    void SetGenerationCacheLevel(int level);
    int GetCacheSizeLevel() const;

    // ---- Generation (on the worker) --------------------------------------------------------------------
    // True when the request carries results to upload (a broken material too, with none).
    bool Generate(SubstanceOutputs& outputs);
    void ApplyTextureInput(UInt32 inputIndex, SubstanceTextureInput& request);

    // ---- Output cache (loading behaviour 4; ProceduralOutputCache.cpp, on the worker) ---------------------
    // The download cache's folder of this material's hash, made when missing; empty without a cache.
    EngineString GetCacheFolder() const;
    // Reads every output's file into outputs and its identifier into cached; true when all came from the
    // cache (the material then generates as behaviour 1). Unreadable files are deleted.
    bool ReadOutputCache(SubstanceOutputs& outputs, std::set<UInt32>& cached);
    // Switches the material to behaviour 1 and stores the outputs not read from the cache.
    void WriteOutputCache(const SubstanceOutputs& outputs, const std::set<UInt32>& cached);

    // ---- Data ---------------------------------------------------------------------------------------
    std::vector<ProceduralTexture*>& GetTextures() { return m_TexturePointers; }
    const std::vector<PPtr<ProceduralTexture>>& GetTexturePPtrs() const { return m_Textures; }
    void SetTexturePPtrs(std::vector<PPtr<ProceduralTexture>> textures) { m_Textures = std::move(textures); }
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    SubstanceInput* FindInput(const std::string& name);
    UInt32 GetFlags() const { return m_Flags; }
    void SetFlags(UInt32 flags) { m_Flags = flags; }
    bool HasFlag(UInt32 flag) const { return (m_Flags & flag) != 0; }
    void AddFlag(UInt32 flag) { m_Flags |= flag; }
    void ClearFlag(UInt32 flag) { m_Flags &= ~flag; }
    bool IsBroken() const { return HasFlag(kFlagBroken); }
    bool IsReadable() const { return HasFlag(kFlagReadable); }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int widthLog2, int heightLog2);
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }
    int GetBatchNumber() const { return m_BatchNumber; }
    const std::vector<std::unique_ptr<SubstanceTextureInputRecord>>& GetTextureInputs() const { return m_TextureInputs; }

protected:
    ~ProceduralMaterial() override;

private:
    void RouteInputValue(const std::string& name, const SubstanceValue& value);
    void PushInputs(bool& started, bool hint, std::set<UInt32>& changed);
    void SelectOutputs(bool& started, bool hint, std::set<UInt32>& changed, const std::set<UInt32>& cached);
    bool PushInputValue(SubstanceInput& input, size_t imageInputPosition);

    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_SubstanceArchive = nullptr;
    SubstanceData* m_SubstanceData = nullptr;
    int m_Width = 9; // log2 of the output size
    int m_Height = 9;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_TexturePointers;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<std::unique_ptr<SubstanceTextureInputRecord>> m_TextureInputs;
    int m_AnimationUpdateRate = 42; // milliseconds between "$time" updates; 0 or less: none
    float m_LastAnimationTime = 0;
    UInt32 m_Flags = 0;
    int m_LoadingBehavior = kGenerate;
    int m_BatchNumber = 0;
};
