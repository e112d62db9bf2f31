#include "Tools/assettool/NavMeshBuild.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Tools/assettool/Description.h"
#include "Tools/assettool/MeshBuild.h"
#include "Tools/assettool/NavMeshBake.h"

#include <cmath>
#include <cstdio>

namespace
{
bool BakeError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

// A finite number of { x y z } (or { x y z w } when w is given) into out; false for anything else.
bool ReadComponents(const DescriptionValue& value, float* out, bool withW)
{
    if (value.kind != DescriptionValue::kRecord)
        return false;
    for (const DescriptionField& field : value.fields)
    {
        const int index = field.name == "x" ? 0 : field.name == "y" ? 1 : field.name == "z" ? 2
                        : field.name == "w" && withW ? 3 : -1;
        if (index < 0 || field.value.kind != DescriptionValue::kNumber || !std::isfinite(field.value.real))
            return false;
        out[index] = float(field.value.real);
    }
    return true;
}

// A reference's m_FileID and m_PathID; false when the value is no reference.
bool ReadReference(const DescriptionValue& value, SInt64& fileID, SInt64& pathID)
{
    fileID = -1;
    if (value.kind != DescriptionValue::kRecord)
        return false;
    for (const DescriptionField& field : value.fields)
    {
        if (field.name == "m_FileID")
            fileID = field.value.integer;
        else if (field.name == "m_PathID")
            pathID = field.value.integer;
    }
    return fileID >= 0;
}

const DescriptionObject* FindObject(const FileDescription& file, SInt64 pathID)
{
    for (const DescriptionObject& object : file.objects)
        if (object.pathID == pathID)
            return &object;
    return nullptr;
}

// The object a reference "@P" of the same file names, or null (another file's, or none).
const DescriptionObject* Referenced(const FileDescription& file, const DescriptionValue& value)
{
    SInt64 fileID = 0, pathID = 0;
    return ReadReference(value, fileID, pathID) && fileID == 0 ? FindObject(file, pathID) : nullptr;
}

int ClassOf(const DescriptionObject& object)
{
    return object.className.empty() ? object.classID : Object::StringToClassID(object.className);
}

const DescriptionAssignment* Assigned(const DescriptionObject& object, const char* field)
{
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == field)
            return &assignment;
    return nullptr;
}

// A vector field given whole ("m_Size = { ... }") or by components ("m_Size.y = 2").
void ReadVectorField(const DescriptionObject& object, const std::string& field, float* out, bool withW)
{
    static const char* const kComponents[4] = {"x", "y", "z", "w"};
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        if (assignment.path == field)
            ReadComponents(assignment.value, out, withW);
        for (int k = 0; k < (withW ? 4 : 3); k++)
            if (assignment.path == field + "." + kComponents[k] && assignment.value.kind == DescriptionValue::kNumber)
                out[k] = float(assignment.value.real);
    }
}

// The components of the given class that belong to the game object.
std::vector<const DescriptionObject*> ComponentsOf(const FileDescription& file, const DescriptionObject& gameObject,
                                                   int classID)
{
    std::vector<const DescriptionObject*> found;
    for (const DescriptionObject& object : file.objects)
    {
        const DescriptionAssignment* owner = Assigned(object, "m_GameObject");
        if (ClassOf(object) == classID && owner != nullptr && Referenced(file, owner->value) == &gameObject)
            found.push_back(&object);
    }
    return found;
}

// The transform's local-to-world matrix, through its fathers.
Matrix4x4f WorldMatrix(const FileDescription& file, const DescriptionObject* transform)
{
    Matrix4x4f world;
    world.SetIdentity();
    for (int depth = 0; transform != nullptr && depth < 64; depth++)
    {
        float position[3] = {0, 0, 0}, rotation[4] = {0, 0, 0, 1}, scale[3] = {1, 1, 1};
        ReadVectorField(*transform, "m_LocalPosition", position, false);
        ReadVectorField(*transform, "m_LocalRotation", rotation, true);
        ReadVectorField(*transform, "m_LocalScale", scale, false);
        Matrix4x4f local;
        local.SetTRS(Vector3f(position[0], position[1], position[2]),
                     SafeNormalize(Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3])),
                     Vector3f(scale[0], scale[1], scale[2]));
        world = local * world;
        const DescriptionAssignment* father = Assigned(*transform, "m_Father");
        transform = father != nullptr ? Referenced(file, father->value) : nullptr;
    }
    return world;
}

