/*
 * Translates GDK key values and mouse button numbers into the input manager's integer codes, with
 * 0 for anything that has none. A key is tried as lower-cased printable ASCII first, then in the
 * keypad digit and function key ranges, where the code follows from the offset, and last in a
 * table of single keys. Nothing is kept between calls.
 */
#include "Player/ScreenSelectorKeys.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace
{
struct SelectorKeyCode
{
    unsigned keyValue;
    int code;
};

// Right Alt is Alt_R or, where the layout makes it AltGr, ISO_Level3_Shift: both are the right Alt key.
// The keypad without Num Lock (KP_Home ...) gives the keypad digits, as the digits' own keys do.
const SelectorKeyCode kSelectorKeyCodes[] = {
    {GDK_KEY_BackSpace, 8},
    {GDK_KEY_Tab, 9},
    {GDK_KEY_ISO_Left_Tab, 9},
    {GDK_KEY_Return, 13},
    {GDK_KEY_Pause, 19},
    {GDK_KEY_Escape, 27},
    {GDK_KEY_Delete, 127},
    {GDK_KEY_KP_Insert, 256},
    {GDK_KEY_KP_End, 257},
    {GDK_KEY_KP_Down, 258},
    {GDK_KEY_KP_Next, 259},
    {GDK_KEY_KP_Left, 260},
    {GDK_KEY_KP_Begin, 261},
    {GDK_KEY_KP_Right, 262},
    {GDK_KEY_KP_Home, 263},
    {GDK_KEY_KP_Up, 264},
    {GDK_KEY_KP_Prior, 265},
    {GDK_KEY_KP_Delete, 266},
    {GDK_KEY_KP_Decimal, 266},
    {GDK_KEY_KP_Divide, 267},
    {GDK_KEY_KP_Multiply, 268},
    {GDK_KEY_KP_Subtract, 269},
    {GDK_KEY_KP_Add, 270},
    {GDK_KEY_KP_Enter, 271},
    {GDK_KEY_KP_Equal, 272},
    {GDK_KEY_Up, 273},
    {GDK_KEY_Down, 274},
    {GDK_KEY_Right, 275},
    {GDK_KEY_Left, 276},
    {GDK_KEY_Insert, 277},
    {GDK_KEY_Home, 278},
    {GDK_KEY_End, 279},
    {GDK_KEY_Page_Up, 280},
    {GDK_KEY_Page_Down, 281},
    {GDK_KEY_Num_Lock, 300},
    {GDK_KEY_Caps_Lock, 301},
    {GDK_KEY_Scroll_Lock, 302},
    {GDK_KEY_Shift_R, 303},
    {GDK_KEY_Shift_L, 304},
    {GDK_KEY_Control_R, 305},
    {GDK_KEY_Control_L, 306},
    {GDK_KEY_Alt_R, 307},
    {GDK_KEY_ISO_Level3_Shift, 307},
    {GDK_KEY_Alt_L, 308},
    {GDK_KEY_Super_R, 309},
    {GDK_KEY_Super_L, 310},
    {GDK_KEY_Print, 317},
    {GDK_KEY_Menu, 319},
};
} // namespace

int GdkKeyValueToKeyCode(unsigned keyValue)
{
    // Printable ASCII keys are their own (lower-case) codes.
    const unsigned lower = gdk_keyval_to_lower(keyValue);
    // GDK's values for these characters equal their ASCII codes, so A (0x41) becomes 'a', 97.
    // Delete has a value far above this range and gets its 127 from the table.
    if (lower >= 0x20 && lower < 0x7F)
        return int(lower);
    // Keypad 7 gives 256 + 7 = 263, the code the table lists for KP_Home, so Num Lock does not
    // change the binding.
    if (keyValue >= GDK_KEY_KP_0 && keyValue <= GDK_KEY_KP_9)
        return 256 + int(keyValue - GDK_KEY_KP_0);
    // F1 to F15 give 282 to 296. F16 and above are not in the table either and end as 0.
    if (keyValue >= GDK_KEY_F1 && keyValue <= GDK_KEY_F15)
        return 282 + int(keyValue - GDK_KEY_F1);
    for (const SelectorKeyCode& entry : kSelectorKeyCodes)
        if (entry.keyValue == keyValue)
            return entry.code;
    return 0;
}

int GdkButtonToKeyCode(unsigned button)
{
    // GDK counts the middle button as 2 and the right as 3, while the codes put right (324) before
    // middle (325), so an offset from the number would swap them. Numbers 4 to 7 fall to the
    // default.
    switch (button)
    {
    case 1:
        return 323;
    case 3:
        return 324;
    case 2:
        return 325;
    case 8:
        return 326;
    case 9:
        return 327;
    default:
        return 0;
    }
}
