// Bindings of ZeltaEngine.TerrainData: a terrain data made by a script, its users, its heightmap, its
// splat maps and its trees. Every rectangle a script names is checked here before the data is read or
// written: the native side trusts its callers, and a bad rectangle writes nothing.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// Connects script calls on a terrain data to the native object's heightmap, splat, detail and tree
// databases. A call arrives with the managed self, which is resolved to the native data;
// rectangles, arrays and null arguments are then checked, and the work is handed to the database
// concerned. Lists cross either as raw copies, for numbers and tree instances, or field by field,
// for prototypes. Two parallel tables at the end pair each managed name with its function, and the
// register function hands both to the runtime. The functions keep no state of their own between
// calls.
const char kHeightsOutOfBounds[] = "Trying to access out-of-bounds terrain height information.";

TerrainData& TerrainDataOf(MonoObject* self)
{
    // Bindings that work on existing data reach it through here, directly or by way of the
    // heightmap, splat, detail and tree helpers. Creation cannot, as its wrapper has no native
    // object yet.
    return ResolveSelf<TerrainData>(self);
}

Heightmap& TerrainHeightmapOf(MonoObject* self)
{
    // The heightmap is returned by reference, so a setter called on the result changes the terrain
    // data itself.
    return TerrainDataOf(self).GetHeightmap();
}

// A rectangle of heightmap samples must lie on the grid; the base is checked before self is resolved.
Heightmap& CheckedHeightRectangle(MonoObject* self, int xBase, int yBase, int width, int height)
{
    // Only the signs can be judged without the heightmap, so a negative base raises before self is
    // looked at.
    if (xBase < 0 || yBase < 0)
        RaiseZeltaException("%s", kHeightsOutOfBounds);
    Heightmap& heightmap = TerrainHeightmapOf(self);
    // The sums are made in 64 bits because a large base plus a width could overflow an int and
    // pass as a negative number. On a grid 513 samples wide, base 500 with width 13 ends at 513
    // and is accepted, while width 14 ends at 514 and raises. An empty rectangle may start right
    // at the edge: base 513 with width 0 passes.
    if (width < 0 || height < 0 || SInt64(xBase) + width > heightmap.GetWidth() ||
        SInt64(yBase) + height > heightmap.GetHeight())
        RaiseZeltaException("%s", kHeightsOutOfBounds);
    // Reached only when the whole rectangle lies on the grid, as the callers rely on the raise not
    // returning. They pass the same numbers on without testing them again.
    return heightmap;
}

