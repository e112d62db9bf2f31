/*
 * Builds the folder names of cache entries and reads and writes the small text files that describe
 * an entry or a whole cache. Both kinds of file are lists of lines ending in a line feed, so they
 * share one writer, one line splitter and one number parser. Member names are checked when written
 * and again when read, because the text on disk may have changed in between.
 */
#include "Runtime/Misc/CacheInfoFiles.h"

#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>
#include <ctime>

namespace
{
const char kCacheInfoFileName[] = "__info";
const size_t kMaxCacheMemberNameBytes = 255;

bool WriteInfoFile(const char* folder, const EngineString& text)
{
    const EngineString path = JoinPath(folder, kCacheInfoFileName);
    File file;
    if (!file.Open(path.c_str(), kWritePermission, kFileOpenRetry))
        return false;
    const bool written = file.Write(text.data(), SInt64(text.size()));
    file.Close();
    SetFileFlags(path.c_str(), kFileFlagDontIndex, kFileFlagDontIndex);
    return written;
}

// The file's lines, each of which ended with a line feed (a last line without one is dropped).
bool ReadInfoLines(const char* folder, std::vector<EngineString>& lines)
{
    EngineString text;
    if (!ReadStringFromFile(&text, JoinPath(folder, kCacheInfoFileName).c_str()))
        return false;
    size_t start = 0;
    // A file cut off in the middle of a name loses that partial line, so ReadEntryInfo then finds
    // fewer names than the count says and refuses it.
    for (size_t end = text.find('\n'); end != EngineString::npos; end = text.find('\n', start))
    {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// A whole line as a decimal number.
bool ParseInfoNumber(const EngineString& line, SInt64& value)
{
    // Needed because strtoll reads nothing from an empty line and leaves end at its start, which
    // is also its end: the line would pass as 0.
    if (line.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(line.c_str(), &end, 10);
    // strtoll stops at the first character that is not part of the number, so "12x" ends early and
    // is refused.
    return end == line.c_str() + line.size();
}
} // namespace

// Folder and query take no part in the name: "a/cars.bin?x=1" and "b/cars.bin", both with version
// 3, give the hash of "cars.bin" followed by "@3". A null URL is hashed as empty text.
EngineString BuildCacheEntryName(const char* url, int version)
{
    EngineString name(url != nullptr ? url : "");
    const size_t slash = name.rfind('/');
    if (slash != EngineString::npos)
        name.erase(0, slash + 1);
    const size_t query = name.find('?');
    if (query != EngineString::npos)
        name.erase(query);
    EngineString entry = GenerateHash(name.data(), name.size());
    if (version != 0)
        entry += Format("@%d", version);
    return entry;
}

bool IsValidCacheMemberName(const EngineString& name)
{
    // The length 4 is passed explicitly because the set contains a NUL, at which a plain C string
    // would end.
    return !name.empty() && name.size() <= kMaxCacheMemberNameBytes && name != "." && name != ".." &&
           name.find_first_of(EngineString("/\\\n\0", 4)) == EngineString::npos;
}

size_t WriteEntryInfo(const char* folder, const std::vector<EngineString>& names, SInt64 time)
{
    // One name "ab" with time 5 gives "-1\n5\n1\nab\n", so the result is 10. The three leading
    // lines make a successful result nonzero even without names.
    EngineString text = Format("-1\n%lld\n%d\n", (long long)time, int(names.size()));
    for (const EngineString& name : names)
    {
        if (!IsValidCacheMemberName(name))
            return 0;
        text += name;
        text += '\n';
    }
    return WriteInfoFile(folder, text) ? text.size() : 0;
}

size_t WriteEntryInfoNow(const char* folder, const std::vector<EngineString>& names)
{
    return WriteEntryInfo(folder, names, SInt64(std::time(nullptr)));
}

// The outputs may already be changed when this returns false, so use them only after true.
bool ReadEntryInfo(const char* folder, SInt64& time, std::vector<EngineString>& names)
{
    std::vector<EngineString> lines;
    SInt64 mark;
    SInt64 count;
    // The size test comes first, since it guards both the indexing and the unsigned subtraction.
    // With 5 lines and a count of 2, the names are lines[3] and lines[4]; lines beyond the count
    // are ignored.
    if (!ReadInfoLines(folder, lines) || lines.size() < 3 || !ParseInfoNumber(lines[0], mark) || mark >= 0 ||
        !ParseInfoNumber(lines[1], time) || !ParseInfoNumber(lines[2], count) || count < 0 ||
        SInt64(lines.size() - 3) < count)
        return false;
    names.assign(lines.begin() + 3, lines.begin() + 3 + count);
    for (const EngineString& name : names)
        if (!IsValidCacheMemberName(name))
            return false;
    return true;
}

bool WriteCacheInfo(const char* folder, SInt64 expiration, SInt64 oldest)
{
    if (!IsDirectoryCreated(folder))
        return false;
    return WriteInfoFile(
        folder, Format("%llu\n%d\n%llu\n", (unsigned long long)expiration, 1, (unsigned long long)oldest));
}

// Later format numbers are accepted too, so they must keep these three lines at the front.
bool ReadCacheInfo(const char* folder, SInt64& expiration, SInt64& oldest)
{
    std::vector<EngineString> lines;
    SInt64 format;
    return ReadInfoLines(folder, lines) && lines.size() >= 3 && ParseInfoNumber(lines[0], expiration) &&
           ParseInfoNumber(lines[1], format) && format >= 1 && ParseInfoNumber(lines[2], oldest);
}
