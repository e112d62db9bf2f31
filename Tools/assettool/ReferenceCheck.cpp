/*
 * Checks that references lead to existing objects of a fitting class, in two steps.
 * CollectFieldReferences walks an object's field values and records each non-null handle with its
 * field path, class name and line. CheckReferences then takes a whole file's lists: CheckTarget
 * looks for the target object, and CheckClass compares its class with the one the field names.
 * Both get the target's object table through TargetObjects, and a reference into a file the build
 * does not know passes. Failures go through Refuse to stderr.
 */
#include "Tools/assettool/ReferenceCheck.h"

#include "Runtime/BaseClasses/Object.h"
#include "Tools/assettool/FieldValue.h"

#include <cstdio>
#include <cstring>

namespace
{
// Set by AllowDanglingReferences and not cleared here, so it holds for the rest of the run.
bool s_AllowDangling = false;

std::string ReferenceText(const DescriptionReference& reference)
{
    // Gives "@7" for object 7 of the same file and "@2:7" for object 7 of external file 2.
    return "@" + (reference.fileID != 0 ? std::to_string(reference.fileID) + ":" : std::string()) +
           std::to_string(reference.pathID);
}

// Returns false so that a check can report and fail in one return statement.
bool Refuse(const std::string& sourceName, const DescriptionReference& reference, const std::string& why)
{
    std::fprintf(stderr, "%s:%d: %s: %s\n", sourceName.c_str(), reference.line,
                 ReferenceText(reference).c_str(), why.c_str());
    return false;
}

// File IDs count externals from 1: with two externals, 1 and 2 pass, while 0, 3 and negative
// numbers do not.
bool NamesAnExternal(const FileReferences& file, const DescriptionReference& reference)
{
    return reference.fileID > 0 && size_t(reference.fileID) <= file.externals.size();
}

// Call only after NamesAnExternal has returned true, as the index is not checked here.
const std::string& ExternalName(const FileReferences& file, const DescriptionReference& reference)
{
    return file.externals[size_t(reference.fileID - 1)];
}

// The objects of the file a reference leads into; null when the build does not know them.
const FileObjects* TargetObjects(const FileReferences& file, const DescriptionReference& reference,
                                 const ExternalObjects& externalObjects)
{
    if (reference.fileID == 0)
        return &file.objects;
    return NamesAnExternal(file, reference) ? externalObjects(ExternalName(file, reference)) : nullptr;
}

bool CheckTarget(const FileReferences& file, const DescriptionReference& reference,
                 const std::string& sourceName, const ExternalObjects& externalObjects)
{
    // Tested first, since TargetObjects gives null for a bad file number too, and null counts as
    // unknown and passes below.
    if (reference.fileID != 0 && !NamesAnExternal(file, reference))
        return Refuse(sourceName, reference,
                      "this file has " + std::to_string(file.externals.size()) +
                          " external reference(s), no file " + std::to_string(reference.fileID));
    const FileObjects* objects = TargetObjects(file, reference, externalObjects);
    if (objects == nullptr || objects->count(reference.pathID) != 0)
        return true;
    return Refuse(
        sourceName, reference,
        (reference.fileID == 0 ? std::string("this file") : "'" + ExternalName(file, reference) + "'") +
            " has no object " + std::to_string(reference.pathID));
}

std::string ClassName(int classID)
{
    const std::string& name = Object::ClassIDToString(classID);
    return name.empty() ? std::to_string(classID) : name;
}

// A field whose handle type names no engine class (a script's own class) is not checked; nor is a
// target the existence check refuses or does not know.
bool CheckClass(const FileReferences& file, const FieldReference& field, const std::string& sourceName,
                const ExternalObjects& externalObjects)
{
    const int expected = Object::StringToClassID(field.className);
    const FileObjects* objects = TargetObjects(file, field.reference, externalObjects);
    if (expected < 0 || objects == nullptr)
        return true;
    const auto found = objects->find(field.reference.pathID);
    if (found == objects->end() || ClassDerivesFrom(found->second, expected))
        return true;
    return Refuse(sourceName, field.reference,
                  "'" + field.field + "' refers to class " + field.className +
                      ", but the object is of class " + ClassName(found->second));
}
// A whole number leaf's value, sign-extended from its size.
SInt64 SignedLeaf(const FieldValue& leaf)
{
    const int bits = leaf.leafType->size * 8;
    // Shifts the value's top bit up to bit 63 and back down: a 4-byte leaf of 0xFFFFFFFF becomes
    // -1, not 4294967295. Eight-byte leaves need no shift.
    return bits >= 64 ? SInt64(leaf.bits) : SInt64(leaf.bits << (64 - bits)) >> (64 - bits);
}

// "PPtr<Mesh>": "Mesh"; empty for any other type.
std::string HandleClassName(const std::string& type)
{
    const char kPrefix[] = "PPtr<";
    const size_t prefixLength = std::strlen(kPrefix);
    // The length test also turns away "PPtr<>", six characters with no class name inside.
    if (type.size() <= prefixLength + 1 || type.compare(0, prefixLength, kPrefix) != 0 || type.back() != '>')
        return std::string();
    return type.substr(prefixLength, type.size() - prefixLength - 1);
}

// Recurses with the path built so far; a handle record ends the descent, and leaves outside
// handles are passed over.
void CollectAt(const FieldValue& value, const std::string& path, int objectLine,
               std::vector<FieldReference>& references)
{
    if (value.kind == FieldValue::kArray)
    {
        for (size_t i = 0; i < value.children.size(); ++i)
            CollectAt(value.children[i], path + "[" + std::to_string(i) + "]", objectLine, references);
        return;
    }
    if (value.kind != FieldValue::kRecord)
        return;
    const std::string className = HandleClassName(value.node->m_Type);
    if (className.empty())
    {
        for (const FieldValue& child : value.children)
        {
            // A container's "Array" node stands for the container itself.
            const bool isArray = child.kind == FieldValue::kArray || child.kind == FieldValue::kBytes;
            // For a container m_Materials the "Array" child keeps the path, so element 1 becomes
            // "m_Materials[1]". The root's path is empty, so its fields get no leading dot.
            CollectAt(child, isArray ? path : (path.empty() ? "" : path + ".") + child.node->m_Name,
                      objectLine, references);
        }
        return;
    }
    FieldReference reference;
    for (const FieldValue& child : value.children)
    {
        if (child.kind != FieldValue::kLeaf || child.leafType->kind != LeafType::kSigned)
            continue;
        if (child.node->m_Name == "m_FileID")
            reference.reference.fileID = SignedLeaf(child);
        else if (child.node->m_Name == "m_PathID")
            reference.reference.pathID = SignedLeaf(child);
    }
    if (reference.reference.pathID == 0)
        return;
    reference.reference.line = value.line != 0 ? value.line : objectLine;
    reference.field = path;
    reference.className = className;
    references.push_back(reference);
}
} // namespace

// Appends to references without clearing it, so one list can gather several objects.
void CollectFieldReferences(const FieldValue& object, int objectLine, std::vector<FieldReference>& references)
{
    CollectAt(object, std::string(), objectLine, references);
}

void AllowDanglingReferences()
{
    s_AllowDangling = true;
}

bool CheckReferences(const FileReferences& file, const std::string& sourceName,
                     const ExternalObjects& externalObjects)
{
    if (s_AllowDangling)
        return true;
    // Neither loop stops at a failure, so one run reports them all. CheckClass stays silent about
    // missing targets, which the first loop reports.
    bool allFound = true;
    for (const DescriptionReference& reference : file.references)
        if (reference.pathID != 0 && !CheckTarget(file, reference, sourceName, externalObjects))
            allFound = false;
    for (const FieldReference& field : file.fieldReferences)
        if (field.reference.pathID != 0 && !CheckClass(file, field, sourceName, externalObjects))
            allFound = false;
    return allFound;
}