void TerrainData_Internal_Create(MonoObject* self)
{
    // This comes before the native object is made, so that a raise at this point has no half-made
    // terrain data to leave behind.
    RequireWrapperToConnect(self);
    TerrainData* data = Object::Produce<TerrainData>();
    data->Reset();
    // The resolution is set after Reset, so that Reset cannot replace it. A script gives the real
    // size later through heightmapResolution.
    data->GetHeightmap().SetResolution(0);
    ConnectScriptingWrapperToObject(self, data);
    // Waking comes last, when the data has its starting values and its wrapper is connected, so
    // code run by it finds a complete object.
    data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingBool TerrainData_HasUser(MonoObject* self, MonoObject* user)
{
    // Users are game objects. The argument is a wrapper like self, and has to be resolved to its
    // native object before the data can look for it.
    return TerrainDataOf(self).HasUser(ResolveScriptingWrapper<GameObject>(user));
}

void TerrainData_AddUser(MonoObject* self, MonoObject* user)
{
    TerrainDataOf(self).AddUser(ResolveScriptingWrapper<GameObject>(user));
}

void TerrainData_RemoveUser(MonoObject* self, MonoObject* user)
{
    TerrainDataOf(self).RemoveUser(ResolveScriptingWrapper<GameObject>(user));
}

// ---- heightmap ----------------------------------------------------------------------------------------

int TerrainData_Get_heightmapWidth(MonoObject* self)
{
    // Also bound as get_heightmapResolution, so the resolution a script reads is the width of the
    // grid in samples.
    return TerrainHeightmapOf(self).GetWidth();
}

int TerrainData_Get_heightmapHeight(MonoObject* self)
{
    return TerrainHeightmapOf(self).GetHeight();
}

void TerrainData_Set_heightmapResolution(MonoObject* self, int resolution)
{
    // The value goes to the heightmap as given. A script that wants to know the adjusted size
    // beforehand can ask through GetAdjustedSize.
    TerrainHeightmapOf(self).SetResolution(resolution);
}

Vector3f TerrainData_Get_heightmapScale(MonoObject* self)
{
    return TerrainHeightmapOf(self).GetScale();
}

void TerrainData_INTERNAL_get_size(MonoObject* self, Vector3f* size)
{
    *size = TerrainHeightmapOf(self).GetSize();
}

void TerrainData_INTERNAL_set_size(MonoObject* self, const Vector3f* size)
{
    // The size crosses by pointer in both directions: the getter writes through the caller's
    // pointer, and this setter reads through it during the call.
    TerrainHeightmapOf(self).SetSize(*size);
}

float TerrainData_GetHeight(MonoObject* self, int x, int y)
{
    return TerrainHeightmapOf(self).GetHeight(x, y);
}

float TerrainData_GetInterpolatedHeight(MonoObject* self, float x, float y)
{
    // The coordinates are floats here, where GetHeight takes whole sample indices, because the
    // point may fall between samples.
    return TerrainHeightmapOf(self).GetInterpolatedHeight(x, y);
}

MonoArray* TerrainData_GetHeights(MonoObject* self, int xBase, int yBase, int width, int height)
{
    // The check has to come before the allocation below, which would otherwise be asked for a
    // negative or huge size.
    const Heightmap& heightmap = CheckedHeightRectangle(self, xBase, yBase, width, height);
    // Height is the first dimension, so a script reads heights[y, x]. The last dimension runs
    // fastest in a managed array: with width 4, the sample at y 2 and x 3 is element 2 * 4 + 3 =
    // 11.
    MonoArray* heights = ScriptingArrayNew2D(mono_get_single_class(), height, width);
    // The native side writes straight into the managed array's storage, so the array must have
    // been made with exactly width * height floats of four bytes.
    heightmap.GetHeights(xBase, yBase, width, height, static_cast<float*>(GetScriptingArrayStart(heights)));
    return heights;
}

// The array is the script's [height, width] block; one of another size writes nothing.
void SetTerrainHeights(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* heights,
                       bool delayLod)
{
    // The rectangle is checked first, so a script that passes both a bad rectangle and a null
    // array gets the out-of-bounds message.
    Heightmap& heightmap = CheckedHeightRectangle(self, xBase, yBase, width, height);
    if (heights == nullptr)
        RaiseNullException("(null)");
    // The native side reads width * height floats from a bare pointer and cannot tell where the
    // array ends. A 3 x 2 rectangle therefore needs 6 values; 5 or 7 raise before any height is
    // changed.
    if (SInt64(GetScriptingArraySize(heights)) != SInt64(width) * height)
        RaiseArgumentException("The heights array holds %d values where %d x %d were given",
                               GetScriptingArraySize(heights), width, height);
    heightmap.SetHeights(xBase, yBase, width, height,
                         static_cast<const float*>(GetScriptingArrayStart(heights)), delayLod);
    // Trees stand on the terrain, so new heights call for new tree positions. A delayed edit skips
    // this step along with the level of detail, which keeps repeated edits cheap; tree positions
    // can be brought up to date afterwards through RecalculateTreePositions.
    if (!delayLod)
        TerrainDataOf(self).GetTreeDatabase().RecalculateTreePositions();
}

void TerrainData_Internal_SetHeights(MonoObject* self, int xBase, int yBase, int width, int height,
                                     MonoArray* heights)
{
    // The immediate form: the level of detail is not delayed, and the tree positions are
    // recalculated before the call returns.
    SetTerrainHeights(self, xBase, yBase, width, height, heights, false);
}

void TerrainData_Internal_SetHeightsDelayLOD(MonoObject* self, int xBase, int yBase, int width, int height,
                                             MonoArray* heights)
{
    // The delayed form, for a run of edits that is followed by one ComputeDelayedLod.
    SetTerrainHeights(self, xBase, yBase, width, height, heights, true);
}

MonoArray* TerrainData_ComputeDelayedLod(MonoObject* self)
{
    // The number of patches is known only after the heightmap has done its work, so they are
    // gathered in a vector first and the managed array is sized from it.
    std::vector<int> patches;
    TerrainHeightmapOf(self).ComputeDelayedLod(patches);
    MonoArray* result = mono_array_new(mono_domain_get(), mono_get_int32_class(), patches.size());
    // With no patches the vector's data pointer may be null, which memcpy does not allow even for
    // zero bytes. The script then receives an empty array, not null.
    if (!patches.empty())
        std::memcpy(GetScriptingArrayStart(result), patches.data(), patches.size() * sizeof(int));
    return result;
}

float TerrainData_GetSteepness(MonoObject* self, float x, float y)
{
    return TerrainHeightmapOf(self).GetSteepness(x, y);
}

Vector3f TerrainData_GetInterpolatedNormal(MonoObject* self, float x, float y)
{
    return TerrainHeightmapOf(self).GetInterpolatedNormal(x, y);
}

int TerrainData_GetAdjustedSize(MonoObject*, int size)
{
    // The answer depends on the size alone, so self is neither named nor resolved.
    return Heightmap::GetAdjustedSize(size);
}

// ---- splat maps ---------------------------------------------------------------------------------------

SplatDatabase& SplatsOf(MonoObject* self)
{
    return TerrainDataOf(self).GetSplatDatabase();
}

int TerrainData_Get_alphamapLayers(MonoObject* self)
{
    // One layer per splat prototype, so setting the prototypes changes this number and with it the
    // array size that SetAlphamaps expects.
    return int(SplatsOf(self).GetSplatPrototypes().size());
}

// A block of alphamap cells must lie inside the alphamap.
SplatDatabase& CheckedAlphamapBlock(MonoObject* self, int x, int y, int width, int height)
{
    SplatDatabase& splats = SplatsOf(self);
    const int resolution = splats.GetAlphamapResolution();
    // The base must name an existing cell, which is stricter than the heightmap check: with
    // resolution 512, base 512 raises even for an empty block. When the resolution is 0, every
    // base raises.
    if (x < 0 || y < 0 || x >= resolution || y >= resolution)
        RaiseArgumentException("X or Y base out of bounds");
    // Added in 64 bits so that a large width cannot wrap round. With resolution 512 and x 500,
    // width 12 ends at 512 and fits, and width 13 raises.
    if (width < 0 || height < 0 || SInt64(x) + width > resolution || SInt64(y) + height > resolution)
        RaiseArgumentException("Width or height out of bounds");
    return splats;
}

MonoArray* TerrainData_GetAlphamaps(MonoObject* self, int x, int y, int width, int height)
{
    const SplatDatabase& splats = CheckedAlphamapBlock(self, x, y, width, height);
    // The layer count is read once, and the same number both sizes the array and decides whether
    // there is anything to read.
    const int layers = int(splats.GetSplatPrototypes().size());
    // The array is [height, width, layers], so the weights of one cell lie next to each other.
    // With width 4 and 3 layers, the cell at y 1, x 2 starts at element (1 * 4 + 2) * 3 = 18.
    MonoArray* map = ScriptingArrayNew3D(mono_get_single_class(), height, width, layers);
    // Without splat prototypes the array has no elements, and it is returned empty without asking
    // the database to fill it.
    if (layers > 0)
        splats.GetAlphamaps(x, y, width, height, static_cast<float*>(GetScriptingArrayStart(map)));
    return map;
}

void TerrainData_Internal_SetAlphamaps(MonoObject* self, int x, int y, int width, int height, MonoArray* map)
{
    if (map == nullptr)
        RaiseNullException("(null)");
    SplatDatabase& splats = CheckedAlphamapBlock(self, x, y, width, height);
    // The layer count comes from the prototypes as they are now. A 4 x 4 block with 3 layers needs
    // 48 floats; if a fourth prototype was added after the script made its array, 64 are expected
    // and the call raises. The product is made in 64 bits, so it cannot wrap to a number that
    // happens to match.
    const SInt64 expected = SInt64(width) * height * SInt64(splats.GetSplatPrototypes().size());
    if (SInt64(GetScriptingArraySize(map)) != expected)
        RaiseArgumentException("Float array size wrong (layers changed?)");
    splats.SetAlphamaps(x, y, width, height, static_cast<const float*>(GetScriptingArrayStart(map)));
}

int TerrainData_Get_alphamapResolution(MonoObject* self)
{
    // Also bound as get_alphamapWidth and get_alphamapHeight, since the alphamap is square.
    return SplatsOf(self).GetAlphamapResolution();
}

void TerrainData_Set_alphamapResolution(MonoObject* self, int resolution)
{
    SplatsOf(self).SetAlphamapResolution(resolution);
}

int TerrainData_Get_baseMapResolution(MonoObject* self)
{
    return SplatsOf(self).GetBaseMapResolution();
}

void TerrainData_Set_baseMapResolution(MonoObject* self, int resolution)
{
    SplatsOf(self).SetBaseMapResolution(resolution);
}

void TerrainData_RecalculateBasemapIfDirty(MonoObject* self)
{
    SplatsOf(self).RecalculateBasemapIfDirty();
}

void TerrainData_SetBasemapDirty(MonoObject* self, ScriptingBool dirty)
{
    // The flag arrives in the scripting layer's own boolean type and is turned into a native one
    // here. Both values are passed on, so a script can clear the dirty mark as well as set it.
    SplatsOf(self).SetBasemapDirty(ScriptingBoolIsTrue(dirty));
}

MonoObject* TerrainData_GetAlphamapTexture(MonoObject* self, int index)
{
    // The database hands out a native texture; a script can only hold its managed counterpart, so
    // it is converted on the way out.
    return ObjectToScriptingObject(SplatsOf(self).GetAlphaTexture(index));
}

int TerrainData_Get_alphamapTextureCount(MonoObject* self)
{
    // This counts textures, while alphamapLayers counts splat prototypes. A loop over
    // GetAlphamapTexture must be bounded by this number and not by the layers.
    return int(SplatsOf(self).GetAlphaTextures().size());
}

// A field of a managed prototype (splat or tree), found by name.
template <class T> T* PrototypeField(MonoObject* prototype, const char* name)
{
    // The name must be spelled as in the managed class, and T must have the layout of that field,
    // because the cast below checks neither.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(prototype), name);
    // Mono counts the offset of an instance field from the start of the object, header included,
    // so it is added to the object pointer itself. The result points into the managed object and
    // is for use at once, not for keeping.
    return reinterpret_cast<T*>(reinterpret_cast<char*>(prototype) + mono_field_get_offset(field));
}

// A managed array of new prototypes of prototypeClass, one per record, each filled by fill(prototype, record).
template <class Record, class Fill>
MonoArray* NewPrototypeArray(MonoClass* prototypeClass, const std::vector<Record>& records, Fill fill)
{
    // Each call makes a new array of new objects. A script that changes a prototype it got here
    // changes only its copy, and must assign the array back for the terrain to see it.
    MonoArray* array = mono_array_new(mono_domain_get(), prototypeClass, records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        MonoObject* prototype = mono_object_new(mono_domain_get(), prototypeClass);
        fill(prototype, records[i]);
        // The elements are references to managed objects, so they are stored through the
        // collector's write barrier. A plain store could hide the new prototype from the
        // collector, which might then free it while the array still refers to it.
        mono_gc_wbarrier_set_arrayref(array, static_cast<MonoObject**>(GetScriptingArrayStart(array)) + i,
                                      prototype);
    }
    return array;
}

// The records read from a managed prototype array by read(prototype, record). Every element is checked
// before the records are made, so a raise leaves nothing behind.
template <class Record, class Read> std::vector<Record> ReadPrototypeArray(MonoArray* value, Read read)
{
    if (value == nullptr)
        RaiseNullException("(null)");
    // The elements are object references, so the array's storage is read as a list of pointers.
    MonoObject* const* elements = static_cast<MonoObject* const*>(GetScriptingArrayStart(value));
    const int count = GetScriptingArraySize(value);
    for (int i = 0; i < count; ++i)
        if (elements[i] == nullptr)
            RaiseNullException("(null)");
    // Records start out default-made, so a member that read does not set keeps its default. An
    // empty array gives an empty list, which the setters pass on like any other.
    std::vector<Record> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        read(elements[i], records[size_t(i)]);
    return records;
}

MonoArray* TerrainData_Get_splatPrototypes(MonoObject* self)
{
    // The array's class comes from the common classes and must be the one that has the fields
    // named below.
    return NewPrototypeArray(
        GetMonoManager().GetCommonClasses().splatPrototype, SplatsOf(self).GetSplatPrototypes(),
        [](MonoObject* prototype, const SplatPrototype& record)
        {
            // The two textures are references and need the write barrier. The tile size and offset
            // are plain numbers, so they are assigned directly.
            mono_gc_wbarrier_generic_store(PrototypeField<MonoObject*>(prototype, "m_Texture"),
                                           StoredReferenceToScriptingObject(record.texture, "texture"));
            mono_gc_wbarrier_generic_store(PrototypeField<MonoObject*>(prototype, "m_NormalMap"),
                                           StoredReferenceToScriptingObject(record.normalMap, "normalMap"));
            *PrototypeField<Vector2f>(prototype, "m_TileSize") = record.tileSize;
            *PrototypeField<Vector2f>(prototype, "m_TileOffset") = record.tileOffset;
        });
}

void TerrainData_Set_splatPrototypes(MonoObject* self, MonoArray* value)
{
    SplatDatabase& splats = SplatsOf(self); // before the records: a raise would lose them
    std::vector<SplatPrototype> records = ReadPrototypeArray<SplatPrototype>(
        value,
        [](MonoObject* prototype, SplatPrototype& record)
        {
            // The managed field holds a wrapper, while the record refers to the native texture, so
            // each reference is resolved on the way in.
            record.texture = ResolveScriptingWrapper<Texture2D>(*PrototypeField<MonoObject*>(prototype, "m_Texture"));
            record.normalMap =
                ResolveScriptingWrapper<Texture2D>(*PrototypeField<MonoObject*>(prototype, "m_NormalMap"));
            // These names must stay the same as in the getter. A field handled in only one of the
            // two would be lost when a script reads the prototypes and assigns them back.
            record.tileSize = *PrototypeField<Vector2f>(prototype, "m_TileSize");
            record.tileOffset = *PrototypeField<Vector2f>(prototype, "m_TileOffset");
        });
    // The list is handed over whole and only after every element has been read, so the database
    // never sees part of an assignment.
    splats.SetSplatPrototypes(records);
}

DetailDatabase& DetailsOf(MonoObject* self)
{
    return TerrainDataOf(self).GetDetailDatabase();
}

// The single list of the waving grass properties. The accessors, the names and the function
// entries are all made from it, so a new row here reaches both tables in the same place.
#define WAVING_GRASS_PROPERTIES(X)                                                                           \
    X(wavingGrassStrength, WavingGrassStrength)                                                              \
    X(wavingGrassAmount, WavingGrassAmount)                                                                  \
    X(wavingGrassSpeed, WavingGrassSpeed)
// Makes a getter and a setter for one row. For wavingGrassSpeed these are
// TerrainData_Get_wavingGrassSpeed, which calls GetWavingGrassSpeed, and
// TerrainData_Set_wavingGrassSpeed, which calls SetWavingGrassSpeed.
#define WAVING_GRASS_ACCESSORS(name, Method)                                                                 \
    float TerrainData_Get_##name(MonoObject* self)                                                           \
    {                                                                                                        \
        return DetailsOf(self).Get##Method();                                                                \
    }                                                                                                        \
    void TerrainData_Set_##name(MonoObject* self, float value)                                               \
    {                                                                                                        \
        DetailsOf(self).Set##Method(value);                                                                  \
    }
// Getter first, then setter, the same order as in WAVING_GRASS_FUNCTIONS; changing one alone would
// bind reads to the setter. The trailing comma lets the next table entry follow directly.
#define WAVING_GRASS_NAMES(name, Method)                                                                     \
    "ZeltaEngine.TerrainData::get_" #name, "ZeltaEngine.TerrainData::set_" #name,
// Makes the two function entries that stand opposite the two names of the same row.
#define WAVING_GRASS_FUNCTIONS(name, Method)                                                                 \
    BINDING_FUNCTION(TerrainData_Get_##name), BINDING_FUNCTION(TerrainData_Set_##name),

// The accessors are defined here, ahead of the function table that refers to them. No semicolon is
// needed, since each row expands to complete functions.
WAVING_GRASS_PROPERTIES(WAVING_GRASS_ACCESSORS)

void TerrainData_INTERNAL_get_wavingGrassTint(MonoObject* self, ColorRGBAf* tint)
{
    *tint = DetailsOf(self).GetWavingGrassTint();
}

void TerrainData_INTERNAL_set_wavingGrassTint(MonoObject* self, const ColorRGBAf* tint)
{
    // The tint is not in the property list because a colour crosses by pointer, while the listed
    // properties are single floats passed by value.
    DetailsOf(self).SetWavingGrassTint(*tint);
}

// Also the detail width and height: the grid is square.
int TerrainData_Get_detailResolution(MonoObject* self)
{
    const DetailDatabase& details = DetailsOf(self);
    // The database keeps patches and samples per patch, and the resolution is their product: 64
    // patches of 16 samples give 1024.
    return details.GetPatchCount() * details.GetPatchSamples();
}

int TerrainData_Get_detailResolutionPerPatch(MonoObject* self)
{
    return DetailsOf(self).GetPatchSamples();
}

void TerrainData_SetDetailResolution(MonoObject* self, int detailResolution, int resolutionPerPatch)
{
    // A script reads back the patch count times the samples per patch, so the resolution it sees
    // follows from what the database made of these two numbers.
    DetailsOf(self).SetDetailResolution(detailResolution, resolutionPerPatch);
}

void TerrainData_ResetDirtyDetails(MonoObject* self)
{
    DetailsOf(self).ResetDirtyDetails();
}

void TerrainData_RefreshPrototypes(MonoObject* self)
{
    TerrainData& terrain = TerrainDataOf(self);
    // Details and trees both have prototypes made from game objects, so both databases are
    // refreshed. The splat database is not touched.
    terrain.GetDetailDatabase().RefreshPrototypes();
    terrain.GetTreeDatabase().RefreshPrototypes();
}

MonoArray* TerrainData_Get_detailPrototypes(MonoObject* self)
{
    return NewPrototypeArray(
        GetMonoManager().GetCommonClasses().detailPrototype, DetailsOf(self).GetDetailPrototypes(),
        [](MonoObject* prototype, const DetailPrototype& record)
        {
            // As with the splat prototypes, the two references go through the write barrier, and
            // the colours, floats and ints after them are plain assignments.
            mono_gc_wbarrier_generic_store(PrototypeField<MonoObject*>(prototype, "m_Prototype"),
                                           StoredReferenceToScriptingObject(record.prototype, "prototype"));
            mono_gc_wbarrier_generic_store(
                PrototypeField<MonoObject*>(prototype, "m_PrototypeTexture"),
                StoredReferenceToScriptingObject(record.prototypeTexture, "prototypeTexture"));
            *PrototypeField<ColorRGBAf>(prototype, "m_HealthyColor") = record.healthyColor;
            *PrototypeField<ColorRGBAf>(prototype, "m_DryColor") = record.dryColor;
            *PrototypeField<float>(prototype, "m_MinWidth") = record.minWidth;
            *PrototypeField<float>(prototype, "m_MaxWidth") = record.maxWidth;
            *PrototypeField<float>(prototype, "m_MinHeight") = record.minHeight;
            *PrototypeField<float>(prototype, "m_MaxHeight") = record.maxHeight;
            *PrototypeField<float>(prototype, "m_NoiseSpread") = record.noiseSpread;
            *PrototypeField<float>(prototype, "m_BendFactor") = record.bendFactor;
            *PrototypeField<int>(prototype, "m_RenderMode") = record.renderMode;
            *PrototypeField<int>(prototype, "m_UsePrototypeMesh") = record.usePrototypeMesh;
        });
}

// The lightmap factor does not cross: every prototype set from a script takes the default.
void TerrainData_Set_detailPrototypes(MonoObject* self, MonoArray* value)
{
    DetailDatabase& details = DetailsOf(self); // before the records: a raise would lose them
    std::vector<DetailPrototype> records = ReadPrototypeArray<DetailPrototype>(
        value,
        [](MonoObject* prototype, DetailPrototype& record)
        {
            // A detail can carry a game object, a texture or both references; each is resolved
            // here, and usePrototypeMesh crosses beside them as a number.
            record.prototype = ResolveScriptingWrapper<GameObject>(*PrototypeField<MonoObject*>(prototype, "m_Prototype"));
            record.prototypeTexture =
                ResolveScriptingWrapper<Texture2D>(*PrototypeField<MonoObject*>(prototype, "m_PrototypeTexture"));
            record.healthyColor = *PrototypeField<ColorRGBAf>(prototype, "m_HealthyColor");
            record.dryColor = *PrototypeField<ColorRGBAf>(prototype, "m_DryColor");
            record.minWidth = *PrototypeField<float>(prototype, "m_MinWidth");
            record.maxWidth = *PrototypeField<float>(prototype, "m_MaxWidth");
            record.minHeight = *PrototypeField<float>(prototype, "m_MinHeight");
            record.maxHeight = *PrototypeField<float>(prototype, "m_MaxHeight");
            record.noiseSpread = *PrototypeField<float>(prototype, "m_NoiseSpread");
            record.bendFactor = *PrototypeField<float>(prototype, "m_BendFactor");
            record.renderMode = *PrototypeField<int>(prototype, "m_RenderMode");
            // Read as a whole int, as the getter writes it, so the managed field must be four
            // bytes wide. The field names in this list must match those in the getter.
            record.usePrototypeMesh = *PrototypeField<int>(prototype, "m_UsePrototypeMesh");
        });
    details.SetDetailPrototypes(records);
}

void TerrainData_RemoveDetailPrototype(MonoObject* self, int index)
{
    DetailsOf(self).RemoveDetailPrototype(index);
}

// A rectangle of detail cells must reach the detail grid: one wholly beside it read and wrote nothing, and
// the script was not told. One that overhangs an edge keeps the cells inside. Without a grid the database
// says so itself.
void CheckDetailRectangleReachesTheGrid(const DetailDatabase& details, int xBase, int yBase, int width,
                                        int height)
{
    // Calculated as in the detailResolution getter, so the limit tested here is the number a
    // script can read.
    const int resolution = details.GetPatchCount() * details.GetPatchSamples();
    if (resolution <= 0)
        return;
    // The far ends matter only for a negative base. On a grid of 1024, x -5 with width 5 ends at 0
    // and raises, while width 6 still covers column 0 and passes. An x of 1023 passes with any
    // width. The sums are made in 64 bits because a negative base and a negative width could
    // overflow an int.
    if (xBase >= resolution || yBase >= resolution || (xBase < 0 && SInt64(xBase) + width <= 0) ||
        (yBase < 0 && SInt64(yBase) + height <= 0))
        RaiseArgumentException(
            "X or Y base out of bounds: a %d x %d rectangle at (%d, %d) lies outside the detail grid (%d x %d)",
            width, height, xBase, yBase, resolution, resolution);
}

MonoArray* TerrainData_GetSupportedLayers(MonoObject* self, int xBase, int yBase, int totalWidth,
                                          int totalHeight)
{
    const DetailDatabase& details = DetailsOf(self);
    CheckDetailRectangleReachesTheGrid(details, xBase, yBase, totalWidth, totalHeight);
    // The database is asked twice. This first call has no destination and yields only the number
    // of layers, which sizes the array.
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    MonoArray* layers = mono_array_new(mono_domain_get(), mono_get_int32_class(), size_t(count));
    // The second call must use the same rectangle as the first, and nothing may change the details
    // in between, or the number written would no longer fit the array.
    details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight,
                               static_cast<int*>(GetScriptingArrayStart(layers)));
    return layers;
}

MonoArray* TerrainData_GetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height,
                                      int layer)
{
    const DetailDatabase& details = DetailsOf(self);
    // Negative sizes are refused before the array is made, since they cannot be dimensions.
    if (width < 0 || height < 0)
        RaiseArgumentException("Width or height out of bounds");
    // A rectangle larger than the grid reaches past it, where no cell holds details, and its array may
    // not fit in memory.
    const int resolution = details.GetPatchCount() * details.GetPatchSamples();
    // On a grid of 1024, a width of 1025 raises wherever the rectangle starts. Without a grid the
    // resolution is 0, so only a 0 x 0 request gets past this line.
    if (width > resolution || height > resolution)
        RaiseArgumentException(
            "Width or height out of bounds: a %d x %d rectangle is larger than the detail grid (%d x %d)",
            width, height, resolution, resolution);
    CheckDetailRectangleReachesTheGrid(details, xBase, yBase, width, height);
    // The array has the size that was asked for, even when the rectangle overhangs an edge, so a
    // script can index it as [y, x] from its own base.
    MonoArray* counts = ScriptingArrayNew2D(mono_get_int32_class(), height, width);
    details.GetLayer(xBase, yBase, width, height, layer, static_cast<int*>(GetScriptingArrayStart(counts)));
    return counts;
}

