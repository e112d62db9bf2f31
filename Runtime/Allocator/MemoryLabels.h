/*
 * Generates the memory label identifiers, and a typed constant for each normal and temporary
 * label, from a single macro list. The list first fills an enum, whose trailing entries derive the
 * separator, temporary and custom ranges from the number of labels. The same list then yields
 * constants that wrap those identifiers in a small value type. Since the ranges follow from the
 * count, adding a label moves them without further edits here.
 */
#pragma once
// Memory labels: every allocation names what its memory is for. Identifiers 0 to 85 are the
// normal labels, 86 the separator, 87 to 172 the temporary variant of each normal label
// (identifier + 87), 173 and above custom labels.

#include "Runtime/Utilities/BaseTypes.h"

// A label's position is its identifier, so inserting or reordering entries renumbers those behind
// it and their temporary variants. Entries have no separators between them: the macro passed as X
// must supply its own comma or semicolon.
#define ENGINE_MEMORY_LABELS(X)                                                                              \
    X(Default)                                                                                               \
    X(Permanent)                                                                                             \
    X(NewDelete)                                                                                             \
    X(MallocFree)                                                                                            \
    X(Thread)                                                                                                \
    X(PVS)                                                                                                   \
    X(Manager)                                                                                               \
    X(DynamicGeometry) X(VertexData) X(ImmediateGeometry) X(Geometry) X(BatchedGeometry) X(Particles)        \
        X(Texture) X(Shader) X(TextureCache) X(GfxDevice) X(GfxThread) X(Animation) X(Audio) X(AudioData)    \
            X(AudioProcessing) X(FMOD) X(Font) X(Physics) X(Serialization) X(IO) X(IO2) X(ThreadStack)       \
                X(TextAsset) X(GarbageCollector) X(GLib) X(GLibImage) X(Mono) X(MonoCode) X(BaseObject)      \
                    X(Resource) X(Renderer) X(Transform) X(File) X(TempOverflow) X(Network) X(WebCam)        \
                        X(Profiler) X(MemoryProfiler) X(MemoryProfilerString) X(Skinning) X(Terrain)         \
                            X(Shadow) X(STL) X(String) X(StaticString) X(DynamicArray) X(UTF16String)        \
                                X(Utility) X(Curl) X(PoolAlloc) X(Navigation) X(AssetServerCache)            \
                                    X(TypeTree) X(ScriptManager) X(Substance) X(EditorGui) X(EditorUtility)  \
                                        X(VersionControl) X(UndoBuffer) X(AssetDatabase) X(PreviewImage)     \
                                            X(FBXImporter) X(WiiDefault1) X(WiiDefault2) X(WiiRVLAux1)       \
                                                X(WiiRVLAux2) X(WiiRenderTexture) X(WiiStrapReminder)        \
                                                    X(WiiHBM) X(WiiMovie) X(WiiInput) X(WiiNand) X(WiiVI)    \
                                                        X(WiiSkinning) X(WiiPThreads) X(PS3VideoMemory)      \
                                                            X(PS3RingBuffers) X(PS3RSXBuffers)               \
                                                                X(PS3DelayedRelease)

typedef SInt32 MemLabelIdentifier;

enum MemLabelIdentifierValues : MemLabelIdentifier
{
#define ENGINE_MEMORY_LABEL_ID(name) kMem##name##Id,
    // Each expansion ends in a comma, so the next enumerator continues the count and its value
    // equals the number of labels.
    ENGINE_MEMORY_LABELS(ENGINE_MEMORY_LABEL_ID)
#undef ENGINE_MEMORY_LABEL_ID
        kMemLabelCount,                                                 // 86 normal labels
    kMemLabelSeparatorId = kMemLabelCount,                              // "MemLabelSeperator"
    kMemFirstTempLabelId = kMemLabelSeparatorId + 1,                    // kMemDefaultTempId
    kMemLastBuiltinLabelId = kMemFirstTempLabelId + kMemLabelCount - 1, // 172
    kMemFirstCustomLabelId = kMemLastBuiltinLabelId + 1                 // 173, never has an allocator
};

// Wraps the identifier in a type of its own; the explicit constructor keeps a plain integer from
// turning into a label unnoticed. A default-constructed label holds -1, which matches no built-in
// label.
struct MemLabelId
{
    MemLabelIdentifier label = -1;

    constexpr MemLabelId() = default;
    constexpr explicit MemLabelId(MemLabelIdentifier identifier) : label(identifier) {}
    void Initialize(MemLabelIdentifier identifier) { label = identifier; }
    constexpr bool operator==(const MemLabelId& other) const { return label == other.label; }
    constexpr bool operator!=(const MemLabelId& other) const { return label != other.label; }
};

// Expects a normal identifier, 0 to 85. Texture is 13, so its temporary variant is 13 + 87 = 100.
// The input is not checked: a temporary identifier passed in would land beyond 172, among the
// custom labels.
constexpr MemLabelIdentifier GetTempLabelIdentifier(MemLabelIdentifier normal)
{
    return normal + kMemFirstTempLabelId;
}
// The range begins at the separator, so 86 gives true as well as 87 to 172; -1 and custom labels
// give false.
constexpr bool IsTempLabel(MemLabelId label)
{
    return label.label >= kMemLabelSeparatorId && label.label <= kMemLastBuiltinLabelId;
}

// kMemTexture, kMemTextureTemp, ... as constants, usable before any initializer has run.
#define ENGINE_MEMORY_LABEL_CONSTANT(name)                                                                   \
    inline constexpr MemLabelId kMem##name{kMem##name##Id};                                                  \
    inline constexpr MemLabelId kMem##name##Temp{GetTempLabelIdentifier(kMem##name##Id)};
// Being constexpr, these are initialized at compile time, so static constructors in other source
// files can use them in whatever order they run; inline lets every includer share one definition.
ENGINE_MEMORY_LABELS(ENGINE_MEMORY_LABEL_CONSTANT)
#undef ENGINE_MEMORY_LABEL_CONSTANT

// Display name of a label for reports: "Texture", "TextureTemp", "MemLabelSeperator", "Custom".
const char* GetMemoryLabelName(MemLabelId label);
