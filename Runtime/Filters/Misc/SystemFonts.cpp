/*
 * Maps a family name and style to the font file and face index that provide it. The first lookup
 * walks the font folders, opens each face found through the shared FreeType library and records
 * the scalable ones; later lookups only search the map. The table exists between its creation and
 * destruction, and outside that time a lookup returns an empty location. If the library did not
 * start, no face opens and the table is built empty.
 */
#include "Runtime/Filters/Misc/SystemFonts.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace
{
typedef std::pair<std::string, int> SystemFontKey;
typedef std::map<SystemFontKey, SystemFontLocation> SystemFontTable;
// Null until the table is created and after it is destroyed, which is different from created but
// not yet filled.
std::unique_ptr<SystemFontTable> s_Table;
// Opening every installed face costs a start-up that never draws a system font (the asset tool, most
// players) more than the rest of its engine start, so the table is filled at its first lookup.
bool s_TableBuilt = false;
std::mutex s_TableBuildLock;

const char* const kFontFileEndings[] = {"ttf", "ttc", "otf", "dfont"};
const char* const kCanonicalStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};

bool EndsWith(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

bool IsFolder(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// The configured folders: ZELTA_SYSTEM_FONT_DIRS when set, else fontconfig's font folders without
// those that lie below another one (the recursive listing reaches them).
std::vector<std::string> FontFolders()
{
    std::vector<std::string> folders;
    if (const char* configured = std::getenv("ZELTA_SYSTEM_FONT_DIRS"))
    {
        // Empty parts are dropped: "/a::/b" gives "/a" and "/b". A variable that is set but empty
        // gives no folders, and fontconfig is not asked.
        const std::string list = configured;
        size_t start = 0;
        while (start <= list.size())
        {
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start)
                folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return folders;
    }
    // Loads the configuration alone, without having fontconfig scan the fonts themselves. The
    // folder names are copied into strings before the configuration that owns them is destroyed.
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr)
        return folders;
    FcStrList* list = FcConfigGetFontDirs(config);
    while (FcChar8* folder = FcStrListNext(list))
        folders.push_back(reinterpret_cast<const char*>(folder));
    FcStrListDone(list);
    FcConfigDestroy(config);
    // Sorting puts a folder ahead of those below it. The slash added in the comparison keeps
    // "/usr/share/fonts2" from counting as part of "/usr/share/fonts".
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> tops;
    for (const std::string& folder : folders)
        if (tops.empty() || folder.compare(0, tops.back().size() + 1, tops.back() + "/") != 0)
            tops.push_back(folder);
    return tops;
}

void ListFontFilesBelow(const std::string& folder, std::vector<std::string>& files)
{
    FilePathSet entries;
    ListDirectoryContents(folder.c_str(), entries);
    for (const EngineString& entry : entries)
    {
        const std::string path(entry.c_str());
        if (IsFolder(path.c_str()))
        {
            ListFontFilesBelow(path, files);
            continue;
        }
        // The ending must match exactly, case included, so "A.TTF" is not listed.
        for (const char* ending : kFontFileEndings)
            if (EndsWith(path, ending))
            {
                files.push_back(path);
                break;
            }
    }
}
} // namespace

void CreateSystemFontTable()
{
    s_Table.reset(new SystemFontTable);
    s_TableBuilt = false;
}

void DestroySystemFontTable()
{
    s_Table.reset();
    s_TableBuilt = false;
}

std::vector<std::string> ListSystemFontFiles()
{
    std::vector<std::string> files;
    for (const std::string& folder : FontFolders())
        ListFontFilesBelow(folder, files);
    return files;
}

bool ReadFontFileFaceInfo(const std::string& path, int faceIndex, FontFileFaceInfo& info)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), faceIndex, &face) != 0)
        return false;
    info.faceCount = int(face->num_faces);
    const bool named = face->family_name != nullptr;
    // The names belong to the face, so they are copied before it is closed. The face count is
    // filled in even when the result is false.
    if (named)
    {
        info.familyName = face->family_name;
        info.styleName = face->style_name != nullptr ? face->style_name : "";
        info.styleFlags = face->style_flags;
        info.faceFlags = face->face_flags;
    }
    FT_Done_Face(face);
    return named;
}

// Takes no lock: LookupSystemFont calls it while holding s_TableBuildLock, which the same thread
// must not lock twice.
void BuildSystemFontTable()
{
    if (!s_Table)
        return;
    s_Table->clear();
    // Set before the scan and whatever it finds, so a system without fonts is not scanned again at
    // each lookup.
    s_TableBuilt = true;
    for (const std::string& path : ListSystemFontFiles())
    {
        // The real number of faces is known only after one has been read, so the loop starts with
        // one and then grows to cover a whole collection.
        int faceCount = 1;
        for (int faceIndex = 0; faceIndex < faceCount; ++faceIndex)
        {
            FontFileFaceInfo info;
            if (!ReadFontFileFaceInfo(path, faceIndex, info))
                continue;
            faceCount = info.faceCount;
            if ((info.faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            // The key uses the style flags, not the style name. Faces named "Book" and "Regular"
            // with neither flag both get style 0, and "Regular" takes the key in whichever order
            // they come.
            const int style = ((info.styleFlags & FT_STYLE_FLAG_BOLD) != 0 ? kStyleBold : 0) |
                              ((info.styleFlags & FT_STYLE_FLAG_ITALIC) != 0 ? kStyleItalic : 0);
            const SystemFontLocation location{path, faceIndex};
            auto [entry, added] = s_Table->emplace(SystemFontKey(info.familyName, style), location);
            // The first file keeps the key unless a later one names the style canonically.
            if (!added && IsCanonicalStyleName(style, info.styleName))
                entry->second = location;
        }
    }
}

SystemFontLocation LookupSystemFont(const std::string& family, int style)
{
    // Held for the search as well as the build, so a second thread waits for the full table. The
    // result is a copy and stays valid if the table is refilled.
    std::lock_guard<std::mutex> lock(s_TableBuildLock);
    if (!s_Table)
        return SystemFontLocation();
    if (!s_TableBuilt)
        BuildSystemFontTable();
    const auto found = s_Table->find(SystemFontKey(family, style));
    return found != s_Table->end() ? found->second : SystemFontLocation();
}

bool IsCanonicalStyleName(int style, const std::string& styleName)
{
    // The range is tested first because the style is used as an index into the four names.
    return style >= 0 && style <= 3 && styleName == kCanonicalStyleNames[style];
}
