/*
 * Streams JSON to a FILE as the calls arrive, keeping a stack of counts and two flags instead of a
 * document tree. Values and keys alike pass through BeforeValue, which uses the innermost count to
 * place the comma and line break. Open pushes a count and Close pops it, so the stack depth is
 * also the indentation depth.
 */
#include "Tools/assettool/JsonWriter.h"

#include <cinttypes>
#include <cmath>

void JsonWriter::NewLine()
{
    std::fputc('\n', m_Output);
    for (size_t i = 0; i < m_Counts.size(); ++i)
        std::fputs("  ", m_Output);
}

// Within [1, 2], the 1 finds a count of 0 and gets a line break alone; the 2 finds 1 and gets a
// comma first. A value outside any container gets neither.
void JsonWriter::BeforeValue()
{
    m_Written = true;
    // The key has already been counted and placed, so its value must leave the count alone and
    // stay on the key's line.
    if (m_AfterKey)
    {
        m_AfterKey = false;
        return;
    }
    if (m_Counts.empty())
        return;
    if (m_Counts.back()++ > 0)
        std::fputc(',', m_Output);
    NewLine();
}

void JsonWriter::Open(char bracket)
{
    BeforeValue();
    std::fputc(bracket, m_Output);
    m_Counts.push_back(0);
}

void JsonWriter::Close(char bracket)
{
    // Read before the pop discards it. The line break comes after the pop, so the bracket lines up
    // with its container's parent level; an empty container closes on the same line, as [] or {}.
    const bool empty = m_Counts.back() == 0;
    m_Counts.pop_back();
    if (!empty)
        NewLine();
    std::fputc(bracket, m_Output);
}

void JsonWriter::Key(const std::string& key)
{
    BeforeValue();
    WriteEscaped(key);
    std::fputs(": ", m_Output);
    // Set after BeforeValue has run for the key itself, which would otherwise clear it at once.
    m_AfterKey = true;
}

void JsonWriter::WriteEscaped(const std::string& text)
{
    std::fputc('"', m_Output);
    // Taken as unsigned so that bytes from 0x80 do not turn negative and fall under the
    // control-byte test.
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"':
            std::fputs("\\\"", m_Output);
            break;
        case '\\':
            std::fputs("\\\\", m_Output);
            break;
        case '\n':
            std::fputs("\\n", m_Output);
            break;
        case '\r':
            std::fputs("\\r", m_Output);
            break;
        case '\t':
            std::fputs("\\t", m_Output);
            break;
        default:
            // Control bytes are escaped; bytes from 0x80 are passed through (the files hold UTF-8 text).
            if (c < 0x20)
                std::fprintf(m_Output, "\\u%04x", c);
            else
                std::fputc(c, m_Output);
        }
    }
    std::fputc('"', m_Output);
}

void JsonWriter::String(const std::string& text)
{
    BeforeValue();
    WriteEscaped(text);
}

void JsonWriter::Integer(SInt64 value)
{
    BeforeValue();
    std::fprintf(m_Output, "%" PRId64, value);
}

void JsonWriter::Unsigned(UInt64 value)
{
    BeforeValue();
    std::fprintf(m_Output, "%" PRIu64, value);
}

void JsonWriter::Real(double value, bool singlePrecision)
{
    // String calls BeforeValue itself, so both of these returns must come before the call below,
    // or the value would be counted twice.
    if (std::isnan(value))
        return String("nan");
    if (std::isinf(value))
        return String(value > 0 ? "inf" : "-inf");
    BeforeValue();
    // 17 significant digits are enough for a double to read back unchanged.
    std::fprintf(m_Output, singlePrecision ? "%.9g" : "%.17g", value);
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    std::fputs(value ? "true" : "false", m_Output);
}

void JsonWriter::Null()
{
    BeforeValue();
    std::fputs("null", m_Output);
}

void JsonWriter::Member(const std::string& key, const std::string& text)
{
    Key(key);
    String(text);
}

void JsonWriter::MemberInteger(const std::string& key, SInt64 value)
{
    Key(key);
    Integer(value);
}

void JsonWriter::MemberUnsigned(const std::string& key, UInt64 value)
{
    Key(key);
    Unsigned(value);
}

void JsonWriter::MemberBool(const std::string& key, bool value)
{
    Key(key);
    Bool(value);
}

void JsonWriter::Finish()
{
    if (m_Written)
        std::fputc('\n', m_Output);
    std::fflush(m_Output);
}
