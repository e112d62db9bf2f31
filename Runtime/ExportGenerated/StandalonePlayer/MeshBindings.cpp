// Bindings of ZeltaEngine.Mesh (meshes scripts build and change: vertex channels as arrays, sub-meshes
// and their indices, bounds, bone weights and bind poses) and the mesh lookup of CombineInstance.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// The lookup goes through the Mono manager on each call, so this file keeps no class pointer
// between calls. The getters below take from it the element class of the array they return.
const CommonScriptingClasses& Classes()
{
    return GetMonoManager().GetCommonClasses();
}

// Mono hands out new arrays with their elements zeroed, and ChannelToArray counts on that for any
// part of an element it does not fill. A length of 0 gives a real, empty array, which the getters
// return in place of null.
MonoArray* NewArray(MonoClass* elementClass, size_t length)
{
    return mono_array_new(mono_domain_get(), elementClass, length);
}

// T is the caller's claim and is not checked against the array, so it has to match the managed
// element in size and layout. Each use here passes either an array just made or one already tested
// for null.
template <class T> T* ArrayStart(MonoArray* array)
{
    return static_cast<T*>(GetScriptingArrayStart(array));
}

// The resolved mesh when scripts may touch its data; otherwise the refusal is logged with the mesh's
// name and null returned.
Mesh* AccessibleMesh(MonoObject* self, const char* message)
{
    // Resolving comes before the readable test, and a wrapper that can't be resolved raises out of
    // this function. Null from here therefore means just one thing: the mesh exists but is not
    // readable.
    Mesh& mesh = ResolveSelf<Mesh>(self);
    if (mesh.GetIsReadable())
        return &mesh;
    // The message must hold exactly one %s, for the mesh's name. This logs and returns instead of
    // raising, so a refused setter leaves the mesh as it was and the script runs on.
    ErrorStringObject(Format(message, mesh.GetName()), mesh.GetInstanceID());
    return nullptr;
}

// One element per vertex copied from a float channel; an empty array when the channel is absent (or,
// for a mesh loaded with compressed channels, not held as floats).
template <class T> MonoArray* ChannelToArray(MonoObject* self, const char* message, int channel, MonoClass* klass)
{
    // A refused mesh becomes null data, so it leaves by the same exit as an absent channel: the
    // script gets an empty array, never null.
    Mesh* mesh = AccessibleMesh(self, message);
    const VertexData* data = mesh != nullptr ? &mesh->GetVertexData() : nullptr;
    // The tests run left to right, so the channel is looked at only once the data is known to
    // exist. A channel counts as present when it has components, stores them as floats and has
    // memory behind it.
    const bool present = data != nullptr && data->GetChannel(channel).dimension != 0 &&
                         data->GetChannel(channel).format == kChannelFormatFloat &&
                         data->GetChannelPointer(channel) != nullptr;
    if (!present)
        return NewArray(klass, 0);
    const UInt32 count = data->GetVertexCount();
    MonoArray* array = NewArray(klass, count);
    // The source advances by the channel's stride in the vertex data, while the managed array is
    // packed. That is why the copy goes element by element and not as one block.
    const StrideIterator<T> source = data->MakeStrideIterator<T>(channel);
    T* destination = ArrayStart<T>(array);
    // Copies the smaller of the two element sizes, so neither side is overrun. A three-float
    // channel read as Vector4f copies min(16, 3 * 4) = 12 bytes and leaves the fourth float at
    // Mono's zero; a four-float channel read as Vector3f copies min(12, 16) = 12 and drops the
    // fourth.
    for (UInt32 i = 0; i < count; ++i)
        std::memcpy(&destination[i], &source[i], std::min<size_t>(sizeof(T), data->GetChannel(channel).dimension * 4));
    return array;
}

// Indices are unsigned here and int on the managed side. Both are 4 bytes wide, so the bits are
// copied as they stand, and values below 2^31 read the same in a script.
MonoArray* IndicesToArray(const std::vector<UInt32>& indices)
{
    MonoArray* array = NewArray(Classes().int32, indices.size());
    // data() of an empty vector may be null, and memcpy requires valid pointers even for zero
    // bytes.
    if (!indices.empty())
        std::memcpy(GetScriptingArrayStart(array), indices.data(), indices.size() * sizeof(UInt32));
    return array;
}

