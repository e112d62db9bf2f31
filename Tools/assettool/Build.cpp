// assettool build: a serialized file from a description.
//
// Each object is produced through the class registry; the engine writes its default state with
// StreamedBinaryWrite and generates its type tree with ProxyTransfer. The description's values are
// applied to those defaults field by field against the tree, and the fields are written in the file's
// byte order. Object references are given as file-local identifiers, so they go into the bytes as
// written (the object's own reference fields hold instance IDs, which mean nothing in a new file).
// SerializedFileWriter lays the file out.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Animation/Avatar.h"
#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/AvatarBuild.h"
#include "Tools/assettool/ClassNames.h"
#include "Tools/assettool/ControllerBuild.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/assettool/Description.h"
#include "Tools/assettool/FieldValue.h"
#include "Tools/assettool/MeshBuild.h"
#include "Tools/assettool/MuscleClipBuild.h"
#include "Tools/assettool/FontBuild.h"
#include "Tools/assettool/LightProbesBuild.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Tools/assettool/TextureBuild.h"
#include "Tools/assettool/TerrainBuild.h"
#include "Tools/assettool/SubstanceBuild.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Tools/assettool/NavMeshBuild.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace
{
// One class as the engine sees it: its generated tree and the bytes of a default object.
bool ReportError(const std::string& where, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, what.c_str());
    return false;
}

// The key of an animation clip's description that asks for a muscle clip (Tools/README.md, "Muscle clips").
const char* const kMuscleKey = "muscle";

const DescriptionAssignment* FindMuscle(const DescriptionObject& object)
{
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == kMuscleKey)
            return &assignment;
    return nullptr;
}

// Produces a default object of the class and asks the engine for its tree and its written bytes.
bool GetClassLayout(int classID, ClassLayout& layout)
{
    Object* object = Object::Produce(classID);
    if (object == nullptr)
        return false;
    object->Reset();
    // The engine makes its game objects inactive and activates them itself; one a game describes is
    // active unless the description says otherwise.
    if (classID == ClassID(GameObject))
        static_cast<GameObject*>(object)->SetActiveBitInternal(true);
    CaptureObjectLayout(*object, layout);
    DeleteObjectInternal(object);
    return true;
}

class FileBuilder
{
public:
    FileBuilder(const FileDescription& description, const std::string& sourceName, const NavMeshBakes& bakes,
                const std::string& fileName)
        : m_Description(description), m_SourceName(sourceName), m_Bakes(bakes), m_FileName(fileName)
    {
    }

