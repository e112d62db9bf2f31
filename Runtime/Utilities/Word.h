#pragma once
// String helpers on EngineString and C strings: printf-style formatting, number conversion, ASCII
// case folding and comparison (independent of the locale), trimming, splitting and joining.

#include "Runtime/Utilities/EngineString.h"

#include <cstdarg>
#include <string_view>
#include <vector>

typedef std::vector<EngineString, stl_allocator<EngineString, kMemStringId>> EngineStringArray;

// printf into a 10,240-byte buffer; longer results are cut to fit it.
EngineString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString VFormat(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

EngineString IntToString(int value);
// "NaN", "Infinity" and "-Infinity" whatever the format; otherwise the value printed with format,
// which must take one floating-point argument.
EngineString FloatToString(float value, const char* format);
// Leading blanks, an optional sign, decimal digits; 0 when there are none. Saturates at the int range.
int StringToInt(const char* text);
// Optional sign, digits, optionally '.' and more digits. consumed (when given) receives the number of
// characters used.
float StringToFloatSimple(const char* text, int* consumed = nullptr);
// Digits with at most one '.', an optional leading sign, at least one digit.
bool IsNumber(const char* text);
bool IsNumber(const EngineString& text);
// Reads count bytes, each from two hexadecimal digits (0-9, a-f). Returns false, leaving the
// remaining bytes unwritten, at the first character that is not such a digit (the end included).
bool HexStringToBytes(const char* text, size_t count, UInt8* output);

inline bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}
inline char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}
EngineString ToLower(std::string_view text);
EngineString ToUpper(std::string_view text);

// Difference of the first differing characters after folding A-Z to a-z; 0 when equal.
int StrICmp(const char* a, const char* b);
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const EngineString& text, const EngineString& prefix);

// The part between the first and the last character not in characters; empty when all are.
EngineString Trim(std::string_view text, std::string_view characters);
// The pieces between separators; empty pieces are dropped.
EngineStringArray Split(const char* text, size_t length, char separator);
EngineString ConcatStrings(std::string_view a, std::string_view b);
