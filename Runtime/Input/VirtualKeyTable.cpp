/*
 * Translates virtual keys to key codes through a flat array indexed by virtual key. The first
 * lookup builds the array, runs of consecutive keys first and then single pairs; later lookups
 * only check the range and read one element.
 */
#include "Runtime/Input/VirtualKeyTable.h"

#include "Platform/Window/VirtualKeys.h"

namespace
{
struct KeyCodeTable
{
    // Zeroed up front, so a key the constructor doesn't list reads back as 0.
    int codes[kVirtualKeyCount] = {};

    // Both ends are inclusive and unchecked: the whole run must lie below kVirtualKeyCount.
    void Range(int firstVirtualKey, int lastVirtualKey, int firstCode)
    {
        for (int key = firstVirtualKey; key <= lastVirtualKey; ++key)
            codes[key] = firstCode + (key - firstVirtualKey);
    }

    KeyCodeTable()
    {
        // Digits and letters get their ASCII codes, letters in lower case: the third letter key
        // gives 97 + 2 = 99, 'c'. The function keys run from 282 to 282 + 14 = 296.
        Range(kVirtualKey0, kVirtualKey0 + 9, 48);
        Range(kVirtualKeyA, kVirtualKeyA + 25, 97);
        Range(kVirtualKeyNumpad0, kVirtualKeyNumpad0 + 9, 256);
        Range(kVirtualKeyF1, kVirtualKeyF1 + 14, 282);
        // Several keys may share a code, so the table can't be inverted: the shared Control key
        // reports 306 like left Control, and kVirtualKeyOem5 and kVirtualKeyOem102 both give 92.
        const struct
        {
            int virtualKey, code;
        } single[] = {
            {kVirtualKeyBack, 8},           {kVirtualKeyTab, 9},
            {kVirtualKeyReturn, 13},        {kVirtualKeyPause, 19},
            {kVirtualKeyEscape, 27},        {kVirtualKeySpace, 32},
            {kVirtualKeyControl, 306},      {kVirtualKeyLeftControl, 306},
            {kVirtualKeyRightControl, 305}, {kVirtualKeyLeftShift, 304},
            {kVirtualKeyRightShift, 303},   {kVirtualKeyLeftMenu, 308},
            {kVirtualKeyRightMenu, 307},    {kVirtualKeyCapital, 301},
            {kVirtualKeyNumLock, 300},      {kVirtualKeyScroll, 302},
            {kVirtualKeyPrior, 280},        {kVirtualKeyNext, 281},
            {kVirtualKeyEnd, 279},          {kVirtualKeyHome, 278},
            {kVirtualKeyLeft, 276},         {kVirtualKeyUp, 273},
            {kVirtualKeyRight, 275},        {kVirtualKeyDown, 274},
            {kVirtualKeySnapshot, 317},     {kVirtualKeyInsert, 277},
            {kVirtualKeyDelete, 127},       {kVirtualKeyLeftWindows, 310},
            {kVirtualKeyRightWindows, 309}, {kVirtualKeyApps, 319},
            {kVirtualKeyMultiply, 268},     {kVirtualKeyAdd, 270},
            {kVirtualKeySubtract, 269},     {kVirtualKeyDecimal, 266},
            {kVirtualKeyDivide, 267},       {kVirtualKeyOem1, 59},
            {kVirtualKeyOemPlus, 61},       {kVirtualKeyOemComma, 44},
            {kVirtualKeyOemMinus, 45},      {kVirtualKeyOemPeriod, 46},
            {kVirtualKeyOem2, 47},          {kVirtualKeyOem3, 96},
            {kVirtualKeyOem8, 96},          {kVirtualKeyOem4, 91},
            {kVirtualKeyOem6, 93},          {kVirtualKeyOem7, 39},
            {kVirtualKeyOem5, 92},          {kVirtualKeyOem102, 92},
        };
        for (const auto& entry : single)
            codes[entry.virtualKey] = entry.code;
    }
};
} // namespace

int VirtualKeyToKeyCode(int virtualKey)
{
    // Filled once, before the first raw-input object can ask.
    static const KeyCodeTable s_Table;
    // kVirtualKeyCount itself is already one past the last element.
    if (virtualKey < 0 || virtualKey >= kVirtualKeyCount)
        return 0;
    return s_Table.codes[virtualKey];
}