// The array must hold the rectangle it claims, which the database reads cell by cell.
void TerrainData_Internal_SetDetailLayer(MonoObject* self, int xBase, int yBase, int totalWidth,
                                         int totalHeight, int detailIndex, MonoArray* data)
{
    DetailDatabase& details = DetailsOf(self);
    if (data == nullptr)
        RaiseNullException("(null)");
    // The signs are tested as well as the product, because two negative sizes multiply to a
    // positive one: -2 x -3 would match an array of 6. The full rectangle counts, including cells
    // that overhang the grid, so 4 x 4 needs 16 values wherever it lies.
    if (totalWidth < 0 || totalHeight < 0 ||
        SInt64(GetScriptingArraySize(data)) != SInt64(totalWidth) * totalHeight)
        RaiseArgumentException("Width or height out of bounds");
    CheckDetailRectangleReachesTheGrid(details, xBase, yBase, totalWidth, totalHeight);
    details.SetLayers(xBase, yBase, totalWidth, totalHeight, detailIndex,
                      static_cast<const int*>(GetScriptingArrayStart(data)));
}

// The managed tree instance is laid out as the native one, so the lists cross as raw copies.
static_assert(sizeof(TreeInstance) == 9 * 4, "a tree instance is nine words");

TreeDatabase& TreesOf(MonoObject* self)
{
    // Setting heights and refreshing prototypes reach the tree database directly from the terrain
    // data; the tree bindings below come through here.
    return TerrainDataOf(self).GetTreeDatabase();
}