// Lets a script's null array stand for "no elements". Each use pairs it with
// GetScriptingArraySizeOrZero on the same array, so that pointer and count agree. The pointer
// looks straight into the managed array; nothing is copied here.
template <class T> const T* ElementsOrNull(MonoArray* array)
{
    return array != nullptr ? ArrayStart<const T>(array) : nullptr;
}

void Mesh_CUSTOM_Internal_Create(MonoObject* self)
{
    // Checked before the mesh is made, so that a wrapper refused here leaves no mesh behind
    // without an owner.
    RequireWrapperToConnect(self);
    Mesh* mesh = Object::Produce<Mesh>();
    // The order matters: the mesh gets its default state, then its wrapper, and is awakened last,
    // when both are in place.
    mesh->Reset();
    ConnectScriptingWrapperToObject(self, mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Not subject to the readable test that guards the vertex arrays: the mesh is resolved and cleared
// directly.
void Mesh_CUSTOM_Clear(MonoObject* self, ScriptingBool keepVertexLayout)
{
    ResolveSelf<Mesh>(self).Clear(ScriptingBoolIsTrue(keepVertexLayout));
}

// Serves two managed properties, isReadable and canAccess. It reports the same flag that
// AccessibleMesh tests, so a script can ask first and avoid the logged refusal.
ScriptingBool Mesh_Get_isReadable(MonoObject* self)
{
    return ResolveSelf<Mesh>(self).GetIsReadable() ? 1 : 0;
}

// These formats each take the mesh's name as their one %s. A property's getter and setter share a
// text, and colors32 shares the one for colors. The methods that take a sub-mesh pass their own
// text, which names the call.
const char kVerticesMessage[] = "Not allowed to access vertices on mesh '%s'";
const char kNormalsMessage[] = "Not allowed to access normals on mesh '%s'";
const char kTangentsMessage[] = "Not allowed to access tangents on mesh '%s'";
const char kUvMessage[] = "Not allowed to access uv on mesh '%s'";
const char kUv2Message[] = "Not allowed to access uv2 on mesh '%s'";
const char kColorsMessage[] = "Not allowed to access colors on mesh '%s'";
const char kTrianglesMessage[] = "Not allowed to access triangles on mesh '%s'";

// The returned array is a copy: changing its elements does nothing to the mesh until the script
// assigns the array back through the setter.
MonoArray* Mesh_Get_vertices(MonoObject* self)
{
    return ChannelToArray<Vector3f>(self, kVerticesMessage, kVertexChannelPosition, Classes().vector3);
}

// A null array is passed on as a null pointer with a count of zero. The elements are read in place
// from the managed array, so Vector3f must keep the layout of the managed vector.
void Mesh_Set_vertices(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = AccessibleMesh(self, kVerticesMessage))
        mesh->SetVertices(ElementsOrNull<Vector3f>(values), GetScriptingArraySizeOrZero(values));
}

MonoArray* Mesh_Get_normals(MonoObject* self)
{
    return ChannelToArray<Vector3f>(self, kNormalsMessage, kVertexChannelNormal, Classes().vector3);
}

void Mesh_Set_normals(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = AccessibleMesh(self, kNormalsMessage))
        mesh->SetNormals(ElementsOrNull<Vector3f>(values), GetScriptingArraySizeOrZero(values));
}

// Tangents have four floats per vertex, unlike the three of positions and normals, hence the
// Vector4f copy and the vector4 element class.
MonoArray* Mesh_Get_tangents(MonoObject* self)
{
    return ChannelToArray<Vector4f>(self, kTangentsMessage, kVertexChannelTangent, Classes().vector4);
}

void Mesh_Set_tangents(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = AccessibleMesh(self, kTangentsMessage))
        mesh->SetTangents(ElementsOrNull<Vector4f>(values), GetScriptingArraySizeOrZero(values));
}

MonoArray* Mesh_Get_uv(MonoObject* self)
{
    return ChannelToArray<Vector2f>(self, kUvMessage, kVertexChannelUV0, Classes().vector2);
}

