#pragma once
// The asset tool's description of one serialized file: file settings, external references and objects
// given by class and field values. The text format is documented in Tools/README.md; ParseDescription
// turns the text into these records without knowing any class: field names and types are checked only
// when the values are applied to an object's generated type tree.

#include "Runtime/Utilities/BaseTypes.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct DescriptionField;

// One value as written: a number, a string, true/false, a name (a bare word: a class name where a
// field holds a class ID), a record { name = value ... } or an array [ value ... ]. "@N" and "@F:N"
// are records of an object reference (m_FileID F or 0, m_PathID N).
struct DescriptionValue
{
    enum Kind
    {
        kNumber,
        kString,
        kBool,
        kName,
        kRecord,
        kArray
    };
    Kind kind = kNumber;
    bool isInteger = false;     // a number written without a fraction or exponent (nan and inf are not)
    SInt64 integer = 0;         // the number when isInteger; also 0/1 for kBool
    UInt64 unsignedInteger = 0; // the same bits read as unsigned, so 64-bit values above INT64_MAX fit
    bool isNegative = false;
    double real = 0;                        // the number as a double, for every kNumber
    std::string text;                       // kString, kName
    std::vector<DescriptionField> fields;   // kRecord, in written order
    std::vector<DescriptionValue> elements; // kArray
    int line = 0;                           // where the value begins, for messages
};

// A record's "name = value"; declared apart because a value holds records of values.
struct DescriptionField
{
    std::string name;
    DescriptionValue value;
};

// "path = value": a field name, or names joined by "." into nested records.
struct DescriptionAssignment
{
    std::string path;
    DescriptionValue value;
    int line = 0;
};

struct DescriptionObject
{
    std::string className; // as written; empty when the class was given by its ID
    int classID = -1;      // given, or filled from the class name by the builder
    SInt32 pathID = 0;
    std::vector<DescriptionAssignment> assignments;
    int line = 0;
};

struct DescriptionExternal
{
    std::string pathName;
    SInt32 type = 0;
    UInt32 guid[4] = {0, 0, 0, 0}; // written as the dump prints it: each word least significant digit first
};

struct FileDescription
{
    int version = 9;
    bool bigEndian = false;
    bool typeTrees = true;
    bool longPathIDs = false; // versions 7 and later: 8-byte path IDs in the object table
    std::string engineVersion = "4.1.3f3";
    SInt32 targetPlatform = 5;
    std::vector<DescriptionExternal> externals;
    std::vector<DescriptionObject> objects;
};

// Parses the whole text. On failure returns false with "<sourceName>:<line>: <what>" in error.
bool ParseDescription(const std::string& text, const std::string& sourceName, FileDescription& out,
                      std::string& error);

// A file named by the description at sourceName: a relative path is taken from the description's folder.
std::string ResolveDescriptionPath(const std::string& path, const std::string& sourceName);

// Values made by the builders that expand a description into fields (messages name `line`).
DescriptionAssignment AssignmentAt(const char* path, int line); // "path = " with no value yet
DescriptionAssignment NumberAssignment(const char* path, double number, bool integer, int line);
DescriptionAssignment StringAssignment(const char* path, const std::string& text, int line);
DescriptionValue NumberValue(double number);
DescriptionValue RecordValue(std::initializer_list<std::pair<const char*, DescriptionValue>> fields);
// The path ID of "@N" (an object of this file); 0 for anything else.
SInt64 LocalPathID(const DescriptionValue& value);

// An object reference as written: "@P", "@F:P", or a record of its fields m_FileID (0 when left out)
// and m_PathID.
struct DescriptionReference
{
    SInt64 fileID = 0;
    SInt64 pathID = 0;
    int line = 0;
};
// Every reference the value holds, inside records and arrays too, in written order.
void CollectReferences(const DescriptionValue& value, std::vector<DescriptionReference>& references);
