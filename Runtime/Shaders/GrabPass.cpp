/*
 * Keeps one process-wide function pointer and forwards grab requests to it; installing another
 * replaces it, and null removes it.
 */
#include "Runtime/Shaders/GrabPass.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
GrabPassFunction s_GrabPass = nullptr;
} // namespace

void SetGrabPassFunction(GrabPassFunction function)
{
    RecordHookTableInstalled("GrabPassFunction", function != nullptr);
    s_GrabPass = function;
}

void GrabForPass(int grabTextureName)
{
    if (s_GrabPass != nullptr)
        s_GrabPass(grabTextureName);
}
