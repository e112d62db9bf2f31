/*
 * Converts UTF-8 in a buffer of one unit per input byte, then trims it to the units written.
 */
#include "Runtime/Filters/Misc/UTF16String.h"

#include "Runtime/Utilities/UTF8.h"

#include <cstring>

UTF16String::UTF16String(const char* utf8)
{
    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (bytes == 0)
        return;
    m_Units.resize(bytes);
    size_t units = 0;
    ConvertUTF8toUTF16(utf8, bytes, m_Units.data(), units);
    m_Units.resize(units);
}