    bool Build(dynamic_array<UInt8>& file, FileReferences& references);

private:
    bool ResolveClass(const DescriptionObject& object, int& classID);
    const ClassLayout* GetLayout(int classID, const DescriptionObject& object);
    bool AddObject(const DescriptionObject& object, SerializedFileWriter& writer);
    bool AddMesh(const DescriptionObject& object, SerializedFileWriter& writer);
    bool AddAvatar(const DescriptionObject& object, SerializedFileWriter& writer);
    bool AddController(const DescriptionObject& object, SerializedFileWriter& writer);
    bool LookUpClip(SInt32 pathID, int line, ControllerClip& clip);
    // A clip built as the file will hold it: its fields, and its muscle clip when the description has one.
    AnimationClip* BuildClip(const DescriptionObject& object);
    bool AddMuscleClip(const DescriptionObject& object, SerializedFileWriter& writer);
    // The object's bytes: the layout's defaults with the description's assignments (and `more`) applied.
    bool ObjectBytes(const DescriptionObject& object, int classID, const ClassLayout& layout,
                     const std::vector<DescriptionAssignment>& more, std::vector<UInt8>& bytes);
    // An object the engine builds and writes itself (its bytes are laid out only the engine knows).
    bool AddBuiltObject(const DescriptionObject& object, Object* built, SerializedFileWriter& writer);
    // A script behaviour's layout: its script's class decides the fields. Null (reported) when the
    // script cannot be resolved; the plain behaviour's layout when it names none.
    const ClassLayout* GetScriptBehaviourLayout(const DescriptionObject& object);
    const DescriptionObject* FindObject(SInt32 pathID) const;
    bool AddTexture(const DescriptionObject& object, int classID, SerializedFileWriter& writer);
    bool AddTerrain(const DescriptionObject& object, SerializedFileWriter& writer);
    // An object written field by field from its description, against the class's generated tree.
    bool AddDescribedObject(const DescriptionObject& object, int classID, SerializedFileWriter& writer,
                            const std::vector<DescriptionAssignment>& more = {});
    bool AddSubstanceArchive(const DescriptionObject& object, SerializedFileWriter& writer);
    bool AddProceduralMaterial(const DescriptionObject& object, SerializedFileWriter& writer);
    bool AddBakedNavMesh(const DescriptionObject& object, SerializedFileWriter& writer);
    // An off-mesh link with the polygon reference a bake gave it.
    bool AddOffMeshLink(const DescriptionObject& object, SerializedFileWriter& writer);
    bool AddFontFromFile(const DescriptionObject& object, SerializedFileWriter& writer);
    // A texture built beside another object (a bitmap font's glyphs, a terrain's alphamap), written at
    // pathID and destroyed; nothing to do for null.
    bool AddOwnTexture(Texture2D* texture, SInt32 pathID, int line, SerializedFileWriter& writer);
    // Each object the writer took is noted for the reference check; a path ID it refused was used twice.
    bool Added(bool added, SInt32 pathID, int classID, int line);
    bool WriteObjectData(const DescriptionObject& object, int classID, SInt32 typeID,
                         const std::vector<UInt8>& bytes, const TypeTree& tree, SerializedFileWriter& writer);

    const FileDescription& m_Description;
    const std::string& m_SourceName;
    std::map<int, std::unique_ptr<ClassLayout>> m_Layouts;
    std::map<SInt32, std::unique_ptr<ClassLayout>> m_ScriptLayouts; // by the script's path ID
    std::map<const ClassLayout*, SInt32> m_ScriptTypeIDs;          // one type entry per script layout
    const NavMeshBakes& m_Bakes;
    const std::string& m_FileName; // in the data folder; "" for a file built alone
    FileObjects m_Objects;         // the objects added so far
    std::vector<FieldReference> m_FieldReferences; // those the objects' fields hold, with their handle types
};

bool FileBuilder::ResolveClass(const DescriptionObject& object, int& classID)
{
    classID = object.classID;
    if (!object.className.empty())
    {
        classID = ClassIDForName(object.className);
        if (classID < 0)
            return ReportError(m_SourceName, object.line, "unknown class '" + object.className + "'");
    }
    if (classID > INT16_MAX)
        return ReportError(m_SourceName, object.line,
                           "class ID " + std::to_string(classID) + " does not fit the object table");
    return true;
}

const ClassLayout* FileBuilder::GetLayout(int classID, const DescriptionObject& object)
{
    auto found = m_Layouts.find(classID);
    if (found != m_Layouts.end())
        return found->second.get();
    std::unique_ptr<ClassLayout> layout(new ClassLayout);
    if (!GetClassLayout(classID, *layout))
    {
        ReportError(m_SourceName, object.line,
                    "class " + std::to_string(classID) + " cannot be produced (not registered, or abstract)");
        return nullptr;
    }
    return (m_Layouts[classID] = std::move(layout)).get();
}

const DescriptionObject* FileBuilder::FindObject(SInt32 pathID) const
{
    for (const DescriptionObject& object : m_Description.objects)
        if (object.pathID == pathID)
            return &object;
    return nullptr;
}

// The text a description assigns to the field of an object; empty when none.
std::string AssignedText(const DescriptionObject& object, const char* field)
{
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == field && assignment.value.kind == DescriptionValue::kString)
            return assignment.value.text;
    return std::string();
}

