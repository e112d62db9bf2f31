#pragma once
// One error line with the kit's text for a failed kit call, with the object that made it as context.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"

inline void LogAudioKitError(AudioKit::Result result, const Object& context)
{
    if (result != AudioKit::kResultOK)
        ErrorStringObject(AudioKit::ResultText(result), context.GetInstanceID());
}
