/*
 * Holds the process-wide FreeType library and the system font table that lives and dies with it.
 * Initialisation publishes the library and raises the generation only after a successful start, so
 * a null library means that no face can be opened. Cleanup undoes whatever was set up and may
 * follow a failed start.
 */
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"

#include "Runtime/Filters/Misc/SystemFonts.h"
#include "Runtime/Utilities/LogAssert.h"

#include <freetype/ftbitmap.h>

namespace
{
FT_Library s_Library = nullptr;
unsigned s_Generation = 0;
FT_Bitmap s_ConversionBitmap;
bool s_HasConversionBitmap = false;
FreeTypeInitFunction s_InitFunction = nullptr;
} // namespace

void SetFreeTypeInitFunctionForTests(FreeTypeInitFunction function)
{
    s_InitFunction = function;
}

void InitializeDynamicFonts()
{
    // A second start (the engine started again in one process) replaces the library, whose faces the
    // generation count retires, instead of losing it.
    if (s_Library != nullptr)
        CleanupDynamicFonts();
    CreateSystemFontTable();
    FT_Library library = nullptr;
    const FT_Error error = s_InitFunction != nullptr ? s_InitFunction(&library) : FT_Init_FreeType(&library);
    if (error != 0 || library == nullptr)
    {
        ErrorString("Could not initialize FreeType");
        return;
    }
    s_Library = library;
    ++s_Generation;
}

void CleanupDynamicFonts()
{
    if (s_HasConversionBitmap)
    {
        // The converted pixels were allocated through this library, so they are released while it
        // still exists.
        FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
        s_HasConversionBitmap = false;
    }
    if (s_Library != nullptr)
    {
        FT_Done_FreeType(s_Library);
        s_Library = nullptr;
    }
    // Runs even when the library never started, because the table is created before the start is
    // tried.
    DestroySystemFontTable();
}

FT_Library GetFreeTypeLibrary()
{
    return s_Library;
}

unsigned GetFreeTypeGeneration()
{
    return s_Generation;
}

FT_Bitmap* GetGlyphConversionBitmap()
{
    if (!s_HasConversionBitmap)
    {
        FT_Bitmap_New(&s_ConversionBitmap);
        s_HasConversionBitmap = true;
    }
    return &s_ConversionBitmap;
}
