#pragma once
// Text formatting and file helpers that are safe inside a signal handler: no allocation, no locks, no
// stdio; only stack buffers and the raw system calls (open, read, write, close).

#include "Runtime/Utilities/BaseTypes.h"

#include <cstdarg>
#include <cstddef>

// A printf subset: flags '-' and '0', a width, the length modifiers 'l', 'll' and 'z', and the
// conversions d i u x X c s p %. Always zero-terminates when size > 0; a text that does not fit is cut.
// Returns the number of characters stored (without the terminating zero).
size_t SafeFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
size_t SafeFormatV(char* buffer, size_t size, const char* format, va_list arguments);

// Copies at most size - 1 characters and zero-terminates; returns the length stored.
size_t SafeCopy(char* destination, size_t size, const char* source);
size_t SafeLength(const char* text);
bool SafeEquals(const char* a, const char* b);
bool SafeEqualsIgnoreCase(const char* a, const char* b);
// The part after the last '/', the whole text when there is none.
const char* SafeLastPathComponent(const char* path);

// Writes the whole text, retrying after interruptions; false when the descriptor refuses it.
bool SafeWriteAll(int descriptor, const void* data, size_t size);
// Reads exactly size bytes, retrying after interruptions; false at an early end or an error.
bool SafeReadAll(int descriptor, void* data, size_t size);
// SafeFormat into a stack buffer of 1024 bytes, then SafeWriteAll.
void SafePrint(int descriptor, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads a whole (small) file such as one under /proc into the buffer, zero-terminated. Returns the
// number of bytes read, -1 when the file cannot be opened.
long SafeReadFile(const char* path, char* buffer, size_t size);
// The number after "key" (e.g. "MemTotal:") at the start of a line of a /proc style text, 0 when absent.
UInt64 SafeFindNumberAfterKey(const char* text, const char* key);

// Copies size bytes from address without faulting: false when any of them cannot be read.
// Call InitializeSafeMemoryRead once outside the handler (it opens the fallback pipe).
void InitializeSafeMemoryRead();
bool SafeReadMemory(const void* address, void* destination, size_t size);

// Civil date from Unix time with a fixed UTC offset, with no time-zone lookup.
struct SafeCivilTime
{
    int year, month, day, hour, minute, second;
};
SafeCivilTime SafeCivilTimeFromUnix(SInt64 seconds);
