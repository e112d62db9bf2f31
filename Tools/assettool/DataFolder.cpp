// assettool folder: a whole data folder from one description.
//
// The description lists the folder's files: "file NAME { ... }" holds a serialized-file description
// (the format of `build`) written to NAME, "bundle NAME ... { ... }" the same written as an asset
// bundle, "copy NAME SOURCE" copies a file as it is (assemblies, the runtime library). Names are relative to
// the output folder and may not leave it. ${NAME} in a string, inside a `file` block too, is replaced by a
// definition given on the command line (build-dir paths of generated data). The files are written into a
// stage beside the folder and moved into place only when all are written (StagedFolder.h), so a failed or
// interrupted run leaves nothing of itself.
#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/BundleBuild.h"
#include "Tools/assettool/FolderObjects.h"
#include "Tools/assettool/NavMeshBuild.h"
#include "Tools/assettool/StagedFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace
{
struct FolderEntry
{
    enum Kind
    {
        kFile,
        kBundle,
        kCopy
    };
    Kind kind;
    std::string name;   // relative to the output folder
    std::string source; // kCopy: the file to copy
    std::string
        text; // kFile, kBundle: the serialized-file description, padded so that its lines keep their numbers
    BundleSettings bundle;
    int line;
};

class FolderParser
{
public:
    FolderParser(const std::string& text, const std::string& sourceName,
                 const std::vector<std::pair<std::string, std::string>>& definitions)
        : m_Text(text), m_SourceName(sourceName), m_Definitions(definitions)
    {
    }

    bool Parse(std::vector<FolderEntry>& entries);

private:
    bool Fail(const std::string& what)
    {
        std::fprintf(stderr, "%s:%d: %s\n", m_SourceName.c_str(), m_Line, what.c_str());
        return false;
    }
    void SkipSpaceAndComments();
    bool ReadWord(std::string& word);
    bool ReadString(std::string& value);
    // `quoted`: the value is the raw text of a quoted string, so the replacement is escaped to stay one.
    bool Substitute(std::string& value, bool quoted = false);
    bool SubstituteInStrings(std::string& block, int firstLine);
    bool ReadBlock(std::string& block, int& firstLine);
    bool ReadFileBlock(FolderEntry& entry);
    bool ReadBundleSettings(FolderEntry& entry);

    const std::string& m_Text;
    const std::string& m_SourceName;
    const std::vector<std::pair<std::string, std::string>>& m_Definitions;
    size_t m_Position = 0;
    int m_Line = 1;
};

void FolderParser::SkipSpaceAndComments()
{
    while (m_Position < m_Text.size())
    {
        const char c = m_Text[m_Position];
        if (c == '#')
        {
            while (m_Position < m_Text.size() && m_Text[m_Position] != '\n')
                ++m_Position;
        }
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            m_Line += c == '\n';
            ++m_Position;
        }
        else
            return;
    }
}

bool FolderParser::ReadWord(std::string& word)
{
    word.clear();
    while (m_Position < m_Text.size() && std::isalpha(static_cast<unsigned char>(m_Text[m_Position])))
        word += m_Text[m_Position++];
    return !word.empty();
}

bool FolderParser::ReadString(std::string& value)
{
    SkipSpaceAndComments();
    if (m_Position >= m_Text.size() || m_Text[m_Position] != '"')
        return Fail("a quoted string expected");
    value.clear();
    for (++m_Position; m_Position < m_Text.size(); ++m_Position)
    {
        const char c = m_Text[m_Position];
        if (c == '"')
        {
            ++m_Position;
            return Substitute(value);
        }
        if (c == '\n')
            break;
        if (c == '\\' && m_Position + 1 < m_Text.size())
            ++m_Position;
        value += m_Text[m_Position];
    }
    return Fail("string not closed");
}

} // namespace

