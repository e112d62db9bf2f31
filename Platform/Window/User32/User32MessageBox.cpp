/*
 * Shows the error box through MessageBoxW, whose result of 0 means it could not be shown.
 */
#include "Platform/Window/MessageBox.h"
#include "Platform/Window/User32/User32Internal.h"

bool ShowErrorMessageBox(const char* caption, const char* text)
{
    if (!IsDisplayAvailable())
        return false;
    return MessageBoxW(nullptr, WidenUTF8(text).c_str(), WidenUTF8(caption).c_str(), MB_OK | MB_ICONERROR) !=
           0;
}
