/*
 * Finds the FreeType face that can draw a character and picks the load flags for a rendering mode.
 * The search tries the font's own names, then a fixed list of common families. Each try goes
 * through the font's face cache, then the caches of its fallback fonts, and only then opens a
 * system font file, which the cache keeps. The flags for mode 3 depend on the desktop's smoothing
 * setting, read once and remembered.
 */
#include "Runtime/Filters/Misc/FontFaces.h"

#include "Platform/Registry/Registry.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"
#include "Runtime/Filters/Misc/SystemFonts.h"
#include "Runtime/Utilities/LogAssert.h"

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace
{
const int kFontSmoothingUnknown = -1;
int s_FontSmoothing = kFontSmoothingUnknown;

// The desktop's "FontSmoothing" value when the registry has one ("2" is on), else fontconfig's
// antialiasing default.
bool ReadFontSmoothing()
{
    const RegistryRoot roots[] = {kRegistryCurrentUser, kRegistryLocalMachine, kRegistryClassesRoot};
    for (RegistryRoot root : roots)
    {
        RegistryValue value;
        if (RegistryReadValue(root, "Control Panel\\Desktop", "FontSmoothing", value))
        {
            // The data may carry a closing null character; comparing through c_str() stops at the
            // first null, so "2" matches with or without it.
            const std::string text(value.data.begin(), value.data.end());
            return text.c_str() == std::string("2");
        }
    }
    // A configuration of our own, released again: fontconfig's implicit global one is never freed.
    FcBool antialias = FcTrue;
    FcConfig* config = FcInitLoadConfig();
    FcPattern* pattern = FcPatternCreate();
    if (config != nullptr && pattern != nullptr)
    {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        // When the pattern holds no such value, antialias keeps its starting FcTrue.
        FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias);
    }
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    if (config != nullptr)
        FcConfigDestroy(config);
    return antialias != FcFalse;
}
} // namespace

FT_Face GetFontFace(FontFaceCache& cache, const FontFaceKey& key, const Font::FallbackFonts& fallbackFonts)
{
    FT_Face face = nullptr;
    if (cache.Find(key, face))
        return face;
    // Only faces the fallback fonts already hold are used. They stay in the cache that owns them
    // and are not stored here, or two caches would close the same face.
    for (const PPtr<Font>& handle : fallbackFonts)
    {
        Font* fallback = handle.IsNull() ? nullptr : handle.Get();
        if (fallback != nullptr && fallback->GetFaceCache().Find(key, face))
            return face;
    }
    const SystemFontLocation location = LookupSystemFont(key.first, key.second);
    FT_Library library = GetFreeTypeLibrary();
    if (location.path.empty() || library == nullptr)
        return nullptr;
    if (FT_New_Face(library, location.path.c_str(), location.faceIndex, &face) != 0)
        face = nullptr;
    cache.Store(key, face);
    return face;
}

FT_Face GetFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key,
                             const Font::FallbackFonts& fallbackFonts, UInt16 ch)
{
    FT_Face face = GetFontFace(cache, key, fallbackFonts);
    // FreeType answers glyph index 0 for a character the face lacks.
    if (face != nullptr && FT_Get_Char_Index(face, ch) != 0)
        return face;
    // A styled face without the character gives way to the family's plain face; with style 0 that
    // was the face just tried.
    if (key.second == 0)
        return nullptr;
    face = GetFontFace(cache, FontFaceKey(key.first, 0), fallbackFonts);
    return face != nullptr && FT_Get_Char_Index(face, ch) != 0 ? face : nullptr;
}

FT_Face FindFaceForCharacter(FontFaceCache& cache, const Font::FontNames& names,
                             const Font::FallbackFonts& fallbackFonts, int style, UInt16 ch)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = GetFaceWithCharacter(cache, FontFaceKey(name, style), fallbackFonts, ch))
            return face;
        // "Family Bold Italic" names the family with a style.
        std::string family = name;
        // Style words move from the name into the bits: "Arial Bold Italic" at style 0 becomes
        // "Arial" at style 3. Bits asked for are kept, so "Arial Bold" at italic also gives 3.
        int familyStyle = style;
        const std::pair<const char*, int> suffixes[] = {{" Bold", kStyleBold}, {" Italic", kStyleItalic}};
        for (const auto& suffix : suffixes)
        {
            const size_t at = family.find(suffix.first);
            if (at == std::string::npos)
                continue;
            family.erase(at, std::strlen(suffix.first));
            familyStyle |= suffix.second;
        }
        if (FT_Face face = GetFaceWithCharacter(cache, FontFaceKey(family, familyStyle), fallbackFonts, ch))
            return face;
    }
    for (const std::string& name : GetFallbackFontNames())
        if (FT_Face face = GetFaceWithCharacter(cache, FontFaceKey(name, style), fallbackFonts, ch))
            return face;
    return nullptr;
}

const std::vector<std::string>& GetFallbackFontNames()
{
    static const std::vector<std::string> s_Names = {
        "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
        "LastResort", "DejaVu Sans"};
    return s_Names;
}

int GetGlyphLoadFlags(int renderingMode)
{
    switch (renderingMode)
    {
    case 0:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    case 3:
        if (s_FontSmoothing == kFontSmoothingUnknown)
            s_FontSmoothing = ReadFontSmoothing() ? 1 : 0;
        return s_FontSmoothing != 0 ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

void ResetFontSmoothingForTests()
{
    s_FontSmoothing = kFontSmoothingUnknown;
}