MonoArray* TerrainData_Get_treeInstances(MonoObject* self)
{
    // Held by reference, so the native list is copied once, into the managed array.
    const std::vector<TreeInstance>& trees = TreesOf(self).GetInstances();
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().treeInstance, trees.size());
    // Ten trees are copied as 10 * 36 = 360 bytes. A raw copy passes the write barrier by, so a
    // tree instance must never hold a managed reference. The test for empty keeps a null pointer
    // away from memcpy.
    if (!trees.empty())
        std::memcpy(GetScriptingArrayStart(array), trees.data(), trees.size() * sizeof(TreeInstance));
    return array;
}

void TerrainData_Set_treeInstances(MonoObject* self, MonoArray* value)
{
    if (value == nullptr)
        RaiseNullException("(null)");
    // The pointer leads into the managed array and the count is taken from the same array, so the
    // two agree. An empty array passes a count of 0.
    const TreeInstance* first = static_cast<const TreeInstance*>(GetScriptingArrayStart(value));
    TreesOf(self).SetTreeInstances(first, size_t(GetScriptingArraySize(value)));
}

ScriptingBool TerrainData_HasTreeInstances(MonoObject* self)
{
    // Answers from the native list, without making the managed array that get_treeInstances would.
    return !TreesOf(self).GetInstances().empty();
}