void AddBox(BakeGeometry& geometry, const Matrix4x4f& toWorld, const Vector3f& centre, const Vector3f& size)
{
    const int base = int(geometry.vertices.size() / 3);
    for (int corner = 0; corner < 8; corner++)
    {
        const Vector3f local(centre.x + size.x * ((corner & 1) ? 0.5f : -0.5f),
                             centre.y + size.y * ((corner & 2) ? 0.5f : -0.5f),
                             centre.z + size.z * ((corner & 4) ? 0.5f : -0.5f));
        const Vector3f world = toWorld.MultiplyPoint3(local);
        geometry.vertices.insert(geometry.vertices.end(), {world.x, world.y, world.z});
    }
    // Corner bits: 1 +x, 2 +y, 4 +z. Two triangles a face; the top face's normal (Recast's (v1 − v0) ×
    // (v2 − v0)) points up, so it alone is walkable, and the bottom's down.
    static const int kFaces[12][3] = {{2, 6, 3}, {3, 6, 7}, {0, 1, 4}, {1, 5, 4}, {0, 4, 2}, {2, 4, 6},
                                      {1, 3, 5}, {3, 7, 5}, {0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}};
    for (const auto& face : kFaces)
        for (int k : face)
            geometry.triangles.push_back(base + k);
}

void AddMesh(BakeGeometry& geometry, const Matrix4x4f& toWorld, const Mesh& mesh)
{
    const int base = int(geometry.vertices.size() / 3);
    std::vector<Vector3f> vertices(mesh.GetVertexCount());
    mesh.CopyVertices(vertices.data());
    for (const Vector3f& vertex : vertices)
    {
        const Vector3f world = toWorld.MultiplyPoint3(vertex);
        geometry.vertices.insert(geometry.vertices.end(), {world.x, world.y, world.z});
    }
    std::vector<UInt32> triangles;
    mesh.GetTriangles(triangles);
    for (UInt32 index : triangles)
        geometry.triangles.push_back(base + int(index));
}

// The box colliders and this file's meshes of one game object; false when it has neither.
bool AddGameObject(BakeGeometry& geometry, const FileDescription& file, const DescriptionObject& gameObject,
                   const std::string& sourceName)
{
    const std::vector<const DescriptionObject*> transforms = ComponentsOf(file, gameObject, ClassID(Transform));
    const Matrix4x4f toWorld = WorldMatrix(file, transforms.empty() ? nullptr : transforms[0]);
    bool added = false;
    for (const DescriptionObject* collider : ComponentsOf(file, gameObject, ClassID(BoxCollider)))
    {
        float centre[3] = {0, 0, 0}, size[3] = {1, 1, 1};
        ReadVectorField(*collider, "m_Center", centre, false);
        ReadVectorField(*collider, "m_Size", size, false);
        AddBox(geometry, toWorld, Vector3f(centre[0], centre[1], centre[2]), Vector3f(size[0], size[1], size[2]));
        added = true;
    }
    for (const DescriptionObject* filter : ComponentsOf(file, gameObject, ClassID(MeshFilter)))
    {
        const DescriptionAssignment* meshField = Assigned(*filter, "m_Mesh");
        const DescriptionObject* meshObject = meshField != nullptr ? Referenced(file, meshField->value) : nullptr;
        if (meshObject == nullptr || ClassOf(*meshObject) != ClassID(Mesh))
            continue; // a mesh of another file: the object's collider stands for it
        Mesh* mesh = BuildMeshFromDescription(*meshObject, sourceName);
        if (mesh == nullptr)
            return false;
        AddMesh(geometry, toWorld, *mesh);
        DeleteObjectInternal(mesh);
        added = true;
    }
    return added;
}

bool ReadSetting(const DescriptionAssignment& assignment, float low, float high, float& out)
{
    const DescriptionValue& value = assignment.value;
    if (value.kind != DescriptionValue::kNumber || !(value.real >= low && value.real <= high))
        return false;
    out = float(value.real);
    return true;
}

// The world position of the transform a link's field names in the link's file; false when it names none.
bool ReadLinkEnd(const FileDescription& file, const DescriptionObject& link, const char* field, float* out)
{
    const DescriptionAssignment* assigned = Assigned(link, field);
    const DescriptionObject* transform = assigned != nullptr ? Referenced(file, assigned->value) : nullptr;
    if (transform == nullptr || ClassOf(*transform) != ClassID(Transform))
        return false;
    const Vector3f position = WorldMatrix(file, transform).GetPosition();
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
    return true;
}