// The set number passed to SetUv counts from 0: the script's uv is set 0, matching
// kVertexChannelUV0 in the getter.
void Mesh_Set_uv(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = AccessibleMesh(self, kUvMessage))
        mesh->SetUv(0, ElementsOrNull<Vector2f>(values), GetScriptingArraySizeOrZero(values));
}

MonoArray* Mesh_Get_uv2(MonoObject* self)
{
    return ChannelToArray<Vector2f>(self, kUv2Message, kVertexChannelUV1, Classes().vector2);
}

// The script's uv2 is set 1, not 2. Getter and setter must name the same set, here
// kVertexChannelUV1 and 1.
void Mesh_Set_uv2(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = AccessibleMesh(self, kUv2Message))
        mesh->SetUv(1, ElementsOrNull<Vector2f>(values), GetScriptingArraySizeOrZero(values));
}

// Does not go through ChannelToArray, which copies float channels only: the mesh itself writes the
// colours out in the form asked for.
MonoArray* Mesh_Get_colors(MonoObject* self)
{
    Mesh* mesh = AccessibleMesh(self, kColorsMessage);
    // The null mesh has to be tested first, as the second test calls into it. Both cases give an
    // empty array.
    if (mesh == nullptr || mesh->GetColorBegin().IsNull())
        return NewArray(Classes().color, 0);
    // The array is sized to the vertex count before the call, because GetColors receives only a
    // bare pointer and no length to stop at.
    MonoArray* array = NewArray(Classes().color, mesh->GetVertexCount());
    mesh->GetColors(ArrayStart<ColorRGBAf>(array));
    return array;
}

void Mesh_Set_colors(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = AccessibleMesh(self, kColorsMessage))
        mesh->SetColors(ElementsOrNull<ColorRGBAf>(values), GetScriptingArraySizeOrZero(values));
}

// Reads the same colour data as the colors getter, under the same tests, but has the mesh write
// ColorRGBA32 elements. The element class and the pointer type must change together, since the two
// colour types differ in size.
MonoArray* Mesh_Get_colors32(MonoObject* self)
{
    Mesh* mesh = AccessibleMesh(self, kColorsMessage);
    if (mesh == nullptr || mesh->GetColorBegin().IsNull())
        return NewArray(Classes().color32, 0);
    MonoArray* array = NewArray(Classes().color32, mesh->GetVertexCount());
    mesh->GetColors32(ArrayStart<ColorRGBA32>(array));
    return array;
}

// Differs from the colors setter only in the element type given to the mesh.
void Mesh_Set_colors32(MonoObject* self, MonoArray* values)
{
    if (Mesh* mesh = AccessibleMesh(self, kColorsMessage))
        mesh->SetColors32(ElementsOrNull<ColorRGBA32>(values), GetScriptingArraySizeOrZero(values));
}

// Bounds travel through a pointer supplied by the managed caller. They are available on an
// unreadable mesh too, whereas recalculating them below works from the vertices and so asks for
// access first.
void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = ResolveSelf<Mesh>(self).GetBounds();
}

// Stores the box just as the script gives it; the vertices are not consulted here.
void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, const AABB* value)
{
    ResolveSelf<Mesh>(self).SetBounds(*value);
}

void Mesh_CUSTOM_RecalculateBounds(MonoObject* self)
{
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

// Refused with a logged message on an unreadable mesh, in which case the normals stay as they
// were.
void Mesh_CUSTOM_RecalculateNormals(MonoObject* self)
{
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}

// Kept for scripts written against it: the mesh needs no optimising step.
void Mesh_CUSTOM_Optimize(MonoObject*)
{
}

// The vector stays empty when access is refused, so refusal and a mesh without triangles both come
// back as an empty array.
MonoArray* Mesh_Get_triangles(MonoObject* self)
{
    std::vector<UInt32> triangles;
    if (Mesh* mesh = AccessibleMesh(self, kTrianglesMessage))
        mesh->GetTriangles(triangles);
    return IndicesToArray(triangles);
}

void Mesh_Set_triangles(MonoObject* self, MonoArray* triangles)
{
    if (Mesh* mesh = AccessibleMesh(self, kTrianglesMessage))
    {
        // The property stands for the whole mesh, so the sub-mesh count is set to 1 before
        // sub-mesh 0 takes the list. With three sub-meshes before the call, one remains after it.
        // SetTriangles() replaces a single sub-mesh and leaves the count alone.
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(ElementsOrNull<UInt32>(triangles), GetScriptingArraySizeOrZero(triangles), 0,
                         kPrimitiveTriangles);
    }
}

// The sub-mesh number is converted to unsigned on its way to the mesh, so -1 arrives there as
// 4294967295.
MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int subMesh)
{
    std::vector<UInt32> triangles;
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call GetTriangles() on mesh '%s'"))
        mesh->GetTrianglesOfSubMesh(triangles, UInt32(subMesh));
    return IndicesToArray(triangles);
}

