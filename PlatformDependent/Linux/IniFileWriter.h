#pragma once
// Writes the crash report's "report.ini": UTF-16 little-endian text with a byte-order mark, one
// "[section]" line and "key=value" lines, every line ending in CR LF, in the order written. Written
// straight to the file with no allocation, so it can run inside the crash handler.

class IniFileWriter
{
public:
    IniFileWriter() = default;
    ~IniFileWriter() { Close(); }
    IniFileWriter(const IniFileWriter&) = delete;
    IniFileWriter& operator=(const IniFileWriter&) = delete;

    // Closes any previous file. With create set and a non-empty path, creates the file new (an
    // existing file makes it fail) and writes the byte-order mark. False when no file is open after.
    bool Open(const char* path, bool create);
    // False when any of the three is missing or no file is open.
    bool WriteString(const char* section, const char* key, const char* value);
    // Pushes what was written to the disk.
    void Flush();
    void Close();
    bool IsOpen() const { return m_File >= 0; }

private:
    bool WriteUtf16(const char* text);

    int m_File = -1;
    char m_Section[128] = ""; // the section whose header was written last
};