std::string EscapeForDescriptionString(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            escaped += '\\';
        if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

namespace
{
bool FolderParser::Substitute(std::string& value, bool quoted)
{
    for (size_t start = value.find("${"); start != std::string::npos; start = value.find("${", start))
    {
        const size_t end = value.find('}', start);
        if (end == std::string::npos)
            return Fail("'${' without '}' in \"" + value + "\"");
        const std::string name = value.substr(start + 2, end - start - 2);
        const std::string* replacement = nullptr;
        for (const auto& definition : m_Definitions)
            if (definition.first == name)
                replacement = &definition.second;
        if (replacement == nullptr)
            return Fail("'" + name + "' is not defined (give NAME=VALUE on the command line)");
        const std::string text = quoted ? EscapeForDescriptionString(*replacement) : *replacement;
        value.replace(start, end - start + 1, text);
        start += text.size();
    }
    return true;
}

// ${NAME} in the strings of a `file` block (the block's text as written, beginning on `firstLine`);
// comments are left as they are.
bool FolderParser::SubstituteInStrings(std::string& block, int firstLine)
{
    int line = firstLine;
    for (size_t i = 0; i < block.size(); ++i)
    {
        if (block[i] == '\n')
            ++line;
        else if (block[i] == '#')
        {
            while (i + 1 < block.size() && block[i + 1] != '\n')
                ++i;
        }
        else if (block[i] == '"')
        {
            size_t end = i + 1;
            while (end < block.size() && block[end] != '"' && block[end] != '\n')
                end += block[end] == '\\' ? 2 : 1;
            end = std::min(end, block.size());
            std::string content = block.substr(i + 1, end - i - 1);
            if (content.find("${") != std::string::npos)
            {
                m_Line = line;
                if (!Substitute(content, true))
                    return false;
                block.replace(i + 1, end - i - 1, content);
                end = i + 1 + content.size();
            }
            // An unclosed string ends at its line's end; the description parser reports it.
            i = end < block.size() && block[end] == '\n' ? end - 1 : end;
        }
    }
    return true;
}

// The text between a '{' and its matching '}'; braces inside strings and comments do not count.
bool FolderParser::ReadBlock(std::string& block, int& firstLine)
{
    SkipSpaceAndComments();
    if (m_Position >= m_Text.size() || m_Text[m_Position] != '{')
        return Fail("'{' expected");
    const int openLine = m_Line;
    const size_t start = ++m_Position;
    firstLine = m_Line;
    int depth = 1;
    bool inString = false;
    int unclosedStringLine = 0; // the first string left open on its line
    for (; m_Position < m_Text.size(); ++m_Position)
    {
        const char c = m_Text[m_Position];
        if (c == '\n')
            ++m_Line;
        if (inString)
        {
            // A string ends on its line, so that one left open names its own line rather than the
            // block's: the description parser reports it, or this one when the block stays open.
            if (c == '\\' && m_Position + 1 < m_Text.size() && m_Text[m_Position + 1] != '\n')
                ++m_Position;
            else if (c == '"')
                inString = false;
            else if (c == '\n')
            {
                inString = false;
                unclosedStringLine = unclosedStringLine != 0 ? unclosedStringLine : m_Line - 1;
            }
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '#')
        {
            while (m_Position + 1 < m_Text.size() && m_Text[m_Position + 1] != '\n')
                ++m_Position;
        }
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
        {
            block = m_Text.substr(start, m_Position - start);
            ++m_Position;
            return true;
        }
    }
    if (inString && unclosedStringLine == 0)
        unclosedStringLine = m_Line;
    m_Line = unclosedStringLine != 0 ? unclosedStringLine : openLine;
    return Fail(unclosedStringLine != 0 ? "string not closed on its line" : "'{' not closed");
}

// A serialized-file description in braces, its ${NAME}s replaced and padded to keep its line numbers.
bool FolderParser::ReadFileBlock(FolderEntry& entry)
{
    int firstLine = 0;
    if (!ReadBlock(entry.text, firstLine))
        return false;
    const int endLine = m_Line;
    if (!SubstituteInStrings(entry.text, firstLine))
        return false;
    m_Line = endLine;
    entry.text.insert(0, std::string(firstLine - 1, '\n'));
    return true;
}

// "member NAME", "compression lzma|none" and "format 1|2|3", each optional, before the block.
bool FolderParser::ReadBundleSettings(FolderEntry& entry)
{
    const size_t slash = entry.name.rfind('/');
    entry.bundle.memberName = "CAB-" + entry.name.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string key;
    for (SkipSpaceAndComments(); ReadWord(key); SkipSpaceAndComments())
    {
        std::string value;
        if (key == "member")
        {
            if (!ReadString(entry.bundle.memberName))
                return false;
            if (entry.bundle.memberName.empty() || entry.bundle.memberName.find('/') != std::string::npos)
                return Fail("'" + entry.bundle.memberName + "' is no member name");
            continue;
        }
        SkipSpaceAndComments();
        while (m_Position < m_Text.size() && std::isalnum(static_cast<unsigned char>(m_Text[m_Position])))
            value += m_Text[m_Position++];
        if (key == "compression" && (value == "lzma" || value == "none"))
            entry.bundle.compressed = value == "lzma";
        else if (key == "format" && (value == "1" || value == "2" || value == "3"))
            entry.bundle.formatVersion = value[0] - '0';
        else
            return Fail("'" + key + " " + value +
                        "': member \"NAME\", compression lzma|none or format 1|2|3 expected");
    }
    return true;
}

bool FolderParser::Parse(std::vector<FolderEntry>& entries)
{
    for (SkipSpaceAndComments(); m_Position < m_Text.size(); SkipSpaceAndComments())
    {
        FolderEntry entry;
        entry.line = m_Line;
        std::string keyword;
        if (!ReadWord(keyword))
            return Fail("'file', 'bundle' or 'copy' expected");
        if (keyword == "file")
        {
            entry.kind = FolderEntry::kFile;
            if (!ReadString(entry.name) || !ReadFileBlock(entry))
                return false;
        }
        else if (keyword == "bundle")
        {
            entry.kind = FolderEntry::kBundle;
            if (!ReadString(entry.name) || !ReadBundleSettings(entry) || !ReadFileBlock(entry))
                return false;
        }
        else if (keyword == "copy")
        {
            entry.kind = FolderEntry::kCopy;
            if (!ReadString(entry.name) || !ReadString(entry.source))
                return false;
        }
        else
            return Fail("'" + keyword + "': 'file', 'bundle' or 'copy' expected");
        if (!IsInsideFolder(entry.name))
            return Fail("'" + entry.name + "' is not a relative path inside the data folder");
        for (const FolderEntry& earlier : entries)
            if (earlier.name == entry.name)
                return Fail("'" + entry.name + "' is written twice");
        entries.push_back(std::move(entry));
    }
    return true;
}

bool CopyFileWhole(const std::string& source, const std::string& target)
{
    std::string bytes;
    struct stat info;
    if (!ReadWholeFile(source, bytes) || stat(source.c_str(), &info) != 0)
    {
        std::fprintf(stderr, "assettool: cannot read '%s'\n", source.c_str());
        return false;
    }
    return WriteFileAtomically(target, bytes.data(), bytes.size(), int(info.st_mode & 0777));
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A copied file's source: absolute, or relative to the description's folder.
std::string CopySource(const FolderEntry& entry, const std::string& base)
{
    return entry.source[0] == '/' ? entry.source : base + "/" + entry.source;
}
} // namespace

int BuildDataFolder(const std::string& descriptionPath, const std::string& outputFolder,
                    const std::vector<std::pair<std::string, std::string>>& definitions, FILE* output)
{
    std::string text;
    if (!ReadWholeFile(descriptionPath, text))
    {
        std::fprintf(stderr, "assettool: cannot read '%s'\n", descriptionPath.c_str());
        return 1;
    }
    std::vector<FolderEntry> entries;
    FolderParser parser(text, descriptionPath, definitions);
    if (!parser.Parse(entries))
        return 1;

    const std::string base = FolderOf(descriptionPath);
    std::map<std::string, std::string> files;
    for (const FolderEntry& entry : entries)
        if (entry.kind == FolderEntry::kFile)
            files[entry.name] = entry.text;
    NavMeshBakes bakes;
    if (!bakes.BakeFolder(files, descriptionPath))
        return 1;

    // Every file is built before any is written, so that references between them are checked and a
    // refused description never reaches the disk.
    std::vector<BuiltFile> built(entries.size());
    FolderObjects objects(outputFolder);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const FolderEntry& entry = entries[i];
        const std::string target = outputFolder + "/" + entry.name;
        if (entry.kind == FolderEntry::kFile)
        {
            if (!BuildSerializedFileInMemory(entry.text, descriptionPath, built[i], &bakes, entry.name))
                return 1;
            objects.AddWritten(entry.name, built[i].references.objects);
        }
        else if (entry.kind == FolderEntry::kCopy)
            objects.AddCopied(entry.name, CopySource(entry, base));
        else if (entry.kind == FolderEntry::kBundle &&
                 !BuildAssetBundleMember(entry.text, descriptionPath, entry.bundle, target, built[i]))
            return 1;
    }
    bool referencesFound = true;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind != FolderEntry::kCopy &&
            !CheckReferences(built[i].references, descriptionPath,
                             [&objects](const std::string& pathName) { return objects.Find(pathName); }))
            referencesFound = false;
    if (!referencesFound)
        return 1;

    StagedFolder stage(outputFolder);
    if (!stage.Begin())
        return 1;
    std::vector<std::string> names;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const FolderEntry& entry = entries[i];
        const std::string staged = stage.GetStagePath() + "/" + entry.name;
        if (stage.IsInterrupted() || !CreateParentFolders(staged, nullptr))
            return 1;
        bool written = false;
        if (entry.kind == FolderEntry::kFile)
            written = WriteFileAtomically(staged, built[i].bytes.data(), built[i].bytes.size(), -1);
        else if (entry.kind == FolderEntry::kBundle)
            written = WriteAssetBundle(entry.bundle, built[i].bytes, staged, outputFolder + "/" + entry.name,
                                       output);
        else
            written = CopyFileWhole(CopySource(entry, base), staged);
        if (!written)
            return 1;
        names.push_back(entry.name);
    }
    return stage.Commit(names) ? 0 : 1;
}