// Writes one sub-mesh and, unlike the triangles property, does not set the sub-mesh count, so a
// script raises subMeshCount first when it needs more of them.
void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh)
{
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh->SetIndices(ElementsOrNull<UInt32>(triangles), GetScriptingArraySizeOrZero(triangles), UInt32(subMesh),
                         kPrimitiveTriangles);
}

// Hands back the sub-mesh's indices through GetIndices, where GetTriangles() above asks the mesh
// for a triangle list instead.
MonoArray* Mesh_CUSTOM_GetIndices(MonoObject* self, int subMesh)
{
    std::vector<UInt32> indices;
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call GetIndices() on mesh '%s'"))
        mesh->GetIndices(indices, UInt32(subMesh));
    return IndicesToArray(indices);
}

// The same path as SetTriangles(), except that the script chooses the topology. Its number is
// passed to the mesh unconverted, so the managed values have to agree with the engine's.
void Mesh_CUSTOM_SetIndices(MonoObject* self, MonoArray* indices, int topology, int subMesh)
{
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh->SetIndices(ElementsOrNull<UInt32>(indices), GetScriptingArraySizeOrZero(indices), UInt32(subMesh),
                         topology);
}

// A negative index is out of bounds as well (compared as a signed number).
int Mesh_CUSTOM_GetTopology(MonoObject* self, int subMesh)
{
    Mesh& mesh = ResolveSelf<Mesh>(self);
    if (subMesh < 0 || UInt32(subMesh) >= mesh.GetSubMeshCount())
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        // The script runs on with 0 after the logged error, so the return value alone does not
        // tell that the index was wrong.
        return 0;
    }
    return mesh.GetSubMesh(UInt32(subMesh)).topology;
}

int Mesh_Get_vertexCount(MonoObject* self)
{
    return int(ResolveSelf<Mesh>(self).GetVertexCount());
}

int Mesh_Get_subMeshCount(MonoObject* self)
{
    return int(ResolveSelf<Mesh>(self).GetSubMeshCount());
}

void Mesh_Set_subMeshCount(MonoObject* self, int count)
{
    Mesh& mesh = ResolveSelf<Mesh>(self);
    // Must come before the conversion to unsigned at the end, where -1 would turn into 4294967295.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    // Each sub-mesh is a record made at once: a count near 2^31 would take the machine's memory.
    const int kMaxSubMeshCount = 1 << 20;
    // The limit is 1 << 20 = 1048576: that count is accepted, 1048577 is refused. Both refusals
    // leave the present count unchanged.
    if (count > kMaxSubMeshCount)
    {
        ErrorString(Format("subMeshCount can't be set above %d", kMaxSubMeshCount));
        return;
    }
    mesh.SetSubMeshCount(UInt32(count));
}

// The mesh stores no strip: the strip is unrolled into a triangle list and set as ordinary
// triangles. A strip of n indices describes at most n - 2 triangles, so 4 strip indices give up to
// 2 triangles, or 6 list indices.
void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* strip, int subMesh)
{
    Mesh& mesh = ResolveSelf<Mesh>(self);
    std::vector<UInt32> triangles;
    // With a null strip the list stays empty, and the sub-mesh is then set with zero indices.
    if (strip != nullptr)
        AppendStripAsTriangles(ArrayStart<const UInt32>(strip), GetScriptingArraySize(strip), triangles);
    mesh.SetIndices(triangles.data(), UInt32(triangles.size()), UInt32(subMesh), kPrimitiveTriangles);
}

