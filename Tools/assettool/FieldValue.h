#pragma once
// Field values of one object laid out by a type tree: read from an object's bytes (the dump), made with
// defaults and changed by a description's values (the build), and written back in either byte order.
//
// A FieldValue mirrors its TypeTree node: a leaf holds one basic value, a record one value per child
// node, an array ("Array" node: "size" then "data") its elements, each laid out by the "data" node.
// Arrays of one-byte elements (string characters, typeless data) keep their bytes in one string.

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstdio>
#include <string>
#include <vector>

struct DescriptionValue;
struct DescriptionAssignment;
class JsonWriter;

// The basic types a leaf node may name, with their stream sizes.
struct LeafType
{
    enum Kind
    {
        kSigned,
        kUnsigned,
        kFloat,
        kBool,
        kChar
    };
    const char* name;
    int size;
    Kind kind;
};

struct FieldValue
{
    enum Kind
    {
        kLeaf,
        kRecord,
        kArray,
        kBytes // an array of one-byte elements
    };
    const TypeTree* node = nullptr;
    const LeafType* leafType = nullptr; // kLeaf; also the element type of kBytes
    Kind kind = kRecord;
    UInt64 bits = 0;                  // kLeaf: the value in host order, in the low `size` bytes
    std::vector<FieldValue> children; // kRecord: one per child node; kArray: the elements
    std::string bytes;                // kBytes
    int line = 0;                     // the description's line that set the value; 0 for a default

    // A string field: a "string" node holding one array of characters.
    bool IsString() const;
    // A container: a record whose only child is an "Array" node (vector, map, set, ...).
    bool IsContainer() const;
};

// Reads the fields of one object's bytes. `streamBase` is the object's position in its stream, so
// that alignment after flagged fields follows the stream as the binary reader's does. Every count is
// checked against the bytes left before anything is allocated; a failure names the field.
bool ReadFieldValues(const TypeTree& root, const UInt8* data, size_t size, UInt32 streamBase, bool swapBytes,
                     FieldValue& value, size_t& bytesRead, std::string& error);

// Appends the value's bytes; `streamBase` is the stream position of the value's first byte.
void WriteFieldValues(const FieldValue& value, UInt32 streamBase, bool swapBytes, std::vector<UInt8>& output);

// Zero numbers, empty arrays and strings, for every field of the node.
bool MakeDefaultFieldValue(const TypeTree& node, FieldValue& value, std::string& error);

// Sets the fields named by a description's "path = value" in the object's value; ownerClassID is the
// object's class, whose class-ID fields also take class names. On failure `error` says which field and
// why (the caller adds the description's line).
bool ApplyAssignment(FieldValue& root, const DescriptionAssignment& assignment, int ownerClassID,
                     std::string& error);

// The dump's two forms of a value.
void WriteFieldValueJson(const FieldValue& value, JsonWriter& json);
void PrintFieldValue(const FieldValue& value, FILE* output, int indent);
