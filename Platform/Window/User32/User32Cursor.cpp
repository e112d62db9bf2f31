// Mouse cursors and the clipboard of the window layer on user32.
#include "Platform/Window/User32/User32Internal.h"
#include "Platform/Window/WindowCursor.h"

#include <cstring>
#include <vector>

// A cursor handle and who owns it. One made from pixels is the caller's until
// DestroyPlatformCursor; the arrow is the one shared s_Arrow, which must outlive such a call.
struct PlatformCursor
{
    HCURSOR cursor;
    bool system; // the arrow: the system's, never destroyed
};

namespace
{
PlatformCursor s_Arrow = {nullptr, true};
} // namespace

void GetPlatformCursorSize(int& width, int& height)
{
    width = GetSystemMetrics(SM_CXCURSOR);
    height = GetSystemMetrics(SM_CYCURSOR);
}

// Joins a 32-bit colour bitmap with alpha and a mask into a cursor. Returns null for missing
// pixels, a size of zero or less, or when the system cannot make a bitmap or the cursor.
PlatformCursor* CreatePlatformCursorFromPixels(const UInt8* rgba, int width, int height, int hotspotX,
                                               int hotspotY)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return nullptr;
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof(header);
    header.bV5Width = width;
    header.bV5Height = height; // bottom-up rows, as the engine's images
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // These masks put blue in the lowest byte, so a pixel lies in memory as B, G, R, A.
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HCURSOR cursor = nullptr;
    if (colour != nullptr && mask != nullptr && bits != nullptr)
    {
        UInt8* out = static_cast<UInt8*>(bits);
        // Swaps red and blue for that layout: 10, 20, 30, 255 is stored as 30, 20, 10, 255. The
        // cast keeps the product from overflowing int.
        for (size_t i = 0; i < size_t(width) * height; ++i)
        {
            out[i * 4 + 0] = rgba[i * 4 + 2];
            out[i * 4 + 1] = rgba[i * 4 + 1];
            out[i * 4 + 2] = rgba[i * 4 + 0];
            out[i * 4 + 3] = rgba[i * 4 + 3];
        }
        // FALSE asks for a cursor and not an icon; only then does the hotspot count.
        ICONINFO info = {FALSE, DWORD(hotspotX), DWORD(hotspotY), mask, colour};
        cursor = CreateIconIndirect(&info);
    }
    // CreateIconIndirect copies both bitmaps, so they are deleted whether it succeeded or not.
    if (colour != nullptr)
        DeleteObject(colour);
    if (mask != nullptr)
        DeleteObject(mask);
    return cursor != nullptr ? new PlatformCursor{cursor, false} : nullptr;
}

PlatformCursor* GetPlatformArrowCursor()
{
    if (s_Arrow.cursor == nullptr)
        s_Arrow.cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    return &s_Arrow;
}

void DestroyPlatformCursor(PlatformCursor* cursor)
{
    if (cursor == nullptr || cursor->system)
        return;
    DestroyCursor(cursor->cursor);
    delete cursor;
}

void ApplyPlatformCursor(PlatformCursor* cursor)
{
    // A null cursor takes the pointer off the screen.
    SetCursor(cursor != nullptr ? cursor->cursor : nullptr);
}

void ShowPlatformCursor(bool show)
{
    // The system counts shows and hides: one step towards the wanted state, as far as it takes.
    CURSORINFO info = {};
    info.cbSize = sizeof(info);
    // If the state cannot be read, the pointer is taken as shown: a hide still goes through, a
    // show does nothing.
    const bool shown = !GetCursorInfo(&info) || (info.flags & CURSOR_SHOWING) != 0;
    if (shown != show)
        ShowCursor(show ? TRUE : FALSE);
}

void SetPlatformClipboardText(const char* utf8)
{
    if (utf8 == nullptr || !OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const SystemString text = WidenUTF8(utf8);
    // The clipboard wants a movable block with the terminator included: one unit of text takes 4
    // bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    if (block != nullptr)
    {
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        GlobalUnlock(block);
        // Once accepted, the block belongs to the system; only a refused one is freed here.
        if (SetClipboardData(CF_UNICODETEXT, block) == nullptr)
            GlobalFree(block);
    }
    CloseClipboard();
}

std::string GetPlatformClipboardText()
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr))
        return std::string();
    std::string text;
    // The block stays the clipboard's: it is not freed, and its text is converted before the
    // clipboard closes.
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
    {
        text = NarrowToUTF8(static_cast<const WCHAR*>(GlobalLock(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}