// The reverse of SetTriangleStrip: the strip is built anew from the sub-mesh's triangles on each
// call, so it need not equal the one a script set earlier.
MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int subMesh)
{
    Mesh& mesh = ResolveSelf<Mesh>(self);
    std::vector<UInt32> triangles, strip;
    mesh.GetTrianglesOfSubMesh(triangles, UInt32(subMesh));
    StripifyTriangleList(triangles.data(), int(triangles.size()), strip);
    return IndicesToArray(strip);
}

// Never more than the skin holds, even when it is shorter than the vertex count.
MonoArray* Mesh_Get_boneWeights(MonoObject* self)
{
    Mesh& mesh = ResolveSelf<Mesh>(self);
    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    // With 100 vertices and 80 skin entries the script gets 80 weights; with 100 entries for 80
    // vertices it also gets 80. An empty skin gives an empty array.
    const size_t count = skin.empty() ? 0 : std::min<size_t>(mesh.GetVertexCount(), skin.size());
    MonoArray* array = NewArray(Classes().boneWeight, count);
    // One block copy, which holds only as long as BoneInfluence and the managed BoneWeight have
    // the same fields, order and size.
    if (count != 0)
        std::memcpy(GetScriptingArrayStart(array), skin.data(), count * sizeof(BoneInfluence));
    return array;
}

void Mesh_Set_boneWeights(MonoObject* self, MonoArray* weights)
{
    ResolveSelf<Mesh>(self).SetBoneWeights(ElementsOrNull<BoneInfluence>(weights),
                                           GetScriptingArraySizeOrZero(weights));
}

// The poses are copied as a block, so Matrix4x4f has to match the managed matrix. The length is
// that of the stored list and is unrelated to the vertex count.
MonoArray* Mesh_Get_bindposes(MonoObject* self)
{
    const std::vector<Matrix4x4f>& poses = ResolveSelf<Mesh>(self).GetBindposes();
    MonoArray* array = NewArray(Classes().matrix4x4, poses.size());
    if (!poses.empty())
        std::memcpy(GetScriptingArrayStart(array), poses.data(), poses.size() * sizeof(Matrix4x4f));
    return array;
}

void Mesh_Set_bindposes(MonoObject* self, MonoArray* poses)
{
    ResolveSelf<Mesh>(self).SetBindposes(ElementsOrNull<Matrix4x4f>(poses), GetScriptingArraySizeOrZero(poses));
}

// An unreadable mesh is passed over silently: there is no logged refusal here, unlike in the calls
// that go through AccessibleMesh.
void Mesh_CUSTOM_MarkDynamic(MonoObject* self)
{
    Mesh& mesh = ResolveSelf<Mesh>(self);
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}

// Only a mesh: the managed side types the result as Mesh, so another object's wrapper must not pass.
// The managed CombineInstance: the mesh by instance ID, a sub-mesh and where it goes.
struct ScriptingCombineInstance
{
    // The managed array's elements are read in place as this struct, so the fields must keep the
    // order and sizes of the managed CombineInstance. The mesh is held as a number, to be looked
    // up by MeshOfInstanceID.
    int meshInstanceID;
    int subMeshIndex;
    Matrix4x4f transform;
};

// The target is resolved before the instance list exists: a raise unwinds past its destructor.
void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* combine, ScriptingBool mergeSubMeshes,
                               ScriptingBool useMatrices)
{
    Mesh& target = ResolveSelf<Mesh>(self);
    // A null array counts as zero instances; the combine below still runs, with an empty list.
    const int count = GetScriptingArraySizeOrZero(combine);
    MeshCombineInstances instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // The elements are structs stored in the array itself, not references, so indexing from
        // the array's start reaches them directly.
        const ScriptingCombineInstance& source = static_cast<const ScriptingCombineInstance*>(GetScriptingArrayStart(combine))[i];
        // Null when the ID is 0, is unknown or belongs to something other than a mesh. The entry
        // keeps its place in the list all the same, so CombineMeshes receives as many instances as
        // the script passed.
        instances[size_t(i)].mesh = MeshOfInstanceID(source.meshInstanceID);
        instances[size_t(i)].subMeshIndex = source.subMeshIndex;
        instances[size_t(i)].transform = source.transform;
    }
    CombineMeshes(instances, target, ScriptingBoolIsTrue(mergeSubMeshes),
                  ScriptingBoolIsTrue(useMatrices));
}