const ClassLayout* FileBuilder::GetScriptBehaviourLayout(const DescriptionObject& object)
{
    const DescriptionAssignment* scriptField = nullptr;
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path == "m_Script")
            scriptField = &assignment;
    if (scriptField == nullptr)
        return GetLayout(ClassID(MonoBehaviour), object);
    // "@N": the script is object N of this file.
    const SInt64 pathID = LocalPathID(scriptField->value);
    const DescriptionObject* script = pathID != 0 ? FindObject(SInt32(pathID)) : nullptr;
    if (script == nullptr || Object::StringToClassID(script->className) != ClassID(MonoScript))
    {
        ReportError(m_SourceName, scriptField->line, "m_Script names no script of this file");
        return nullptr;
    }
    auto found = m_ScriptLayouts.find(script->pathID);
    if (found != m_ScriptLayouts.end())
        return found->second.get();
    std::unique_ptr<ClassLayout> layout(new ClassLayout);
    std::string error;
    if (!::GetScriptBehaviourLayout(AssignedText(*script, "m_ClassName"), AssignedText(*script, "m_Namespace"),
                                    AssignedText(*script, "m_AssemblyName"), *layout, error))
    {
        ReportError(m_SourceName, scriptField->line, error);
        return nullptr;
    }
    return (m_ScriptLayouts[script->pathID] = std::move(layout)).get();
}

bool FileBuilder::AddObject(const DescriptionObject& object, SerializedFileWriter& writer)
{
    int classID = 0;
    if (!ResolveClass(object, classID))
        return false;
    if (classID == ClassID(Mesh))
        return AddMesh(object, writer);
    if (classID == ClassID(Avatar))
        return AddAvatar(object, writer);
    if (classID == ClassID(AnimatorController))
        return AddController(object, writer);
    if (classID == ClassID(AnimationClip) && FindMuscle(object) != nullptr)
        return AddMuscleClip(object, writer);
    if (classID == ClassID(Texture2D) || classID == ClassID(Cubemap))
        return AddTexture(object, classID, writer);
    if (classID == ClassID(Font) && IsFontFileDescription(object))
        return AddFontFromFile(object, writer);
    if (classID == ClassID(LightProbes) && IsLightProbeCellsDescription(object))
        return AddBuiltObject(object, BuildLightProbesFromDescription(object, m_SourceName), writer);
    if (classID == ClassID(TerrainData) && IsHeightmapFileDescription(object))
        return AddTerrain(object, writer);
    if (classID == ClassID(SubstanceArchive) && IsSubstanceGraphDescription(object))
        return AddSubstanceArchive(object, writer);
    if (classID == ClassID(ProceduralMaterial) && IsProceduralMaterialDescription(object))
        return AddProceduralMaterial(object, writer);
    if (classID == ClassID(NavMesh) && IsNavMeshBakeDescription(object))
        return AddBakedNavMesh(object, writer);
    if (classID == ClassID(OffMeshLink))
        return AddOffMeshLink(object, writer);
    return AddDescribedObject(object, classID, writer);
}

bool FileBuilder::AddDescribedObject(const DescriptionObject& object, int classID, SerializedFileWriter& writer,
                                     const std::vector<DescriptionAssignment>& more)
{
    const ClassLayout* layout =
        classID == ClassID(MonoBehaviour) ? GetScriptBehaviourLayout(object) : GetLayout(classID, object);
    if (layout == nullptr)
        return false;
    std::vector<UInt8> bytes;
    if (!ObjectBytes(object, classID, *layout, more, bytes))
        return false;
    // Script behaviours differ in layout by script: each layout gets a type entry of its own.
    SInt32 typeID = classID;
    if (classID == ClassID(MonoBehaviour))
    {
        auto known = m_ScriptTypeIDs.find(layout);
        typeID = known != m_ScriptTypeIDs.end() ? known->second : writer.NewPerObjectTypeID();
        m_ScriptTypeIDs[layout] = typeID;
    }
    return WriteObjectData(object, classID, typeID, bytes, layout->tree, writer);
}

