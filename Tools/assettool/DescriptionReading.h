#pragma once
// assettool: reading the values of a description's records for the builders that turn high-level
// descriptions into engine objects (avatars, animator controllers). Each reader reports "<file>:<line>:
// what" on standard error and answers false when the value does not fit.

#include "Tools/assettool/Description.h"

#include <string>
#include <vector>

class DescriptionReader
{
public:
    explicit DescriptionReader(const std::string& sourceName) : m_SourceName(sourceName) {}

    bool Fail(int line, const std::string& what) const;

    bool Number(const DescriptionValue& value, const char* key, double& out) const;
    bool Integer(const DescriptionValue& value, const char* key, SInt64 low, SInt64 high, SInt64& out) const;
    bool Text(const DescriptionValue& value, const char* key, std::string& out) const;
    bool Bool(const DescriptionValue& value, const char* key, bool& out) const;
    // Exactly `count` numbers.
    bool Numbers(const DescriptionValue& value, const char* key, size_t count, float* out) const;
    bool Records(const DescriptionValue& value, const char* key, std::vector<const DescriptionValue*>& out) const;
    // The path ID of an object reference "@N" of this file.
    bool Reference(const DescriptionValue& value, const char* key, SInt32& pathID) const;

private:
    const std::string& m_SourceName;
};