// Gives a script the wrapper of the mesh behind a CombineInstance's stored ID. The ID of another
// kind of object, say a texture, gives null.
MonoObject* CombineInstance_CUSTOM_InternalGetMesh(int instanceID)
{
    Object* object = PPtr<Object>::FromInstanceID(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(Mesh)) ? ObjectToScriptingObject(object) : nullptr;
}

// Names and functions are two parallel tables: entry i of one belongs to entry i of the other, and
// a null closes both.
const char* const kCombineInstanceBindingNames[] = {
    "ZeltaEngine.CombineInstance::InternalGetMesh",
    nullptr,
};

const void* const kCombineInstanceBindingFunctions[] = {
    BINDING_FUNCTION(CombineInstance_CUSTOM_InternalGetMesh),
    nullptr,
};
// Catches an entry added to only one table. It compares lengths and can't see two entries in the
// wrong order.
static_assert(std::size(kCombineInstanceBindingNames) == std::size(kCombineInstanceBindingFunctions));

// A new binding goes at the same position here and in kMeshBindingFunctions, before the closing
// null. get_isReadable and get_canAccess are separate names because the managed class has both
// properties.
const char* const kMeshBindingNames[] = {
    "ZeltaEngine.Mesh::Internal_Create",
    "ZeltaEngine.Mesh::Clear",
    "ZeltaEngine.Mesh::get_isReadable",
    "ZeltaEngine.Mesh::get_canAccess",
    "ZeltaEngine.Mesh::get_vertices",
    "ZeltaEngine.Mesh::set_vertices",
    "ZeltaEngine.Mesh::get_normals",
    "ZeltaEngine.Mesh::set_normals",
    "ZeltaEngine.Mesh::get_tangents",
    "ZeltaEngine.Mesh::set_tangents",
    "ZeltaEngine.Mesh::get_uv",
    "ZeltaEngine.Mesh::set_uv",
    "ZeltaEngine.Mesh::get_uv2",
    "ZeltaEngine.Mesh::set_uv2",
    "ZeltaEngine.Mesh::INTERNAL_get_bounds",
    "ZeltaEngine.Mesh::INTERNAL_set_bounds",
    "ZeltaEngine.Mesh::get_colors",
    "ZeltaEngine.Mesh::set_colors",
    "ZeltaEngine.Mesh::get_colors32",
    "ZeltaEngine.Mesh::set_colors32",
    "ZeltaEngine.Mesh::RecalculateBounds",
    "ZeltaEngine.Mesh::RecalculateNormals",
    "ZeltaEngine.Mesh::Optimize",
    "ZeltaEngine.Mesh::get_triangles",
    "ZeltaEngine.Mesh::set_triangles",
    "ZeltaEngine.Mesh::GetTriangles",
    "ZeltaEngine.Mesh::SetTriangles",
    "ZeltaEngine.Mesh::GetIndices",
    "ZeltaEngine.Mesh::SetIndices",
    "ZeltaEngine.Mesh::GetTopology",
    "ZeltaEngine.Mesh::get_vertexCount",
    "ZeltaEngine.Mesh::get_subMeshCount",
    "ZeltaEngine.Mesh::set_subMeshCount",
    "ZeltaEngine.Mesh::SetTriangleStrip",
    "ZeltaEngine.Mesh::GetTriangleStrip",
    "ZeltaEngine.Mesh::CombineMeshes",
    "ZeltaEngine.Mesh::get_boneWeights",
    "ZeltaEngine.Mesh::set_boneWeights",
    "ZeltaEngine.Mesh::get_bindposes",
    "ZeltaEngine.Mesh::set_bindposes",
    "ZeltaEngine.Mesh::MarkDynamic",
    nullptr,
};

