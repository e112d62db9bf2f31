#pragma once
// The system font table: which file and face index provide each (family, style) of the installed
// fonts. Created empty at start-up and built once, at the first lookup, by opening every face of every
// font file of fontconfig's font folders (or of the folders in ZELTA_SYSTEM_FONT_DIRS, separated by
// ':'); faces are opened again only when a glyph needs them. Read-only once built.

#include "Runtime/Utilities/EngineString.h"

#include <string>
#include <vector>

struct SystemFontLocation
{
    std::string path; // empty when no installed font has the key
    int faceIndex = 0;
};

// One face as FreeType reads it from a file.
struct FontFileFaceInfo
{
    int faceCount = 0;
    std::string familyName;
    std::string styleName;
    long styleFlags = 0;
    long faceFlags = 0;
};

void CreateSystemFontTable();
void DestroySystemFontTable();

// The font files of the font folders: each folder listed recursively in byte order, keeping paths
// that end with "ttf", "ttc", "otf" or "dfont".
std::vector<std::string> ListSystemFontFiles();
// Opens and closes one face; false when it cannot be opened or has no family name.
bool ReadFontFileFaceInfo(const std::string& path, int faceIndex, FontFileFaceInfo& info);
// Refills the table from ListSystemFontFiles (the first lookup does it when nothing has).
void BuildSystemFontTable();
SystemFontLocation LookupSystemFont(const std::string& family, int style);
// "Regular", "Bold", "Italic" and "Bold Italic" for styles 0 to 3.
bool IsCanonicalStyleName(int style, const std::string& styleName);