bool FileBuilder::ObjectBytes(const DescriptionObject& object, int classID, const ClassLayout& layout,
                              const std::vector<DescriptionAssignment>& more, std::vector<UInt8>& bytes)
{
    FieldValue value;
    size_t bytesRead = 0;
    std::string error;
    if (!ReadFieldValues(layout.tree, layout.defaultBytes.data(), layout.defaultBytes.size(), 0, false,
                         value, bytesRead, error) ||
        bytesRead != layout.defaultBytes.size())
        return ReportError(
            m_SourceName, object.line,
            "the default object of class " + std::to_string(classID) +
                " does not match its type tree: " + (error.empty() ? "the sizes differ" : error));
    for (const DescriptionAssignment& assignment : object.assignments)
        if (!ApplyAssignment(value, assignment, classID, error))
            return ReportError(m_SourceName, assignment.line, error);
    for (const DescriptionAssignment& assignment : more)
        if (!ApplyAssignment(value, assignment, classID, error))
            return ReportError(m_SourceName, assignment.line, error);
    CollectFieldReferences(value, object.line, m_FieldReferences);
    // The writer starts every object on a multiple of 8 bytes, so alignment counted from the object's
    // start is alignment in the stream.
    WriteFieldValues(value, 0, m_Description.bigEndian, bytes);
    return true;
}

// A mesh is built through its own setters and written by the engine (its vertex data is raw bytes of a
// layout only the mesh computes). Meshes are never written in the other byte order.
bool FileBuilder::AddMesh(const DescriptionObject& object, SerializedFileWriter& writer)
{
    if (m_Description.bigEndian)
        return ReportError(m_SourceName, object.line, "meshes cannot be written in big-endian files");
    return AddBuiltObject(object, BuildMeshFromDescription(object, m_SourceName), writer);
}

bool FileBuilder::AddBuiltObject(const DescriptionObject& object, Object* built, SerializedFileWriter& writer)
{
    if (built == nullptr)
        return false;
    const bool added = writer.AddObject(object.pathID, *built);
    const int classID = built->GetClassID();
    DeleteObjectInternal(built);
    return Added(added, object.pathID, classID, object.line);
}

// Avatars and controllers hold their data as blobs the engine writes: little-endian files only.
bool FileBuilder::AddAvatar(const DescriptionObject& object, SerializedFileWriter& writer)
{
    if (m_Description.bigEndian)
        return ReportError(m_SourceName, object.line, "avatars cannot be written in big-endian files");
    return AddBuiltObject(object, BuildAvatarFromDescription(object, m_SourceName), writer);
}

AnimationClip* FileBuilder::BuildClip(const DescriptionObject& object)
{
    DescriptionObject fields = object;
    fields.assignments.clear();
    for (const DescriptionAssignment& assignment : object.assignments)
        if (assignment.path != kMuscleKey)
            fields.assignments.push_back(assignment);
    const ClassLayout* layout = GetLayout(ClassID(AnimationClip), object);
    std::vector<UInt8> bytes;
    if (layout == nullptr || !ObjectBytes(fields, ClassID(AnimationClip), *layout, {}, bytes))
        return nullptr;
    AnimationClip* built = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    dynamic_array<UInt8> data(kMemSerialization);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    ReadObjectFromVector(built, data);
    const DescriptionAssignment* muscle = FindMuscle(object);
    if (muscle != nullptr && !BuildMuscleClipFromDescription(muscle->value, m_SourceName, *built))
    {
        DeleteObjectInternal(built);
        return nullptr;
    }
    return built;
}

// A clip with a muscle clip is written by the engine, which lays its blob out: little-endian files only.
bool FileBuilder::AddMuscleClip(const DescriptionObject& object, SerializedFileWriter& writer)
{
    if (m_Description.bigEndian)
        return ReportError(m_SourceName, object.line, "muscle clips cannot be written in big-endian files");
    return AddBuiltObject(object, BuildClip(object), writer);
}

