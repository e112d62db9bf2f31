#pragma once
// The process's FreeType library: started by the Font class's initialisation, ended by its cleanup.
// A library that failed to start is never marked started, so nothing calls into it: every face open
// fails and every glyph comes out empty. Main thread only.

#include <ft2build.h>
#include <freetype/freetype.h>

// Font's class callbacks: the library, the system font table and the fallback names.
void InitializeDynamicFonts();
void CleanupDynamicFonts();

// The started library, or null.
FT_Library GetFreeTypeLibrary();
// Changes each time the library starts: faces opened under an earlier library were freed with it.
unsigned GetFreeTypeGeneration();

// The bitmap that receives glyphs of other pixel modes converted to 8 bits, made on first use.
FT_Bitmap* GetGlyphConversionBitmap();

// Tests only: the function that starts the library (null restores FT_Init_FreeType).
typedef FT_Error (*FreeTypeInitFunction)(FT_Library* library);
void SetFreeTypeInitFunctionForTests(FreeTypeInitFunction function);