MonoArray* TerrainData_Get_treePrototypes(MonoObject* self)
{
    return NewPrototypeArray(
        GetMonoManager().GetCommonClasses().treePrototype, TreesOf(self).GetTreePrototypes(),
        [](MonoObject* prototype, const TreePrototype& record)
        {
            // The prefab is a reference and takes the write barrier; the bend factor after it is a
            // plain float.
            mono_gc_wbarrier_generic_store(PrototypeField<MonoObject*>(prototype, "m_Prefab"),
                                           StoredReferenceToScriptingObject(record.prefab, "prefab"));
            *PrototypeField<float>(prototype, "m_BendFactor") = record.bendFactor;
        });
}

void TerrainData_Set_treePrototypes(MonoObject* self, MonoArray* value)
{
    TreeDatabase& trees = TreesOf(self); // before the records: a raise would lose them
    std::vector<TreePrototype> records = ReadPrototypeArray<TreePrototype>(
        value,
        [](MonoObject* prototype, TreePrototype& record)
        {
            // The prefab and the bend factor are the two fields the getter writes, so prototypes
            // that are read and assigned back keep both.
            record.prefab = ResolveScriptingWrapper<GameObject>(*PrototypeField<MonoObject*>(prototype, "m_Prefab"));
            record.bendFactor = *PrototypeField<float>(prototype, "m_BendFactor");
        });
    trees.SetTreePrototypes(records);
}

