/*
 * Implements the string helpers, most of which take C strings or views and return a new
 * EngineString, keeping no state between calls. Formatting goes through fixed stack buffers, while
 * parsing walks the characters and stops at the first one that does not fit. Case folding and
 * case-blind comparison rest on the single-character ToLower and ToUpper, so they treat letters
 * alike.
 */
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Formatting and numbers --------------------------------------------------------------------

EngineString VFormat(const char* format, va_list arguments)
{
    // vsnprintf ends its output with a zero inside this size, so at most 10,239 characters reach
    // the result.
    char buffer[10240];
    if (vsnprintf(buffer, sizeof(buffer), format, arguments) < 0)
        buffer[0] = 0; // an output error leaves the buffer undefined
    return EngineString(buffer);
}

EngineString Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = VFormat(format, arguments);
    va_end(arguments);
    return result;
}

EngineString IntToString(int value)
{
    char buffer[256];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return EngineString(buffer);
}

EngineString FloatToString(float value, const char* format)
{
    // Handled before printing because printf spells these values differently, and differently
    // again for upper-case conversions.
    if (std::isnan(value))
        return EngineString("NaN");
    if (std::isinf(value))
        return EngineString(value > 0 ? "Infinity" : "-Infinity");
    char buffer[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (snprintf(buffer, sizeof(buffer), format, double(value)) < 0)
        buffer[0] = 0;
#pragma GCC diagnostic pop
    return EngineString(buffer);
}

int StringToInt(const char* text)
{
    // strtol itself saturates at the range of long; the tests below narrow that to int where long
    // is wider.
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

float StringToFloatSimple(const char* text, int* consumed)
{
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
    {
        sign = *p == '-' ? -1.0 : 1.0;
        ++p;
    }
    // Accumulates in double and narrows once at the end. For "-12.25" the digits give 1, then 12,
    // the fraction adds 2 * 0.1 and 5 * 0.01, and the sign is applied last.
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        // The point counts as consumed even when no digit follows, so "3." uses two characters.
        ++p;
        double weight = 0.1;
        for (; *p >= '0' && *p <= '9'; ++p, weight *= 0.1)
            value += (*p - '0') * weight;
    }
    if (consumed != nullptr)
        *consumed = int(p - text);
    return float(sign * value);
}

namespace
{
bool IsNumber(const char* text, size_t length)
{
    // Counting digits is what refuses "", "." and "+", whose characters are all acceptable by
    // themselves.
    size_t digits = 0;
    bool seenPoint = false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !seenPoint)
            seenPoint = true;
        else if (!((c == '+' || c == '-') && i == 0))
            return false;
    }
    return digits != 0;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Upper-case A-F ends here too and is refused.
    return -1;
}
} // namespace

bool IsNumber(const char* text)
{
    return IsNumber(text, strlen(text));
}

bool IsNumber(const EngineString& text)
{
    return IsNumber(text.data(), text.size());
}

bool HexStringToBytes(const char* text, size_t count, UInt8* output)
{
    for (size_t i = 0; i < count; ++i)
    {
        int high = HexDigitValue(text[2 * i]);
        if (high < 0)
            return false;
        int low = HexDigitValue(text[2 * i + 1]); // not read past a terminating zero: it failed above
        if (low < 0)
            return false;
        // "7a" gives 7 * 16 + 10 = 122. Bytes stored before a failing pair stay in output.
        output[i] = UInt8(high * 16 + low);
    }
    return true;
}

// ---- Case and comparison -----------------------------------------------------------------------

EngineString ToLower(std::string_view text)
{
    EngineString result(text);
    for (char& c : result)
        c = ToLower(c);
    return result;
}

EngineString ToUpper(std::string_view text)
{
    EngineString result(text);
    for (char& c : result)
        c = ToUpper(c);
    return result;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // When one text ends first, its zero differs from the other's character and the loop
        // returns, so neither is read past its end. "abc" against "ab" gives 'c' - 0 = 99.
        int difference = ToLower(*a) - ToLower(*b);
        if (difference != 0 || *a == 0)
            return difference;
    }
}

bool BeginsWith(const char* text, const char* prefix)
{
    // Compares no more than the prefix length and stops at the end of a shorter text; an empty
    // prefix matches everything.
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool BeginsWithCaseInsensitive(const EngineString& text, const EngineString& prefix)
{
    // Keeps text[i] within range in the loop below.
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (ToLower(text[i]) != ToLower(prefix[i]))
            return false;
    }
    return true;
}

// ---- Trimming, splitting, joining --------------------------------------------------------------

EngineString Trim(std::string_view text, std::string_view characters)
{
    size_t first = text.find_first_not_of(characters);
    // Also taken for empty text, and it keeps npos out of the length computed below.
    if (first == std::string_view::npos)
        return EngineString();
    size_t last = text.find_last_not_of(characters);
    return EngineString(text.substr(first, last - first + 1));
}

EngineStringArray Split(const char* text, size_t length, char separator)
{
    EngineStringArray pieces;
    size_t start = 0;
    // Runs one step past the last character so that the end closes the final piece as a separator
    // would; i == length is tested first, so text[length] is not read.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            // Two separators in a row, or one at either end, leave i equal to start and add
            // nothing.
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

EngineString ConcatStrings(std::string_view a, std::string_view b)
{
    EngineString result;
    // Reserving the joint length first lets both appends work without growing the string again.
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
}
