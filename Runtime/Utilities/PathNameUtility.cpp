/*
 * Works on paths purely as text, without touching the file system. Both joins run through one
 * helper and differ only in the separator they pass, and the two extension functions share one
 * search for the dot, so they agree on where an extension begins. Splitting looks for '/' alone; a
 * backslash counts there as an ordinary character.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
EngineString JoinPathWithSeparator(std::string_view a, std::string_view b, char separator)
{
    // The empty cases leave first because back() and front() below need at least one character.
    if (a.empty())
        return EngineString(b);
    if (b.empty())
        return EngineString(a);
    bool aEnds = a.back() == separator;
    bool bStarts = b.front() == separator;
    // Both sides bring a separator, so b loses its first one: "a/" and "/b" give "a/b".
    if (aEnds && bStarts)
        return ConcatStrings(a, b.substr(1));
    if (aEnds || bStarts)
        return ConcatStrings(a, b);
    EngineString result;
    result.reserve(a.size() + 1 + b.size());
    result.append(a);
    result.push_back(separator);
    result.append(b);
    return result;
}

// Position of the extension's '.', or npos when the last component has none.
size_t FindExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    size_t slash = path.rfind('/');
    // In "dir.v2/file" the dot is at 3 and the slash at 6, so the dot belongs to a folder name and
    // the file has no extension.
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}
} // namespace

EngineString JoinPath(std::string_view a, std::string_view b)
{
    return JoinPathWithSeparator(a, b, '/');
}

EngineString JoinPathWindows(std::string_view a, std::string_view b)
{
    return JoinPathWithSeparator(a, b, '\\');
}

EngineString AppendPathExtension(std::string_view path, std::string_view extension)
{
    if (extension.empty())
        return EngineString(path);
    EngineString result;
    result.reserve(path.size() + 1 + extension.size());
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

EngineString GetPathExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    return dot == std::string_view::npos ? EngineString() : EngineString(path.substr(dot + 1));
}

EngineString StripPathExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    return EngineString(dot == std::string_view::npos ? path : path.substr(0, dot));
}

EngineString GetParentPath(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? EngineString() : EngineString(path.substr(0, slash));
}

EngineString GetLastPathComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    return EngineString(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsPathPrefix(std::string_view path, std::string_view folder)
{
    // Keeps path[i] in range in the loop below.
    if (folder.size() > path.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
    {
        if (ToLower(path[i]) != ToLower(folder[i]))
            return false;
    }
    // For folder "assets", "Assets/Foo" passes because '/' is at index 6, while "AssetsOld" fails
    // on its 'O'. The length test comes first so that the index is never past the end.
    return folder.size() == path.size() || folder.empty() || path[folder.size()] == '/';
}

void ConvertSlashesToBackslashes(EngineString& path)
{
    for (char& c : path)
    {
        if (c == '/')
            c = '\\';
    }
}

bool ConvertToWindowsPathWide(const char* path, UInt16* buffer, size_t bufferLength)
{
    // Without room for the terminator nothing can be written, and bufferLength - 1 below would
    // wrap to a huge size.
    if (bufferLength == 0)
        return false;
    size_t written = 0;
    if (!ConvertUTF8toUTF16Bounded(path, strlen(path), buffer, bufferLength - 1, written))
    {
        buffer[0] = 0;
        return false;
    }
    for (size_t i = 0; i < written; ++i)
    {
        if (buffer[i] == '/')
            buffer[i] = '\\';
    }
    buffer[written] = 0;
    return true;
}