// A clip of this file, built as the file will hold it, for a controller's leaves. A muscle clip lasts
// from its start to its stop time, a legacy clip to its last key.
bool FileBuilder::LookUpClip(SInt32 pathID, int line, ControllerClip& clip)
{
    const DescriptionObject* object = FindObject(pathID);
    int classID = -1;
    if (object == nullptr || !ResolveClass(*object, classID) || classID != ClassID(AnimationClip))
        return ReportError(m_SourceName, line, "@" + std::to_string(pathID) + " is not an animation clip of this file");
    AnimationClip* built = BuildClip(*object);
    if (built == nullptr)
        return false;
    clip.name = built->GetName();
    const ClipMuscleConstant* muscle = built->GetAnimatedMuscleClip();
    clip.duration = muscle != nullptr ? muscle->m_StopTime - muscle->m_StartTime : built->GetRange().second;
    DeleteObjectInternal(built);
    return true;
}

// The controller's blob is built by the engine; its clip list holds references of this file, applied
// to the engine's bytes as a description's references are.
bool FileBuilder::AddController(const DescriptionObject& object, SerializedFileWriter& writer)
{
    if (m_Description.bigEndian)
        return ReportError(m_SourceName, object.line, "animator controllers cannot be written in big-endian files");
    std::vector<DescriptionValue> clips;
    AnimatorController* controller = BuildControllerFromDescription(
        object, m_SourceName, [this](SInt32 pathID, int line, ControllerClip& clip) { return LookUpClip(pathID, line, clip); },
        clips);
    if (controller == nullptr)
        return false;
    ClassLayout layout;
    CaptureObjectLayout(*controller, layout);
    DeleteObjectInternal(controller);
    DescriptionAssignment clipList;
    clipList.path = "m_AnimationClips";
    clipList.line = object.line;
    clipList.value.kind = DescriptionValue::kArray;
    clipList.value.line = object.line;
    clipList.value.elements = clips;
    DescriptionObject blob = object;
    blob.assignments.clear();
    std::vector<UInt8> bytes;
    if (!ObjectBytes(blob, ClassID(AnimatorController), layout, {clipList}, bytes))
        return false;
    return WriteObjectData(object, ClassID(AnimatorController), ClassID(AnimatorController), bytes,
                           layout.tree, writer);
}

bool FileBuilder::AddSubstanceArchive(const DescriptionObject& object, SerializedFileWriter& writer)
{
    DescriptionObject described;
    std::vector<uint8_t> package;
    return DescribeSubstanceArchive(object, m_SourceName, described, package) &&
           AddDescribedObject(described, ClassID(SubstanceArchive), writer);
}

// The material's inputs and textures come from its archive's package, compiled again from its graph.
bool FileBuilder::AddProceduralMaterial(const DescriptionObject& object, SerializedFileWriter& writer)
{
    SInt32 packageID = 0;
    if (!ProceduralMaterialPackageID(object, m_SourceName, packageID))
        return false;
    const DescriptionObject* archive = FindObject(packageID);
    int archiveClass = -1;
    if (archive == nullptr || !ResolveClass(*archive, archiveClass) || archiveClass != ClassID(SubstanceArchive) ||
        !IsSubstanceGraphDescription(*archive))
        return ReportError(m_SourceName, object.line,
                           "package: @" + std::to_string(packageID) + " is not a SubstanceArchive with a graph in this file");
    DescriptionObject archiveDescribed;
    std::vector<uint8_t> package;
    std::vector<DescriptionObject> described;
    if (!DescribeSubstanceArchive(*archive, m_SourceName, archiveDescribed, package) ||
        !DescribeProceduralMaterial(object, package, m_SourceName, described))
        return false;
    if (!AddDescribedObject(described.front(), ClassID(ProceduralMaterial), writer))
        return false;
    for (size_t i = 1; i < described.size(); ++i)
        if (!AddDescribedObject(described[i], ClassID(ProceduralTexture), writer))
            return false;
    return true;
}

