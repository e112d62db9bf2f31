/*
 * Names key codes whose values equal the Win32 VK_ codes; where keys form a run only the first is
 * named, and the others are reached by adding an offset.
 */
#pragma once
// The virtual-key numbering of the key messages: the numbering the engine's input tables are written
// in. Letters and digits are their upper-case ASCII codes ('A' 0x41, '0' 0x30).

enum VirtualKey
{
    kVirtualKeyBack = 0x08,
    kVirtualKeyTab = 0x09,
    kVirtualKeyReturn = 0x0D,
    // Shift, Control and Menu here name the key of either side; the codes from 0xA0 tell left from
    // right.
    kVirtualKeyShift = 0x10,
    kVirtualKeyControl = 0x11,
    kVirtualKeyMenu = 0x12, // Alt
    kVirtualKeyPause = 0x13,
    kVirtualKeyCapital = 0x14,
    kVirtualKeyEscape = 0x1B,
    kVirtualKeySpace = 0x20,
    kVirtualKeyPrior = 0x21,
    kVirtualKeyNext = 0x22,
    kVirtualKeyEnd = 0x23,
    kVirtualKeyHome = 0x24,
    kVirtualKeyLeft = 0x25,
    kVirtualKeyUp = 0x26,
    kVirtualKeyRight = 0x27,
    kVirtualKeyDown = 0x28,
    kVirtualKeySnapshot = 0x2C,
    kVirtualKeyInsert = 0x2D,
    kVirtualKeyDelete = 0x2E,
    // First of ten digits: '7' is kVirtualKey0 + 7, 0x37.
    kVirtualKey0 = 0x30,
    kVirtualKeyA = 0x41,
    kVirtualKeyLeftWindows = 0x5B,
    kVirtualKeyRightWindows = 0x5C,
    kVirtualKeyApps = 0x5D,
    // First of ten keypad digits: keypad 5 is 0x65.
    kVirtualKeyNumpad0 = 0x60,
    kVirtualKeyMultiply = 0x6A,
    kVirtualKeyAdd = 0x6B,
    kVirtualKeySubtract = 0x6D,
    kVirtualKeyDecimal = 0x6E,
    kVirtualKeyDivide = 0x6F,
    // First of the function keys: F5 is kVirtualKeyF1 + 4, 0x74.
    kVirtualKeyF1 = 0x70,
    kVirtualKeyNumLock = 0x90,
    kVirtualKeyScroll = 0x91,
    kVirtualKeyLeftShift = 0xA0,
    kVirtualKeyRightShift = 0xA1,
    kVirtualKeyLeftControl = 0xA2,
    kVirtualKeyRightControl = 0xA3,
    kVirtualKeyLeftMenu = 0xA4,
    kVirtualKeyRightMenu = 0xA5,
    // The characters noted for these keys are those of the US layout; other layouts put other
    // characters there.
    kVirtualKeyOem1 = 0xBA, // ;
    kVirtualKeyOemPlus = 0xBB,
    kVirtualKeyOemComma = 0xBC,
    kVirtualKeyOemMinus = 0xBD,
    kVirtualKeyOemPeriod = 0xBE,
    kVirtualKeyOem2 = 0xBF, // /
    kVirtualKeyOem3 = 0xC0, // `
    kVirtualKeyOem4 = 0xDB, // [
    kVirtualKeyOem5 = 0xDC, // backslash
    kVirtualKeyOem6 = 0xDD, // ]
    kVirtualKeyOem7 = 0xDE, // '
    kVirtualKeyOem8 = 0xDF,
    kVirtualKeyOem102 = 0xE2,
    // One past the largest one-byte code, so a table of this size can be indexed with any of them.
    kVirtualKeyCount = 256
};
