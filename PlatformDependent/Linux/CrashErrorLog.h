#pragma once
// The text of the crash report's "error.log": the crash, the registers, the raw stack, every loaded
// module and the memory status. Everything here is signal-safe.

#include "PlatformDependent/Linux/CrashSignals.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

// "an Unknown exception type" for a code the table does not hold.
const char* GetExceptionName(UInt32 code);

// "%d-%02d-%02d_%02d%02d%02d" of the local time (utc + offset), seconds rounded down to even. Empty
// outside the years 1980 to 2107 that the stamp's date format holds.
void FormatFileTimeStamp(SInt64 utcSeconds, long utcOffset, char* buffer, size_t size);

// The report's text buffer: pieces formatted into 8192 bytes, written out whenever more than 7168
// bytes are pending before the next piece.
struct CrashReportText
{
    int file;
    size_t count;
    char buffer[8192];

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Flush();
};

// The raw stack from stackPointer up to end: 8-byte words, four to a line, with their bytes as text.
void WriteStackDump(CrashReportText& text, uintptr_t stackPointer, uintptr_t end);

// The whole text, in file order; moduleName is the file name of the module the crash happened in,
// crashTime its FormatFileTimeStamp.
void WriteErrorLogText(CrashReportText& text, const char* applicationName, const char* information,
                       const CrashContext& crash, const char* moduleName, const char* crashTime);
