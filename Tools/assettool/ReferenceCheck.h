#pragma once
// assettool: a reference that leads nowhere is refused before anything is written. The player would
// quietly take such a reference for another object (a built-in one) or for none at all.

#include "Tools/assettool/Description.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The objects of one serialized file: each path ID with the class ID of its object.
using FileObjects = std::map<SInt64, int>;

// A reference as an object's type tree holds it: the field's path and the class its handle type names
// ("PPtr<Mesh>": "Mesh").
struct FieldReference
{
    DescriptionReference reference;
    std::string field;
    std::string className;
};

// What a built serialized file holds and refers to.
struct FileReferences
{
    FileObjects objects;                // the objects the file holds, those its builders add included
    std::vector<std::string> externals; // external file i (of @i:P) at index i - 1
    std::vector<DescriptionReference> references;
    std::vector<FieldReference> fieldReferences; // those of the references that fields of a known type hold
};

// Every non-null reference the object's field values hold, with the field's path ("m_Materials[1]") and
// the class its handle type names; a reference no description line set takes objectLine.
struct FieldValue;
void CollectFieldReferences(const FieldValue& object, int objectLine,
                            std::vector<FieldReference>& references);

// The objects of the file an external names, or null when the build does not know that file.
using ExternalObjects = std::function<const FileObjects*(const std::string& pathName)>;

// Path ID 0 is null; any other reference must name an external the file lists and, where the target
// is known (the file itself, or a file `externalObjects` answers for), one of its objects, of a class
// the field can hold (the player would read a mesh field naming a shader as no mesh at all). Each
// reference that does not is reported as "<sourceName>:<line>: ...".
bool CheckReferences(const FileReferences& file, const std::string& sourceName,
                     const ExternalObjects& externalObjects);

// "--allow-dangling-references": the check is skipped (tests that want a reference that leads nowhere
// or to an object of the wrong class).
void AllowDanglingReferences();
