/*
 * Keeps the default cursor, the current one and a cache of cursors made from textures in one
 * manager, created on first use. SetCursor reuses or rebuilds the texture's record, makes it
 * current and ends in ApplyCursor, which hands the record's handle to the platform. A software
 * cursor has no handle, so it appears only where DrawSoftwareCursor is called. Texture reading,
 * drawing and handle creation go through the replaceable service table, and CleanupCursors
 * releases what was built. Nothing here takes a lock.
 */
#include "Runtime/Misc/Cursor.h"

#include "Platform/Window/WindowCursor.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Misc/ScreenManager.h"

#include <algorithm>
#include <map>

namespace
{
// A plain value: copies share one handle and none frees it when it goes away.
struct CursorRecord
{
    PlatformCursor* handle; // null for a software cursor
    int textureID;          // 0 for a hardware cursor
    Vector2f hotspot;
};

struct CursorManager
{
    CursorRecord defaultCursor = {nullptr, 0, Vector2f(0.0f, 0.0f)};
    // A copy of the default or of a cached record, so cleanup must not free its handle a second
    // time.
    CursorRecord current = {nullptr, 0, Vector2f(0.0f, 0.0f)};
    bool systemArrow = false; // the default is the system's arrow, never destroyed
    // Keyed by texture instance ID, with one record per texture whatever the hotspot or mode; a
    // request that differs replaces it.
    std::map<int, CursorRecord> cache;
};

CursorManager* s_CursorManager = nullptr;
CursorServices s_CursorServices = {
    nullptr, nullptr, nullptr, CreatePlatformCursorFromPixels, DestroyPlatformCursor, ApplyPlatformCursor};

CursorManager& Manager()
{
    // Cleanup resets the pointer to null, so a later call starts over with a fresh manager.
    if (s_CursorManager == nullptr)
        s_CursorManager = new CursorManager();
    return *s_CursorManager;
}

const float kHotspotTolerance = 0.000001f;

bool SameHotspot(const Vector2f& a, const Vector2f& b)
{
    return ApproximatelyEqual(a.x, b.x, kHotspotTolerance) && ApproximatelyEqual(a.y, b.y, kHotspotTolerance);
}

void DestroyHandle(PlatformCursor* handle)
{
    if (handle != nullptr && s_CursorServices.destroyCursor != nullptr)
        s_CursorServices.destroyCursor(handle);
}

// The pixels scaled (nearest sample) into the cursor size, rows bottom-up like the source.
std::vector<UInt8> ScaleToCursor(const std::vector<UInt8>& rgba, int width, int height, int cursorWidth,
                                 int cursorHeight)
{
    // Zero filled, so a source that is missing or too short for its stated size yields a fully
    // transparent image.
    std::vector<UInt8> scaled(size_t(cursorWidth) * cursorHeight * 4, 0);
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4)
        return scaled;
    for (int y = 0; y < cursorHeight; ++y)
        for (int x = 0; x < cursorWidth; ++x)
        {
            // Integer division keeps the sample inside the source: going from 64 to 32 pixels, x =
            // 31 reads column 62; going from 16 to 32, x = 5 reads column 2.
            const int sourceX = x * width / cursorWidth;
            const int sourceY = y * height / cursorHeight;
            for (int channel = 0; channel < 4; ++channel)
                scaled[(size_t(y) * cursorWidth + x) * 4 + channel] =
                    rgba[(size_t(sourceY) * width + sourceX) * 4 + channel];
        }
    return scaled;
}

// The hot spot's pixel in a cursor image of that size: a script's hot spot may lie outside the image, be
// huge or be no number, none of which the platform takes (nor converts to an integer).
int HotspotPixel(float value, int size)
{
    // Written as a negation because every ordered comparison with NaN is false, so NaN ends up at
    // 0 along with the negatives.
    if (!(value >= 0.0f))
        return 0;
    // For size 32, 10.7 gives 10 and 40 gives 31. The comparison comes before the conversion,
    // since converting a float beyond the int range is undefined.
    return value < float(size) ? int(value) : std::max(size - 1, 0);
}

// A software record keeps the texture ID and the hotspot as given; a hardware record has ID 0, a
// handle (null when creation fails) and the hotspot scaled to the cursor's size.
CursorRecord CreateCursorFromTexture(int textureID, const Vector2f& hotspot, int mode)
{
    if (mode == kCursorModeForceSoftware)
        return CursorRecord{nullptr, textureID, hotspot};
    std::vector<UInt8> rgba;
    int width = 0, height = 0;
    // The reader may have written sizes before failing, so they are zeroed; that makes the image
    // blank and skips the division below.
    if (s_CursorServices.readTexturePixels == nullptr ||
        !s_CursorServices.readTexturePixels(textureID, rgba, width, height))
        width = height = 0;
    int cursorWidth = 0, cursorHeight = 0;
    GetPlatformCursorSize(cursorWidth, cursorHeight);
    const std::vector<UInt8> scaled = ScaleToCursor(rgba, width, height, cursorWidth, cursorHeight);
    Vector2f scaledHotspot = hotspot;
    // A hotspot of (16, 8) in a 64x64 texture becomes (8, 4) in a 32x32 cursor.
    if (width > 0 && height > 0)
        scaledHotspot = Vector2f(hotspot.x * cursorWidth / width, hotspot.y * cursorHeight / height);
    PlatformCursor* handle = s_CursorServices.createCursor != nullptr
                                 ? s_CursorServices.createCursor(scaled.data(), cursorWidth, cursorHeight,
                                                                 HotspotPixel(scaledHotspot.x, cursorWidth),
                                                                 HotspotPixel(scaledHotspot.y, cursorHeight))
                                 : nullptr;
    return CursorRecord{handle, 0, scaledHotspot};
}