// The engine lays terrain data out in its own byte order only. The splat and detail prototype fields
// hold references of this file, so they are applied to the engine's bytes as a description's references are.
bool FileBuilder::AddTerrain(const DescriptionObject& object, SerializedFileWriter& writer)
{
    if (m_Description.bigEndian)
        return ReportError(m_SourceName, object.line,
                           "terrains from heightmaps cannot be written in big-endian files");
    BuiltTerrain built;
    if (!BuildTerrainFromDescription(object, m_SourceName, built))
        return false;
    ClassLayout layout;
    CaptureObjectLayout(*built.terrain, layout);
    DeleteObjectInternal(built.terrain);
    if (!AddOwnTexture(built.alphaTexture, built.alphaTexturePathID, object.line, writer))
        return false;
    DescriptionObject fields = object;
    fields.assignments.clear();
    std::vector<UInt8> bytes;
    if (!ObjectBytes(fields, ClassID(TerrainData), layout, built.referenceFields, bytes))
        return false;
    return WriteObjectData(object, ClassID(TerrainData), ClassID(TerrainData), bytes, layout.tree, writer);
}

// The mesh was baked before the file was begun (NavMeshBakes), so that links of any file know their polygons.
bool FileBuilder::AddBakedNavMesh(const DescriptionObject& object, SerializedFileWriter& writer)
{
    return AddBuiltObject(object, m_Bakes.MakeMesh(m_FileName, object.pathID), writer);
}

bool FileBuilder::AddOffMeshLink(const DescriptionObject& object, SerializedFileWriter& writer)
{
    const UInt32 ref = m_Bakes.LinkRef(m_FileName, object.pathID);
    if (ref == 0)
        return AddDescribedObject(object, ClassID(OffMeshLink), writer);
    return AddDescribedObject(object, ClassID(OffMeshLink), writer,
                              {NumberAssignment("m_DtPolyRef", double(ref), true, object.line)});
}

// A texture is filled from PNG files through the engine's blitter and mip chains and written by the
// engine. Textures are never written in the other byte order (packed pixel words would need swapping).
bool FileBuilder::AddTexture(const DescriptionObject& object, int classID, SerializedFileWriter& writer)
{
    if (m_Description.bigEndian)
        return ReportError(m_SourceName, object.line, "textures cannot be written in big-endian files");
    return AddBuiltObject(object, BuildTextureFromDescription(object, classID, m_SourceName), writer);
}

// A font measured (and for a bitmap font rasterised) by FreeType: its fields, and a bitmap font's texture
// written beside it by the engine.
bool FileBuilder::AddFontFromFile(const DescriptionObject& object, SerializedFileWriter& writer)
{
    DescriptionObject expanded;
    ExpandedFont extra;
    if (!ExpandFontFileDescription(object, m_SourceName, expanded, extra))
        return false;
    return AddOwnTexture(extra.texture, extra.texturePathID, object.line, writer) &&
           AddObject(expanded, writer);
}

bool FileBuilder::AddOwnTexture(Texture2D* texture, SInt32 pathID, int line, SerializedFileWriter& writer)
{
    if (texture == nullptr)
        return true;
    const bool added = !m_Description.bigEndian && writer.AddObject(pathID, *texture);
    const int classID = texture->GetClassID();
    DeleteObjectInternal(texture);
    if (m_Description.bigEndian)
        return ReportError(m_SourceName, line, "textures cannot be written in big-endian files");
    return Added(added, pathID, classID, line);
}

bool FileBuilder::Added(bool added, SInt32 pathID, int classID, int line)
{
    if (!added)
        return ReportError(m_SourceName, line, "path ID " + std::to_string(pathID) + " is used twice");
    m_Objects[pathID] = classID;
    return true;
}

