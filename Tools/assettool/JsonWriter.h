#pragma once
// A small streaming JSON writer for the asset tool's dump: values are written as they come, keys and
// commas placed by the writer, two-space indentation. The caller keeps objects and arrays balanced.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstdio>
#include <string>
#include <vector>

class JsonWriter
{
public:
    explicit JsonWriter(FILE* output) : m_Output(output) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    void Key(const std::string& key);

    void String(const std::string& text);
    void Integer(SInt64 value);
    void Unsigned(UInt64 value);
    // NaN and the infinities have no JSON form; they are written as the strings "nan", "inf", "-inf".
    // Single-precision values are written with the 9 digits that read back to the same float.
    void Real(double value, bool singlePrecision = false);
    void Bool(bool value);
    void Null();

    // Ends the document with a line feed.
    void Finish();

private:
    void BeforeValue();
    void NewLine();
    void WriteEscaped(const std::string& text);

    FILE* m_Output;
    // One entry per open object or array: how many values it holds so far.
    std::vector<int> m_Counts;
    bool m_AfterKey = false;
};