// An OffMeshLink's ends, layer and direction; false with the reason in error.
bool ReadLink(const FileDescription& file, const DescriptionObject& object, BakeOffMeshLink& link, std::string& error)
{
    if (ClassOf(object) != ClassID(OffMeshLink))
        return error = "'links' names no OffMeshLink of this data folder's files", false;
    if (!ReadLinkEnd(file, object, "m_Start", link.start) || !ReadLinkEnd(file, object, "m_End", link.end))
        return error = "off-mesh link " + std::to_string(object.pathID) +
                       ": m_Start and m_End name no transforms of its file",
               false;
    if (const DescriptionAssignment* layer = Assigned(object, "m_NavMeshLayer"))
    {
        if (!layer->value.isInteger || layer->value.integer < 0 || layer->value.integer >= 32)
            return error = "off-mesh link " + std::to_string(object.pathID) + ": m_NavMeshLayer is no layer 0 to 31",
                   false;
        link.area = int(layer->value.integer);
    }
    if (const DescriptionAssignment* both = Assigned(object, "m_BiDirectional"))
        link.bidirectional = both->value.integer != 0;
    return true;
}
} // namespace

bool IsNavMeshBakeDescription(const DescriptionObject& object)
{
    return Assigned(object, "geometry") != nullptr || Assigned(object, "boxes") != nullptr;
}

bool NavMeshBakes::BakeFolder(const std::map<std::string, std::string>& files, const std::string& sourceName)
{
    for (const auto& file : files)
    {
        std::unique_ptr<FileDescription> description(new FileDescription);
        std::string error;
        if (ParseDescription(file.second, sourceName, *description, error))
            m_Files[file.first] = (m_Owned[file.first] = std::move(description)).get();
    }
    for (const auto& file : m_Files)
        if (!BakeObjectsOf(file.first, sourceName))
            return false;
    return true;
}

bool NavMeshBakes::BakeFile(const FileDescription& description, const std::string& sourceName)
{
    m_Files[""] = &description;
    return BakeObjectsOf("", sourceName);
}

bool NavMeshBakes::BakeObjectsOf(const std::string& file, const std::string& sourceName)
{
    const FileDescription& description = *m_Files[file];
    for (const DescriptionObject& object : description.objects)
    {
        if (ClassOf(object) != ClassID(NavMesh) || !IsNavMeshBakeDescription(object))
            continue;
        // The engine writes nothing of a NavMesh in the other byte order.
        if (description.bigEndian)
            return BakeError(sourceName, object.line, "navigation meshes cannot be baked into big-endian files");
        if (!Bake(file, object, sourceName))
            return false;
    }
    return true;
}

const FileDescription* NavMeshBakes::FileOf(const std::string& from, SInt64 fileID, std::string& name) const
{
    const FileDescription& description = *m_Files.at(from);
    if (fileID == 0)
        return name = from, &description;
    if (fileID < 0 || fileID > SInt64(description.externals.size()))
        return nullptr;
    name = description.externals[size_t(fileID - 1)].pathName;
    auto found = m_Files.find(name);
    return found != m_Files.end() ? found->second : nullptr;
}