void TerrainData_RemoveTreePrototype(MonoObject* self, int index)
{
    TreesOf(self).RemoveTreePrototype(index);
}

void TerrainData_RecalculateTreePositions(MonoObject* self)
{
    // Needed after SetHeightsDelayLOD, which leaves the tree positions alone, whereas the
    // immediate height setter has already done this.
    TreesOf(self).RecalculateTreePositions();
}

void TerrainData_AddTree(MonoObject* self, const TreeInstance* tree)
{
    // Adds one tree without sending the whole list across. The instance is read through the
    // caller's pointer in the same nine-word layout that the lists use.
    TreesOf(self).AddTree(*tree);
}

int TerrainData_INTERNAL_CALL_RemoveTrees(MonoObject* self, const Vector2f* position, float radius,
                                          int prototypeIndex)
{
    // The position crosses by pointer and the radius and prototype index by value; the database's
    // result goes back to the script unchanged.
    return TreesOf(self).RemoveTrees(*position, radius, prototypeIndex);
}

// The names the macros put together here, written out for a search by name:
//   ZeltaEngine.TerrainData::get_wavingGrassStrength set_wavingGrassStrength get_wavingGrassAmount
//       set_wavingGrassAmount get_wavingGrassSpeed set_wavingGrassSpeed
const char* const kTerrainDataBindingNames[] = {
    "ZeltaEngine.TerrainData::Internal_Create",
    "ZeltaEngine.TerrainData::HasUser",
    "ZeltaEngine.TerrainData::AddUser",
    "ZeltaEngine.TerrainData::RemoveUser",
    "ZeltaEngine.TerrainData::get_heightmapWidth",
    "ZeltaEngine.TerrainData::get_heightmapHeight",
    "ZeltaEngine.TerrainData::get_heightmapResolution",
    "ZeltaEngine.TerrainData::set_heightmapResolution",
    "ZeltaEngine.TerrainData::get_heightmapScale",
    "ZeltaEngine.TerrainData::INTERNAL_get_size",
    "ZeltaEngine.TerrainData::INTERNAL_set_size",
    "ZeltaEngine.TerrainData::GetHeight",
    "ZeltaEngine.TerrainData::GetInterpolatedHeight",
    "ZeltaEngine.TerrainData::GetHeights",
    "ZeltaEngine.TerrainData::Internal_SetHeights",
    "ZeltaEngine.TerrainData::Internal_SetHeightsDelayLOD",
    "ZeltaEngine.TerrainData::ComputeDelayedLod",
    "ZeltaEngine.TerrainData::GetSteepness",
    "ZeltaEngine.TerrainData::GetInterpolatedNormal",
    "ZeltaEngine.TerrainData::GetAdjustedSize",
    WAVING_GRASS_PROPERTIES(WAVING_GRASS_NAMES) "ZeltaEngine.TerrainData::INTERNAL_get_wavingGrassTint",
    "ZeltaEngine.TerrainData::INTERNAL_set_wavingGrassTint",
    "ZeltaEngine.TerrainData::get_detailWidth",
    "ZeltaEngine.TerrainData::get_detailHeight",
    "ZeltaEngine.TerrainData::SetDetailResolution",
    "ZeltaEngine.TerrainData::get_detailResolution",
    "ZeltaEngine.TerrainData::get_detailResolutionPerPatch",
    "ZeltaEngine.TerrainData::ResetDirtyDetails",
    "ZeltaEngine.TerrainData::RefreshPrototypes",
    "ZeltaEngine.TerrainData::get_detailPrototypes",
    "ZeltaEngine.TerrainData::set_detailPrototypes",
    "ZeltaEngine.TerrainData::GetSupportedLayers",
    "ZeltaEngine.TerrainData::GetDetailLayer",
    "ZeltaEngine.TerrainData::Internal_SetDetailLayer",
    "ZeltaEngine.TerrainData::get_treeInstances",
    "ZeltaEngine.TerrainData::set_treeInstances",
    "ZeltaEngine.TerrainData::get_treePrototypes",
    "ZeltaEngine.TerrainData::set_treePrototypes",
    "ZeltaEngine.TerrainData::RemoveTreePrototype",
    "ZeltaEngine.TerrainData::RecalculateTreePositions",
    "ZeltaEngine.TerrainData::RemoveDetailPrototype",
    "ZeltaEngine.TerrainData::get_alphamapLayers",
    "ZeltaEngine.TerrainData::GetAlphamaps",
    "ZeltaEngine.TerrainData::get_alphamapResolution",
    "ZeltaEngine.TerrainData::set_alphamapResolution",
    "ZeltaEngine.TerrainData::get_alphamapWidth",
    "ZeltaEngine.TerrainData::get_alphamapHeight",
    "ZeltaEngine.TerrainData::get_baseMapResolution",
    "ZeltaEngine.TerrainData::set_baseMapResolution",
    "ZeltaEngine.TerrainData::Internal_SetAlphamaps",
    "ZeltaEngine.TerrainData::RecalculateBasemapIfDirty",
    "ZeltaEngine.TerrainData::SetBasemapDirty",
    "ZeltaEngine.TerrainData::GetAlphamapTexture",
    "ZeltaEngine.TerrainData::get_alphamapTextureCount",
    "ZeltaEngine.TerrainData::get_splatPrototypes",
    "ZeltaEngine.TerrainData::set_splatPrototypes",
    "ZeltaEngine.TerrainData::HasTreeInstances",
    "ZeltaEngine.TerrainData::AddTree",
    "ZeltaEngine.TerrainData::INTERNAL_CALL_RemoveTrees",
    nullptr,
};

