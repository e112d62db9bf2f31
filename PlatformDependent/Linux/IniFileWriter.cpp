/*
 * Turns UTF-8 sections, keys and values into UTF-16 text and writes it unbuffered to a newly
 * created file. Open must succeed before WriteString does anything. The writer remembers the last
 * section, so consecutive keys of one section share a header.
 */
#include "PlatformDependent/Linux/IniFileWriter.h"

#include "PlatformDependent/Linux/SignalSafeFormat.h"
#include "Runtime/Utilities/UTF8.h"

#include <fcntl.h>
#include <unistd.h>

bool IniFileWriter::Open(const char* path, bool create)
{
    Close();
    if (!create || path == nullptr || path[0] == '\0')
        return false;
    m_File = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_File < 0)
        return false;
    const unsigned char byteOrderMark[2] = {0xFF, 0xFE};
    SafeWriteAll(m_File, byteOrderMark, sizeof(byteOrderMark));
    // Forgetting the previous file's section makes the first write here emit its header again.
    m_Section[0] = '\0';
    return true;
}

bool IniFileWriter::WriteUtf16(const char* text)
{
    // A UTF-8 byte yields at most one UTF-16 unit, so a piece of 1024 bytes always fits.
    UInt16 units[2048];
    unsigned char bytes[sizeof(units)];
    const char* rest = text;
    size_t remaining = SafeLength(text);
    while (remaining > 0)
    {
        // Pieces end before a byte that continues a UTF-8 sequence, so no character is split.
        size_t piece = remaining < 1024 ? remaining : 1024;
        while (piece < remaining && piece > 1 && ((unsigned char)rest[piece] & 0xC0) == 0x80)
            --piece;
        size_t unitCount = 0;
        if (!ConvertUTF8toUTF16(rest, piece, units, unitCount))
            return false;
        for (size_t i = 0; i < unitCount; ++i)
        {
            // Low byte first, whatever the machine's own order, to match the FF FE mark.
            bytes[2 * i] = (unsigned char)(units[i] & 0xFF);
            bytes[2 * i + 1] = (unsigned char)(units[i] >> 8);
        }
        if (!SafeWriteAll(m_File, bytes, unitCount * 2))
            return false;
        rest += piece;
        remaining -= piece;
    }
    return true;
}

bool IniFileWriter::WriteString(const char* section, const char* key, const char* value)
{
    if (section == nullptr || key == nullptr || value == nullptr || m_File < 0)
        return false;
    // Only the last section is remembered: writing A, B, then A again gives a second [A] header.
    if (!SafeEquals(section, m_Section))
    {
        char header[sizeof(m_Section) + 8];
        SafeFormat(header, sizeof(header), "[%s]\r\n", section);
        if (!WriteUtf16(header))
            return false;
        SafeCopy(m_Section, sizeof(m_Section), section);
    }
    return WriteUtf16(key) && WriteUtf16("=") && WriteUtf16(value) && WriteUtf16("\r\n");
}

void IniFileWriter::Flush()
{
    if (m_File >= 0)
        fdatasync(m_File);
}

void IniFileWriter::Close()
{
    if (m_File < 0)
        return;
    Flush();
    close(m_File);
    // Makes a second Close, such as the destructor's, do nothing.
    m_File = -1;
}
