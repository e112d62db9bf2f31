// Temporary standard-output log until the log channel lands.
#include "Runtime/Utilities/LogAssert.h"

void DebugStringToFile(const char* message, int, const char* file, int line, int, int, int)
{
    printf("%s \n(Filename: %s Line: %i)\n\n", message, file, line);
}

void ConsolePrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}
