#pragma once
// Finding a face for a character: by family name and style in a font's face cache, then in its
// fallback fonts' caches, then among the installed fonts; names with " Bold" or " Italic" are retried
// as the family with that style, and the global fallback names come last. Also the glyph load flags
// of a font rendering mode.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontFaceCache.h"

#include <string>
#include <vector>

FT_Face GetFontFace(FontFaceCache& cache, const FontFaceKey& key, const Font::FallbackFonts& fallbackFonts);
FT_Face GetFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key,
                             const Font::FallbackFonts& fallbackFonts, UInt16 ch);
FT_Face FindFaceForCharacter(FontFaceCache& cache, const Font::FontNames& names,
                             const Font::FallbackFonts& fallbackFonts, int style, UInt16 ch);

// The names every search ends with: the usual system families, then the built-in face's family.
const std::vector<std::string>& GetFallbackFontNames();

// FreeType load flags of a rendering mode (0 unhinted smooth, 1 hinted smooth, 2 hinted one-bit,
// 3 as the desktop's font smoothing setting).
int GetGlyphLoadFlags(int renderingMode);
// Tests only: forget the desktop's smoothing setting, so the next mode-3 request reads it again.
void ResetFontSmoothingForTests();