// Entry i here serves name i above, so a binding must be added, moved or removed at the same place
// in both. Some functions appear more than once because several names share them: get_detailWidth,
// get_detailHeight and get_detailResolution all use TerrainData_Get_detailResolution. Both tables
// end with nullptr.
const void* const kTerrainDataBindingFunctions[] = {
    BINDING_FUNCTION(TerrainData_Internal_Create),
    BINDING_FUNCTION(TerrainData_HasUser),
    BINDING_FUNCTION(TerrainData_AddUser),
    BINDING_FUNCTION(TerrainData_RemoveUser),
    BINDING_FUNCTION(TerrainData_Get_heightmapWidth),
    BINDING_FUNCTION(TerrainData_Get_heightmapHeight),
    BINDING_FUNCTION(TerrainData_Get_heightmapWidth),
    BINDING_FUNCTION(TerrainData_Set_heightmapResolution),
    BINDING_FUNCTION(TerrainData_Get_heightmapScale),
    BINDING_FUNCTION(TerrainData_INTERNAL_get_size),
    BINDING_FUNCTION(TerrainData_INTERNAL_set_size),
    BINDING_FUNCTION(TerrainData_GetHeight),
    BINDING_FUNCTION(TerrainData_GetInterpolatedHeight),
    BINDING_FUNCTION(TerrainData_GetHeights),
    BINDING_FUNCTION(TerrainData_Internal_SetHeights),
    BINDING_FUNCTION(TerrainData_Internal_SetHeightsDelayLOD),
    BINDING_FUNCTION(TerrainData_ComputeDelayedLod),
    BINDING_FUNCTION(TerrainData_GetSteepness),
    BINDING_FUNCTION(TerrainData_GetInterpolatedNormal),
    BINDING_FUNCTION(TerrainData_GetAdjustedSize),
    WAVING_GRASS_PROPERTIES(WAVING_GRASS_FUNCTIONS)
        BINDING_FUNCTION(TerrainData_INTERNAL_get_wavingGrassTint),
    BINDING_FUNCTION(TerrainData_INTERNAL_set_wavingGrassTint),
    BINDING_FUNCTION(TerrainData_Get_detailResolution),
    BINDING_FUNCTION(TerrainData_Get_detailResolution),
    BINDING_FUNCTION(TerrainData_SetDetailResolution),
    BINDING_FUNCTION(TerrainData_Get_detailResolution),
    BINDING_FUNCTION(TerrainData_Get_detailResolutionPerPatch),
    BINDING_FUNCTION(TerrainData_ResetDirtyDetails),
    BINDING_FUNCTION(TerrainData_RefreshPrototypes),
    BINDING_FUNCTION(TerrainData_Get_detailPrototypes),
    BINDING_FUNCTION(TerrainData_Set_detailPrototypes),
    BINDING_FUNCTION(TerrainData_GetSupportedLayers),
    BINDING_FUNCTION(TerrainData_GetDetailLayer),
    BINDING_FUNCTION(TerrainData_Internal_SetDetailLayer),
    BINDING_FUNCTION(TerrainData_Get_treeInstances),
    BINDING_FUNCTION(TerrainData_Set_treeInstances),
    BINDING_FUNCTION(TerrainData_Get_treePrototypes),
    BINDING_FUNCTION(TerrainData_Set_treePrototypes),
    BINDING_FUNCTION(TerrainData_RemoveTreePrototype),
    BINDING_FUNCTION(TerrainData_RecalculateTreePositions),
    BINDING_FUNCTION(TerrainData_RemoveDetailPrototype),
    BINDING_FUNCTION(TerrainData_Get_alphamapLayers),
    BINDING_FUNCTION(TerrainData_GetAlphamaps),
    BINDING_FUNCTION(TerrainData_Get_alphamapResolution),
    BINDING_FUNCTION(TerrainData_Set_alphamapResolution),
    BINDING_FUNCTION(TerrainData_Get_alphamapResolution),
    BINDING_FUNCTION(TerrainData_Get_alphamapResolution),
    BINDING_FUNCTION(TerrainData_Get_baseMapResolution),
    BINDING_FUNCTION(TerrainData_Set_baseMapResolution),
    BINDING_FUNCTION(TerrainData_Internal_SetAlphamaps),
    BINDING_FUNCTION(TerrainData_RecalculateBasemapIfDirty),
    BINDING_FUNCTION(TerrainData_SetBasemapDirty),
    BINDING_FUNCTION(TerrainData_GetAlphamapTexture),
    BINDING_FUNCTION(TerrainData_Get_alphamapTextureCount),
    BINDING_FUNCTION(TerrainData_Get_splatPrototypes),
    BINDING_FUNCTION(TerrainData_Set_splatPrototypes),
    BINDING_FUNCTION(TerrainData_HasTreeInstances),
    BINDING_FUNCTION(TerrainData_AddTree),
    BINDING_FUNCTION(TerrainData_INTERNAL_CALL_RemoveTrees),
    nullptr,
};
// Stops the build when an entry is added to only one table. It compares lengths alone, so two
// entries in the wrong order still compile, and the order has to be checked by eye.
static_assert(std::size(kTerrainDataBindingNames) == std::size(kTerrainDataBindingFunctions));
} // namespace

// The one function here with external linkage; the rest are reached through the table. It has to
// run before a script makes its first call on a terrain data.
void RegisterTerrainDataBindings()
{
    // Names and functions are passed in the same order as the tables are built, names first.
    RegisterInternalCallTable(kTerrainDataBindingNames, kTerrainDataBindingFunctions);
}