bool FileBuilder::WriteObjectData(const DescriptionObject& object, int classID, SInt32 typeID,
                                  const std::vector<UInt8>& bytes, const TypeTree& tree,
                                  SerializedFileWriter& writer)
{
    return Added(
        writer.AddObjectData(object.pathID, classID, typeID, bytes.data(), UInt32(bytes.size()), &tree),
        object.pathID, classID, object.line);
}

bool FileBuilder::Build(dynamic_array<UInt8>& file, FileReferences& references)
{
    SerializedFileWriter::Settings settings;
    settings.version = m_Description.version;
    settings.bigEndian = m_Description.bigEndian;
    settings.typeTrees = m_Description.typeTrees;
    settings.longPathIDs = m_Description.longPathIDs;
    settings.targetPlatform = m_Description.targetPlatform;
    settings.versionText = m_Description.engineVersion;
    SerializedFileWriter writer(settings);
    if (!writer.IsValid())
        return false; // the writer said why

    for (const DescriptionObject& object : m_Description.objects)
        if (!AddObject(object, writer))
            return false;
    for (const DescriptionExternal& external : m_Description.externals)
    {
        FileIdentifier identifier;
        identifier.pathName = external.pathName;
        identifier.type = external.type;
        for (int i = 0; i < 4; ++i)
            identifier.guid.data[i] = external.guid[i];
        writer.AddExternalRef(identifier);
        references.externals.push_back(external.pathName);
    }
    references.objects = m_Objects;
    references.fieldReferences = m_FieldReferences;
    for (const DescriptionObject& object : m_Description.objects)
        for (const DescriptionAssignment& assignment : object.assignments)
            CollectReferences(assignment.value, references.references);
    return writer.Finish(file);
}

} // namespace

void CaptureObjectLayout(Object& object, ClassLayout& layout)
{
    GenerateTypeTree(object, layout.tree, 0);
    dynamic_array<UInt8> bytes(kMemSerialization);
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0);
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    cache.CompleteWriting();
    layout.defaultBytes.assign(bytes.begin(), bytes.end());
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    std::ostringstream contents;
    contents << stream.rdbuf();
    text = contents.str();
    return !stream.bad();
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, int permissions)
{
    const std::string temporary = path + ".tmp";
    FILE* stream = std::fopen(temporary.c_str(), "wb");
    const bool written = stream != nullptr && std::fwrite(data, 1, size, stream) == size;
    const bool closed = stream != nullptr && std::fclose(stream) == 0;
    if (written && closed && permissions >= 0)
        chmod(temporary.c_str(), mode_t(permissions));
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "assettool: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

int BuildSerializedFile(const std::string& descriptionPath, const std::string& outputPath)
{
    std::string text;
    if (!ReadWholeFile(descriptionPath, text))
    {
        std::fprintf(stderr, "assettool: cannot read '%s'\n", descriptionPath.c_str());
        return 1;
    }
    // A file built alone knows no other file's objects: only its own references and external indices
    // are checked.
    BuiltFile built;
    const bool checked =
        BuildSerializedFileInMemory(text, descriptionPath, built) &&
        CheckReferences(built.references, descriptionPath, [](const std::string&) { return nullptr; });
    return checked && WriteFileAtomically(outputPath, built.bytes.data(), built.bytes.size(), -1) ? 0 : 1;
}

bool BuildSerializedFileInMemory(const std::string& text, const std::string& sourceName, BuiltFile& built,
                                 const NavMeshBakes* folderBakes, const std::string& fileName)
{
    std::string error;
    FileDescription description;
    if (!ParseDescription(text, sourceName, description, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    dynamic_array<UInt8> file(kMemSerialization);
    NavMeshBakes ownBakes;
    if (folderBakes == nullptr && !ownBakes.BakeFile(description, sourceName))
        return false;
    FileBuilder builder(description, sourceName, folderBakes != nullptr ? *folderBakes : ownBakes, fileName);
    if (!builder.Build(file, built.references))
        return false;
    built.bytes.assign(file.begin(), file.end());
    return true;
}
