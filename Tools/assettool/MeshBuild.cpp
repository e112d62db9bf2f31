// assettool: meshes of a description. Keys of an "object Mesh" (each optional):
//   name = "Quad"             the mesh's name
//   obj = "quad.obj"          geometry from an OBJ file (relative to the description's folder)
//   primitive = "cube"        a built-in primitive's geometry (cube, sphere, capsule, cylinder, plane)
//   vertices = [ x y z ... ]  positions, three numbers each (with normals, tangents, uv, uv2 and colors
//   normals, tangents, uv, uv2, colors = [ ... ]  given per vertex: 3, 4, 2, 2 and 4 (bytes) numbers)
//   submeshes = [ { topology = 0, indices = [ 0 1 2 ] } ... ]
//   boneweights = [ w0 w1 w2 w3 b0 b1 b2 b3 ... ]   eight numbers a vertex
//   bindposes = [ e00 e01 e02 e03 e10 ... e33 ... ] sixteen numbers a matrix, row by row
//   compression = 0 to 3, readable = true, usageflags = 0
#include "Tools/assettool/MeshBuild.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/Description.h"
#include "Tools/assettool/ObjReader.h"

#include <cstdio>
#include <map>

namespace
{
// The limit for inline vertices, itself allowed: 65535 pass and 65536 are refused.
const size_t kMaxMeshVertices = 65535;

// Always returns false, so that a failing step can report and return in one statement.
bool MeshError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

// The numbers of an array, in groups of `group`.
bool ReadNumbers(const DescriptionValue& value, size_t group, std::vector<double>& out, std::string& error)
{
    // Cleared first, so a vector used before holds nothing old. After a failure it may hold the
    // numbers read up to the bad element; callers use it after success alone.
    out.clear();
    if (value.kind != DescriptionValue::kArray)
    {
        error = "an array of numbers expected";
        return false;
    }
    for (const DescriptionValue& element : value.elements)
    {
        if (element.kind != DescriptionValue::kNumber)
        {
            error = "an array of numbers expected";
            return false;
        }
        out.push_back(element.real);
    }
    // With a group of 3, 12 numbers make 4 records, while 8 leave a remainder of 2 and are
    // refused. An empty array passes as zero records.
    if (out.size() % group != 0)
    {
        error = "the count of numbers is not a multiple of " + std::to_string(group);
        return false;
    }
    return true;
}

// What Collect gathers before the mesh is touched. The pointers lead into the DescriptionObject
// being built and own nothing, so that object must outlive this one. A key given twice keeps its
// last assignment.
struct MeshSource
{
    std::string name;
    // These initial values stand when the description leaves the key out.
    int compression = 0;
    bool readable = true;
    int usageFlags = 0;
    // Inline arrays by key, still unread: their contents are checked when the channel is set. A
    // missing entry means the key was not given.
    std::map<std::string, const DescriptionAssignment*> arrays;
    const DescriptionAssignment* obj = nullptr;
    const DescriptionAssignment* primitive = nullptr;
    const DescriptionAssignment* submeshes = nullptr;
};

// Fills one mesh from one description: Collect sorts the keys, one geometry source is then built,
// and the general settings follow. A step that fails has already printed its message and returns
// false, possibly leaving the mesh half filled, so the owner of the mesh must discard it.
class MeshBuilder
{
public:
    MeshBuilder(const std::string& sourceName, Mesh& mesh) : m_SourceName(sourceName), m_Mesh(mesh) {}

    bool Build(const DescriptionObject& object);

private:
    bool Collect(const DescriptionObject& object, MeshSource& source);
    bool BuildFromObj(const DescriptionAssignment& obj);
    bool BuildFromArrays(const MeshSource& source);
    // `group` is how many numbers one vertex takes in the channel.
    bool SetChannel(const MeshSource& source, const char* key, size_t group);
    bool SetSubMeshes(const DescriptionAssignment& assignment);
    bool SetSkin(const MeshSource& source);
    bool Fail(int line, const std::string& what) const { return MeshError(m_SourceName, line, what); }