bool NavMeshBakes::Bake(const std::string& file, const DescriptionObject& object, const std::string& sourceName)
{
    BakedMesh baked;
    NavMeshBakeSettings settings;
    BakeGeometry geometry;
    std::vector<BakeOffMeshLink> links;
    std::vector<ObjectKey> linkObjects;
    std::vector<int> linkLines;
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        const DescriptionValue& value = assignment.value;
        bool fits = true;
        float tileSize = float(settings.tileSize);
        if (assignment.path == "name" && value.kind == DescriptionValue::kString)
            baked.name = value.text;
        else if (assignment.path == "radius")
            fits = ReadSetting(assignment, 0.0f, 100.0f, settings.agentRadius);
        else if (assignment.path == "height")
            fits = ReadSetting(assignment, 0.01f, 100.0f, settings.agentHeight);
        else if (assignment.path == "climb")
            fits = ReadSetting(assignment, 0.0f, 100.0f, settings.agentClimb);
        else if (assignment.path == "slope")
            fits = ReadSetting(assignment, 0.0f, 90.0f, settings.agentSlope);
        else if (assignment.path == "cellsize")
            fits = ReadSetting(assignment, 0.01f, 10.0f, settings.cellSize);
        else if (assignment.path == "tilesize")
        {
            fits = value.isInteger && ReadSetting(assignment, 16.0f, 1024.0f, tileSize);
            settings.tileSize = int(tileSize);
        }
        else if (assignment.path == "geometry" && value.kind == DescriptionValue::kArray)
        {
            for (const DescriptionValue& element : value.elements)
            {
                SInt64 fileID = 0, pathID = 0;
                std::string name;
                const FileDescription* owner = ReadReference(element, fileID, pathID) ? FileOf(file, fileID, name)
                                                                                      : nullptr;
                const DescriptionObject* gameObject = owner != nullptr ? FindObject(*owner, pathID) : nullptr;
                if (gameObject == nullptr || ClassOf(*gameObject) != ClassID(GameObject))
                    return BakeError(sourceName, element.line,
                                     "'geometry' names no game object of this data folder's files");
                if (!AddGameObject(geometry, *owner, *gameObject, sourceName))
                    return BakeError(sourceName, element.line,
                                     "game object " + std::to_string(gameObject->pathID) +
                                         " has no box collider and no mesh of this file to bake");
            }
        }
        else if (assignment.path == "boxes" && value.kind == DescriptionValue::kArray)
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            for (const DescriptionValue& element : value.elements)
            {
                float centre[3] = {0, 0, 0}, size[3] = {1, 1, 1};
                bool read = element.kind == DescriptionValue::kRecord;
                for (const DescriptionField& field : element.fields)
                    read = read && ((field.name == "center" && ReadComponents(field.value, centre, false)) ||
                                    (field.name == "size" && ReadComponents(field.value, size, false)));
                if (!read)
                    return BakeError(sourceName, element.line,
                                     "a box is { center = { x y z } size = { x y z } } of finite numbers");
                AddBox(geometry, identity, Vector3f(centre[0], centre[1], centre[2]),
                       Vector3f(size[0], size[1], size[2]));
            }
        }
        else if (assignment.path == "links" && value.kind == DescriptionValue::kArray)
        {
            for (const DescriptionValue& element : value.elements)
            {
                SInt64 fileID = 0, pathID = 0;
                std::string name, error;
                const FileDescription* owner = ReadReference(element, fileID, pathID) ? FileOf(file, fileID, name)
                                                                                      : nullptr;
                const DescriptionObject* linkObject = owner != nullptr ? FindObject(*owner, pathID) : nullptr;
                BakeOffMeshLink link;
                if (linkObject == nullptr)
                    return BakeError(sourceName, element.line,
                                     "'links' names no OffMeshLink of this data folder's files");
                if (!ReadLink(*owner, *linkObject, link, error))
                    return BakeError(sourceName, element.line, error);
                links.push_back(link);
                linkObjects.push_back(ObjectKey(name, pathID));
                linkLines.push_back(element.line);
            }
        }
        else
            fits = false;
        if (!fits)
            return BakeError(sourceName, assignment.line,
                             "'" + assignment.path + "' is not a navigation bake key, or its value does not fit it");
    }
    std::vector<PolyRef> linkRefs;
    std::string error;
    int failedLink = -1;
    if (!BakeNavMeshTileSet(geometry, links, settings, baked.tileSet, linkRefs, error, failedLink))
        return BakeError(sourceName, failedLink >= 0 ? linkLines[size_t(failedLink)] : object.line, error);
    for (size_t i = 0; i < links.size(); i++)
        if (!m_LinkRefs.emplace(linkObjects[i], linkRefs[i]).second)
            return BakeError(sourceName, linkLines[i],
                             "off-mesh link " + std::to_string(linkObjects[i].second) + " is baked twice");
    m_Meshes[ObjectKey(file, object.pathID)] = std::move(baked);
    return true;
}

NavMesh* NavMeshBakes::MakeMesh(const std::string& file, SInt64 pathID) const
{
    auto baked = m_Meshes.find(ObjectKey(file, pathID));
    if (baked == m_Meshes.end())
        return nullptr;
    NavMesh* mesh = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh)));
    mesh->Reset();
    mesh->SetName(baked->second.name.c_str());
    mesh->SetMeshData(baked->second.tileSet.data(), baked->second.tileSet.size());
    return mesh;
}

UInt32 NavMeshBakes::LinkRef(const std::string& file, SInt64 pathID) const
{
    auto found = m_LinkRefs.find(ObjectKey(file, pathID));
    return found != m_LinkRefs.end() ? found->second : 0;
}