// The entries are plain untyped pointers, so the compiler can't check a function's parameters
// against its managed declaration. A swapped pair would compile and then be called with the wrong
// arguments.
const void* const kMeshBindingFunctions[] = {
    BINDING_FUNCTION(Mesh_CUSTOM_Internal_Create),
    BINDING_FUNCTION(Mesh_CUSTOM_Clear),
    BINDING_FUNCTION(Mesh_Get_isReadable),
    BINDING_FUNCTION(Mesh_Get_isReadable), // the same test: whether scripts may touch the data
    BINDING_FUNCTION(Mesh_Get_vertices),
    BINDING_FUNCTION(Mesh_Set_vertices),
    BINDING_FUNCTION(Mesh_Get_normals),
    BINDING_FUNCTION(Mesh_Set_normals),
    BINDING_FUNCTION(Mesh_Get_tangents),
    BINDING_FUNCTION(Mesh_Set_tangents),
    BINDING_FUNCTION(Mesh_Get_uv),
    BINDING_FUNCTION(Mesh_Set_uv),
    BINDING_FUNCTION(Mesh_Get_uv2),
    BINDING_FUNCTION(Mesh_Set_uv2),
    BINDING_FUNCTION(Mesh_CUSTOM_INTERNAL_get_bounds),
    BINDING_FUNCTION(Mesh_CUSTOM_INTERNAL_set_bounds),
    BINDING_FUNCTION(Mesh_Get_colors),
    BINDING_FUNCTION(Mesh_Set_colors),
    BINDING_FUNCTION(Mesh_Get_colors32),
    BINDING_FUNCTION(Mesh_Set_colors32),
    BINDING_FUNCTION(Mesh_CUSTOM_RecalculateBounds),
    BINDING_FUNCTION(Mesh_CUSTOM_RecalculateNormals),
    BINDING_FUNCTION(Mesh_CUSTOM_Optimize),
    BINDING_FUNCTION(Mesh_Get_triangles),
    BINDING_FUNCTION(Mesh_Set_triangles),
    BINDING_FUNCTION(Mesh_CUSTOM_GetTriangles),
    BINDING_FUNCTION(Mesh_CUSTOM_SetTriangles),
    BINDING_FUNCTION(Mesh_CUSTOM_GetIndices),
    BINDING_FUNCTION(Mesh_CUSTOM_SetIndices),
    BINDING_FUNCTION(Mesh_CUSTOM_GetTopology),
    BINDING_FUNCTION(Mesh_Get_vertexCount),
    BINDING_FUNCTION(Mesh_Get_subMeshCount),
    BINDING_FUNCTION(Mesh_Set_subMeshCount),
    BINDING_FUNCTION(Mesh_CUSTOM_SetTriangleStrip),
    BINDING_FUNCTION(Mesh_CUSTOM_GetTriangleStrip),
    BINDING_FUNCTION(Mesh_CUSTOM_CombineMeshes),
    BINDING_FUNCTION(Mesh_Get_boneWeights),
    BINDING_FUNCTION(Mesh_Set_boneWeights),
    BINDING_FUNCTION(Mesh_Get_bindposes),
    BINDING_FUNCTION(Mesh_Set_bindposes),
    BINDING_FUNCTION(Mesh_CUSTOM_MarkDynamic),
    nullptr,
};
// 41 bindings and the closing null on each side.
static_assert(std::size(kMeshBindingNames) == std::size(kMeshBindingFunctions));
} // namespace

void RegisterCombineInstanceBindings()
{
    RegisterInternalCallTable(kCombineInstanceBindingNames, kCombineInstanceBindingFunctions);
}

// The names become callable from managed code through this one call, so it has to run before a
// script uses Mesh.
void RegisterMeshBindings()
{
    RegisterInternalCallTable(kMeshBindingNames, kMeshBindingFunctions);
}

// The native counterpart of InternalGetMesh: it returns the mesh itself, not its wrapper. It
// stands outside the unnamed namespace, so other source files can link to it.
Mesh* MeshOfInstanceID(int instanceID)
{
    // An ID of 0 means no object, so it is answered without a lookup.
    Object* object = instanceID != 0 ? PPtr<Object>::FromInstanceID(instanceID) : nullptr;
    // The class test is what makes the static_cast valid, as an instance ID may belong to any kind
    // of object.
    return object != nullptr && object->IsDerivedFrom(ClassID(Mesh)) ? static_cast<Mesh*>(object) : nullptr;
}
