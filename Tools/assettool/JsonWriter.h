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

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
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

    // A key and its value.
    void Member(const std::string& key, const std::string& text);
    void MemberInteger(const std::string& key, SInt64 value);
    void MemberUnsigned(const std::string& key, UInt64 value);
    void MemberBool(const std::string& key, bool value);

    // True after a key whose value has not been written yet.
    bool AwaitsValue() const { return m_AfterKey; }

    // Ends the document with a line feed; a writer that wrote nothing writes nothing.
    void Finish();

private:
    void Open(char bracket);
    void Close(char bracket);
    void BeforeValue();
    void NewLine();
    void WriteEscaped(const std::string& text);

    FILE* m_Output;
    // One entry per open object or array: how many values it holds so far.
    std::vector<int> m_Counts;
    bool m_AfterKey = false;
    bool m_Written = false;
};