// Tells whether a cached record can serve the requested mode. Automatic mode needs a built handle,
// so a software record is rebuilt; software mode needs the texture alive, because it is read again
// at each draw.
bool IsStillGood(const CursorRecord& record, int mode)
{
    switch (mode)
    {
    case kCursorModeAuto:
        return record.handle != nullptr;
    case kCursorModeForceSoftware:
        return s_CursorServices.isTextureAlive != nullptr &&
               s_CursorServices.isTextureAlive(record.textureID);
    default:
        return true;
    }
}
} // namespace

void SetCursorServices(const CursorServices& services)
{
    s_CursorServices = services;
}

// Also makes the new default current, dropping any cursor set before, but does not touch the
// window: that takes a call to ApplyCursor.
void SetDefaultCursor(int textureID, const Vector2f& hotspot)
{
    CursorManager& manager = Manager();
    if (textureID != 0)
    {
        manager.defaultCursor = CreateCursorFromTexture(textureID, hotspot, kCursorModeAuto);
        manager.systemArrow = false;
    }
    else
    {
        manager.defaultCursor = CursorRecord{GetPlatformArrowCursor(), 0, Vector2f(0.0f, 0.0f)};
        manager.systemArrow = true;
    }
    manager.current = manager.defaultCursor;
}

// Texture 0 returns to the default cursor. Otherwise a cached record is used only if both mode and
// hotspot fit; if not, it is destroyed and built anew.
void SetCursor(int textureID, const Vector2f& hotspot, int mode)
{
    CursorManager& manager = Manager();
    if (textureID == 0)
        manager.current = manager.defaultCursor;
    else
    {
        auto cached = manager.cache.find(textureID);
        if (cached != manager.cache.end() && IsStillGood(cached->second, mode) &&
            SameHotspot(cached->second.hotspot, hotspot))
        {
            manager.current = cached->second;
            ApplyCursor();
            return;
        }
        if (cached != manager.cache.end())
        {
            // The current record may hold a copy of this handle, so it must be replaced, as
            // happens below, before the cursor is applied again.
            DestroyHandle(cached->second.handle);
            manager.cache.erase(cached);
        }
        const CursorRecord record = CreateCursorFromTexture(textureID, hotspot, mode);
        manager.cache[textureID] = record;
        manager.current = record;
    }
    ApplyCursor();
}

void ApplyCursor()
{
    // Without a screen manager the cursor is applied anyway.
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && !screen->GetCursorUpdates())
        return;
    if (s_CursorServices.applyCursor != nullptr)
        s_CursorServices.applyCursor(Manager().current.handle);
}

int GetCursorTexture()
{
    return Manager().current.textureID;
}

Vector2f GetCursorHotspot()
{
    return Manager().current.hotspot;
}

void DrawSoftwareCursor()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const InputManager* input = GetInputManagerPtr();
    const int texture = GetCursorTexture();
    if (texture == 0 || screen == nullptr || !screen->GetShowCursor() || input == nullptr ||
        s_CursorServices.drawTexture == nullptr)
        return;
    // With the mouse at (100, 50) and a hotspot of (4, 6), the image starts at x = 96 with its top
    // at y = 57; six rows down is 51, the top edge of row 50. The casts drop fractions so the
    // image sits on whole pixels.
    const Vector2f hotspot = GetCursorHotspot();
    const Vector2f mouse = input->GetMousePosition();
    // The negative height extends the image downward from y, so the hotspot lands on the mouse. The
    // mouse's y is the index of its pixel row counted from the bottom: that row's top edge is one above.
    s_CursorServices.drawTexture(texture, float(int(mouse.x - hotspot.x)),
                                 float(int(mouse.y + hotspot.y) + 1));
}

void CleanupCursors()
{
    if (s_CursorManager == nullptr)
        return;
    // A default made from a texture is not entered in the cache, so the loop below would miss it.
    if (!s_CursorManager->systemArrow)
        DestroyHandle(s_CursorManager->defaultCursor.handle);
    for (auto& entry : s_CursorManager->cache)
        DestroyHandle(entry.second.handle);
    delete s_CursorManager;
    s_CursorManager = nullptr;
}

void SetClipboardText(const std::string& utf8)
{
    // Passed as a C string, so an embedded zero byte ends the text.
    SetPlatformClipboardText(utf8.c_str());
}

std::string GetClipboardText()
{
    return GetPlatformClipboardText();
}