    // Both members are references, so the name and the mesh must outlive the builder.
    const std::string& m_SourceName;
    Mesh& m_Mesh;
};

// Sorts the assignments by key without reading the arrays. Most branches test the key and its
// value together, so a known key with an unfit value, such as compression = 4, drops to the last
// branch and is reported there like an unknown key. The array keys are taken with any value,
// because ReadNumbers checks them later.
bool MeshBuilder::Collect(const DescriptionObject& object, MeshSource& source)
{
    for (const DescriptionAssignment& assignment : object.assignments)
    {
        const DescriptionValue& value = assignment.value;
        const std::string& key = assignment.path;
        if (key == "name" && value.kind == DescriptionValue::kString)
            source.name = value.text;
        else if (key == "obj" && value.kind == DescriptionValue::kString)
            source.obj = &assignment;
        else if (key == "primitive" && value.kind == DescriptionValue::kString &&
                 PrimitiveMeshTypeFromName(value.text.c_str()) >= 0)
            source.primitive = &assignment;
        else if (key == "compression" && value.isInteger && value.integer >= 0 && value.integer <= 3)
            source.compression = int(value.integer);
        else if (key == "readable" && value.kind == DescriptionValue::kBool)
            source.readable = value.integer != 0;
        else if (key == "usageflags" && value.isInteger)
            source.usageFlags = int(value.integer);
        else if (key == "submeshes" && value.kind == DescriptionValue::kArray)
            source.submeshes = &assignment;
        else if (key == "vertices" || key == "normals" || key == "tangents" || key == "uv" || key == "uv2" ||
                 key == "colors" || key == "boneweights" || key == "bindposes")
            source.arrays[key] = &assignment;
        else
            return Fail(assignment.line, "'" + key + "' is not a mesh key, or its value does not fit it");
    }
    // Each comparison adds 0 or 1. Inline arrays and submeshes count as a single source, so
    // vertices with submeshes give 1, while an OBJ file with submeshes or normals gives 2 and is
    // refused. A sum of 0 is allowed: the mesh then gets its name and settings but no geometry
    // from here.
    const int sources = (source.obj != nullptr) + (source.primitive != nullptr) +
                        (!source.arrays.empty() || source.submeshes != nullptr);
    if (sources > 1)
        return Fail(object.line, "a mesh takes one of an OBJ file, a primitive or inline arrays");
    return true;
}

// Reads the OBJ file named by the description and hands its arrays to the mesh, vertices first,
// then the optional channels, then one triangle list per sub-mesh.
bool MeshBuilder::BuildFromObj(const DescriptionAssignment& obj)
{
    const std::string path = ResolveDescriptionPath(obj.value.text, m_SourceName);
    std::string text;
    if (!ReadWholeFile(path, text))
        return Fail(obj.line, "cannot read '" + path + "'");
    ObjGeometry geometry;
    std::string error;
    if (!ReadObj(text, path, geometry, error))
    {
        // ReadObj was given the path and its message is printed as it stands, without the
        // description's file and line that Fail would put in front.
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // The same count is passed for normals and uv, so when ReadObj fills those arrays they must
    // hold one entry for each position.
    const UInt32 count = UInt32(geometry.positions.size());
    m_Mesh.SetVertices(geometry.positions.data(), count);
    if (!geometry.normals.empty())
        m_Mesh.SetNormals(geometry.normals.data(), count);
    if (!geometry.uv.empty())
        m_Mesh.SetUv(0, geometry.uv.data(), count);
    // The count is set first, so that the slots numbered by s exist when the loop fills them.
    m_Mesh.SetSubMeshCount(UInt32(geometry.subMeshes.size()));
    for (UInt32 s = 0; s < geometry.subMeshes.size(); ++s)
        if (!m_Mesh.SetIndices(geometry.subMeshes[s].data(), UInt32(geometry.subMeshes[s].size()), s,
                               kPrimitiveTriangles))
            return Fail(obj.line, "the OBJ file's faces were refused");
    return true;
}

// Reads one optional per-vertex array and stores it in the mesh. It compares sizes with the mesh's
// vertex count, so the vertices must be set before it is called.
bool MeshBuilder::SetChannel(const MeshSource& source, const char* key, size_t group)
{
    auto found = source.arrays.find(key);
    // A channel that was not given is no error.
    if (found == source.arrays.end())
        return true;
    std::vector<double> numbers;
    std::string error;
    if (!ReadNumbers(found->second->value, group, numbers, error))
        return Fail(found->second->line, std::string(key) + ": " + error);
    const size_t count = numbers.size() / group;
    // For 4 vertices, normals need 12 numbers: 12 / 3 = 4. Nine numbers pass the group test but
    // give 3 and are refused here.
    if (count != m_Mesh.GetVertexCount())
        return Fail(found->second->line, std::string(key) + ": " + std::to_string(count) + " values for " +
                                             std::to_string(m_Mesh.GetVertexCount()) + " vertices");
    // Held as a string so that == below compares the text and not the pointers.
    const std::string name = key;
    if (name == "colors")
    {
        std::vector<ColorRGBA32> colors(count);
        for (size_t v = 0; v < count; ++v)
        {
            // The range is tested before the casts below, because converting a double outside a
            // UInt8's range is undefined. A fraction is cut off: 127.9 is stored as 127.
            for (size_t i = 0; i < 4; ++i)
                if (numbers[4 * v + i] < 0 || numbers[4 * v + i] > 255)
                    return Fail(found->second->line, "colors: a byte is 0 to 255");
            colors[v] = ColorRGBA32(UInt8(numbers[4 * v]), UInt8(numbers[4 * v + 1]), UInt8(numbers[4 * v + 2]),
                                    UInt8(numbers[4 * v + 3]));
        }
        m_Mesh.SetColors32(colors.data(), UInt32(count));
        return true;
    }
    // The setters below read this buffer as an array of vectors, which relies on Vector2f,
    // Vector3f and Vector4f being plain runs of floats without padding. After normals and tangents
    // the remaining keys are uv, for set 0, and uv2, for set 1.
    std::vector<float> floats(numbers.begin(), numbers.end());
    if (name == "normals")
        m_Mesh.SetNormals(reinterpret_cast<const Vector3f*>(floats.data()), UInt32(count));
    else if (name == "tangents")
        m_Mesh.SetTangents(reinterpret_cast<const Vector4f*>(floats.data()), UInt32(count));
    else
        m_Mesh.SetUv(name == "uv" ? 0 : 1, reinterpret_cast<const Vector2f*>(floats.data()), UInt32(count));
    return true;
}

// Stores each record's topology and indices as one sub-mesh, numbered by its place in the array.
// The indices are checked against the mesh's vertex count, so the vertices must already be set.
bool MeshBuilder::SetSubMeshes(const DescriptionAssignment& assignment)
{
    const std::vector<DescriptionValue>& records = assignment.value.elements;
    m_Mesh.SetSubMeshCount(UInt32(records.size()));
    for (UInt32 s = 0; s < records.size(); ++s)
    {
        const DescriptionValue& record = records[s];
        if (record.kind != DescriptionValue::kRecord)
            return Fail(record.line, "a sub-mesh is { topology = N, indices = [ ... ] }");
        // Triangles are the default when a record names no topology. A record without indices
        // leaves `numbers` empty and passes an empty list on.
        int topology = kPrimitiveTriangles;
        std::vector<double> numbers;
        for (const auto& [field, value] : record.fields)
        {
            // ReadNumbers runs inside the condition below and fills `numbers` as it tests. When it
            // fails, control reaches the last branch, whose message stands in for this text.
            std::string error;
            if (field == "topology" && value.isInteger && value.integer >= 0 && value.integer < kPrimitiveTypeCount)
                topology = int(value.integer);
            else if (field == "indices" && ReadNumbers(value, 1, numbers, error))
                continue;
            else
                return Fail(value.line, "sub-mesh: '" + field + "' is not topology 0 to 5 or an index array");
        }
        std::vector<UInt32> indices;
        for (double number : numbers)
        {
            // The order matters: negative and too large numbers are turned away before the cast to
            // UInt32, which is undefined for values it cannot hold. The last test refuses
            // fractions. With 4 vertices, 3 passes, 4 fails the second test, and 1.5 becomes 1 in
            // the cast and fails the third.
            if (number < 0 || number >= double(m_Mesh.GetVertexCount()) || number != double(UInt32(number)))
            {
                // %g prints the number in short form, 1.5 where std::to_string would give
                // 1.500000.
                char text[64];
                std::snprintf(text, sizeof(text), "%g", number);
                return Fail(record.line, "sub-mesh " + std::to_string(s) + ": index " + text + " is not a vertex");
            }
            indices.push_back(UInt32(number));
        }
        if (!m_Mesh.SetIndices(indices.data(), UInt32(indices.size()), s, topology))
            return Fail(record.line, "sub-mesh " + std::to_string(s) + ": the indices were refused");
    }
    return true;
}

// Sets the bind poses, then the bone weights. The order is needed because each bone index is
// checked against the poses the mesh holds by then. Either array may be missing.
bool MeshBuilder::SetSkin(const MeshSource& source)
{
    auto poses = source.arrays.find("bindposes");
    if (poses != source.arrays.end())
    {
        std::vector<double> numbers;
        std::string error;
        if (!ReadNumbers(poses->second->value, 16, numbers, error))
            return Fail(poses->second->line, "bindposes: " + error);
        std::vector<Matrix4x4f> matrices(numbers.size() / 16);
        // Element (row, column) of matrix m is at 16 * m + 4 * row + column: for m = 1, row 2,
        // column 3 that is 16 + 8 + 3 = 27.
        for (size_t m = 0; m < matrices.size(); ++m)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    matrices[m].Get(row, column) = float(numbers[16 * m + 4 * row + column]);
        m_Mesh.SetBindposes(matrices.data(), UInt32(matrices.size()));
    }
    auto weights = source.arrays.find("boneweights");
    if (weights == source.arrays.end())
        return true;
    std::vector<double> numbers;
    std::string error;
    if (!ReadNumbers(weights->second->value, 8, numbers, error))
        return Fail(weights->second->line, "boneweights: " + error);
    std::vector<BoneInfluence> skin(numbers.size() / 8);
    for (size_t v = 0; v < skin.size(); ++v)
        for (int i = 0; i < 4; ++i)
        {
            // A vertex takes eight numbers, four weights and then four bone indices. For v = 1 and
            // i = 2 the weight is number 10 and its bone number 14.
            skin[v].weight[i] = float(numbers[8 * v + i]);
            skin[v].boneIndex[i] = int(numbers[8 * v + 4 + i]);
            // Checked for all four influences, even those of weight 0, so an unused influence must
            // still name an existing bind pose. With no bind poses in the mesh, no index passes.
            if (skin[v].boneIndex[i] < 0 || size_t(skin[v].boneIndex[i]) >= m_Mesh.GetBindposes().size())
                return Fail(weights->second->line, "boneweights: a bone index is not a bind pose");
        }
    if (!m_Mesh.SetBoneWeights(skin.data(), UInt32(skin.size())))
        return Fail(weights->second->line, "boneweights: one record a vertex expected");
    return true;
}

// Builds the mesh from inline arrays in an order the checks depend on: the channels compare their
// sizes with the vertex count, and the sub-meshes compare their indices with it. Any of the arrays
// may be missing, and the first failure ends the build.
bool MeshBuilder::BuildFromArrays(const MeshSource& source)
{
    auto vertices = source.arrays.find("vertices");
    if (vertices != source.arrays.end())
    {
        std::vector<double> numbers;
        std::string error;
        if (!ReadNumbers(vertices->second->value, 3, numbers, error))
            return Fail(vertices->second->line, "vertices: " + error);
        // Counted in vertices, not numbers, and tested before the mesh receives anything.
        if (numbers.size() / 3 > kMaxMeshVertices)
            return Fail(vertices->second->line, "vertices: more than 65535 vertices");
        std::vector<float> floats(numbers.begin(), numbers.end());
        m_Mesh.SetVertices(reinterpret_cast<const Vector3f*>(floats.data()), UInt32(floats.size() / 3));
    }
    // Each key with its numbers per vertex, which SetChannel uses both to group the array and to
    // count its records.
    const std::pair<const char*, size_t> channels[] = {{"normals", 3}, {"tangents", 4}, {"uv", 2}, {"uv2", 2},
                                                       {"colors", 4}};
    for (const auto& [key, group] : channels)
        if (!SetChannel(source, key, group))
            return false;
    // Sub-meshes are optional too; without them the skin is still set.
    if (source.submeshes != nullptr && !SetSubMeshes(*source.submeshes))
        return false;
    return SetSkin(source);
}

// Runs the whole build. The name is set once the keys have proved valid, then one of the three
// geometry sources is used, and the settings common to all of them come last.
bool MeshBuilder::Build(const DescriptionObject& object)
{
    MeshSource source;
    if (!Collect(object, source))
        return false;
    m_Mesh.SetName(source.name.c_str());
    // Collect accepted the primitive's name only after PrimitiveMeshTypeFromName had found it, so
    // the conversion here cannot give a negative type. With neither a primitive nor an OBJ file,
    // BuildFromArrays runs, even when no array was given.
    if (source.primitive != nullptr)
        BuildPrimitiveMesh(PrimitiveMeshType(PrimitiveMeshTypeFromName(source.primitive->value.text.c_str())),
                           m_Mesh);
    else if (source.obj != nullptr ? !BuildFromObj(*source.obj) : !BuildFromArrays(source))
        return false;
    // Must follow the geometry, since the bounds are derived from it.
    m_Mesh.RecalculateBounds();
    // Collect limited the value to 0 to 3, so the cast to UInt8 loses nothing.
    m_Mesh.SetMeshCompression(UInt8(source.compression));
    m_Mesh.SetIsReadable(source.readable);
    m_Mesh.SetMeshUsageFlags(source.usageFlags);
    return true;
}
} // namespace

// Returns a new mesh that the caller then owns, or null once an error has been printed.
Mesh* BuildMeshFromDescription(const DescriptionObject& object, const std::string& sourceName)
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    MeshBuilder builder(sourceName, *mesh);
    if (builder.Build(object))
        return mesh;
    // A failed build may have stored part of its geometry, so the whole mesh is destroyed here and
    // never reaches the caller.
    DeleteObjectInternal(mesh);
    return nullptr;
}
