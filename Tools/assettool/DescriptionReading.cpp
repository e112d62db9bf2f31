/*
 * Checks that parsed values have the kind a caller expects and copies them into plain C++ types.
 * Each reader returns true on success; otherwise it prints one message with source name, line and
 * key to stderr and returns false. The reader keeps no error state, so the caller has to act on
 * the returned value.
 */
#include "Tools/assettool/DescriptionReading.h"

#include <cstdio>

bool DescriptionReader::Fail(int line, const std::string& what) const
{
    std::fprintf(stderr, "%s:%d: %s\n", m_SourceName.c_str(), line, what.c_str());
    return false;
}

bool DescriptionReader::Number(const DescriptionValue& value, const char* key, double& out) const
{
    if (value.kind != DescriptionValue::kNumber)
        return Fail(value.line, std::string(key) + ": a number expected");
    out = value.real;
    return true;
}

bool DescriptionReader::Integer(const DescriptionValue& value, const char* key, SInt64 low, SInt64 high, SInt64& out) const
{
    // Both limits are included. A number written as 2.0 is refused, because the parser leaves
    // isInteger false for anything with a fraction or exponent.
    if (value.kind != DescriptionValue::kNumber || !value.isInteger || value.integer < low || value.integer > high)
        return Fail(value.line, std::string(key) + ": an integer from " + std::to_string(low) + " to " +
                                    std::to_string(high) + " expected");
    out = value.integer;
    return true;
}

bool DescriptionReader::Text(const DescriptionValue& value, const char* key, std::string& out) const
{
    if (value.kind != DescriptionValue::kString)
        return Fail(value.line, std::string(key) + ": a string expected");
    out = value.text;
    return true;
}

bool DescriptionReader::Bool(const DescriptionValue& value, const char* key, bool& out) const
{
    if (value.kind != DescriptionValue::kBool)
        return Fail(value.line, std::string(key) + ": true or false expected");
    out = value.integer != 0;
    return true;
}

// Needs an array of exactly count numbers, and out must have room for that many floats. Elements
// are stored as they are checked, so a failure midway leaves the earlier ones written.
bool DescriptionReader::Numbers(const DescriptionValue& value, const char* key, size_t count, float* out) const
{
    if (value.kind != DescriptionValue::kArray || value.elements.size() != count)
        return Fail(value.line, std::string(key) + ": " + std::to_string(count) + " numbers expected");
    for (size_t i = 0; i < count; ++i)
    {
        if (value.elements[i].kind != DescriptionValue::kNumber)
            return Fail(value.line, std::string(key) + ": " + std::to_string(count) + " numbers expected");
        out[i] = float(value.elements[i].real);
    }
    return true;
}

bool DescriptionReader::Records(const DescriptionValue& value, const char* key, std::vector<const DescriptionValue*>& out) const
{
    // Cleared first, so the list never mixes with older entries; on failure it may hold the
    // records before the bad element.
    out.clear();
    if (value.kind != DescriptionValue::kArray)
        return Fail(value.line, std::string(key) + ": an array of records expected");
    for (const DescriptionValue& element : value.elements)
    {
        if (element.kind != DescriptionValue::kRecord)
            return Fail(element.line, std::string(key) + ": an array of records expected");
        // Points into value's own elements, so the list is valid only while value lives and its
        // elements are not changed.
        out.push_back(&element);
    }
    return true;
}

bool DescriptionReader::Reference(const DescriptionValue& value, const char* key, SInt32& pathID) const
{
    // The starting values already fail the test below, so a value that is no record, or lacks
    // either field, is refused. "@7" passes with file 0 and path 7; "@1:7" names another file and
    // "@0" no object.
    SInt64 fileID = -1, path = 0;
    if (value.kind == DescriptionValue::kRecord)
        for (const DescriptionField& field : value.fields)
        {
            if (field.name == "m_FileID")
                fileID = field.value.integer;
            else if (field.name == "m_PathID")
                path = field.value.integer;
        }
    if (fileID != 0 || path == 0)
        return Fail(value.line, std::string(key) + ": a reference @N to an object of this file expected");
    pathID = SInt32(path);
    return true;
}
