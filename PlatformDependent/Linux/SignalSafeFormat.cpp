// Everything here may run inside a signal handler after a crash, when the heap, the locks and stdio
// may be in any state: only the stack and raw system calls are used.
#include "PlatformDependent/Linux/SignalSafeFormat.h"

#include "Runtime/Utilities/WriteWhole.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{
// Collects the output and drops whatever does not fit, so the formatting code needs no bounds
// checks. While size is above 0, length stays at most size - 1, which keeps a place for the
// terminating zero.
struct OutputCursor
{
    char* buffer;
    size_t size; // capacity including the terminating zero
    size_t length;

    void Put(char c)
    {
        if (length + 1 < size)
            buffer[length++] = c;
    }
};

// One converted field, padded to width on the left (or the right with '-').
void PutField(OutputCursor& out, const char* text, size_t length, int width, bool leftAlign, char pad)
{
    // A text longer than the width is not cut; it just gets no padding.
    const size_t padding = width > 0 && (size_t)width > length ? (size_t)width - length : 0;
    if (!leftAlign)
    {
        // A zero-padded negative number keeps its sign in front of the zeros.
        if (pad == '0' && length > 0 && text[0] == '-')
        {
            // For "%05d" and -42 the padding is 2: the sign goes out first, then "00", then "42",
            // giving "-0042".
            out.Put('-');
            ++text;
            --length;
        }
        for (size_t i = 0; i < padding; ++i)
            out.Put(pad);
    }
    for (size_t i = 0; i < length; ++i)
        out.Put(text[i]);
    if (leftAlign)
        for (size_t i = 0; i < padding; ++i)
            out.Put(' ');
}

// Writes no terminating zero; the caller uses the returned count. digits needs room for 20
// characters, the longest 64-bit number in base 10.
size_t FormatUnsigned(char* digits, UInt64 value, unsigned base, bool upper)
{
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[24];
    size_t count = 0;
    // The body runs at least once, so 0 gives "0" and not an empty text. Digits come out lowest
    // first and are turned round below.
    do
    {
        reversed[count++] = alphabet[value % base];
        value /= base;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    return count;
}

// Covers ASCII only and so does not depend on the locale.
int SafeLower(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The fallback reader: the kernel copies from our address into a pipe and reports EFAULT instead of
// faulting when the memory is not readable.
int s_ProbePipe[2] = {-1, -1};
} // namespace

// Each number is built in a small local array and goes through PutField to the cursor. Unlike
// snprintf, the result counts what was stored, not what would have been needed, so a cut text
// cannot be told from the return value.
size_t SafeFormatV(char* buffer, size_t size, const char* format, va_list arguments)
{
    OutputCursor out = {buffer, size, 0};
    for (const char* p = format; *p != '\0'; ++p)
    {
        if (*p != '%')
        {
            out.Put(*p);
            continue;
        }
        ++p;
        bool leftAlign = false;
        char pad = ' ';
        // Zeros are taken here as flags, so the width that follows starts with another digit:
        // "%08x" gives pad '0' and width 8.
        for (;; ++p)
        {
            if (*p == '-')
                leftAlign = true;
            else if (*p == '0')
                pad = '0';
            else
                break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        int longCount = 0;
        bool sizeType = false;
        for (;; ++p)
        {
            if (*p == 'l')
                ++longCount;
            else if (*p == 'z')
                sizeType = true;
            else
                break;
        }
        char digits[32];
        size_t length = 0;
        switch (*p)
        {
        case 'd':
        case 'i':
        {
            // 'l', 'll' and 'z' all fetch 64 bits, so long and size_t must be that wide. The fetch
            // has to match what the caller passed, or every later argument is misread.
            SInt64 value = sizeType || longCount > 0 ? va_arg(arguments, long long) : va_arg(arguments, int);
            // Negating in unsigned arithmetic also works for the smallest SInt64, whose positive
            // counterpart does not fit the signed type.
            UInt64 magnitude = value < 0 ? 0 - (UInt64)value : (UInt64)value;
            if (value < 0)
                digits[length++] = '-';
            length += FormatUnsigned(digits + length, magnitude, 10, false);
            PutField(out, digits, length, width, leftAlign, pad);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        {
            UInt64 value = sizeType || longCount > 0 ? va_arg(arguments, unsigned long long)
                                                     : va_arg(arguments, unsigned int);
            const unsigned base = *p == 'u' ? 10 : 16;
            length = FormatUnsigned(digits, value, base, *p == 'X');
            PutField(out, digits, length, width, leftAlign, pad);
            break;
        }
        case 'p':
        {
            digits[0] = '0';
            digits[1] = 'x';
            const UInt64 value = (UInt64)(uintptr_t)va_arg(arguments, void*);
            char hex[24];
            const size_t hexLength = FormatUnsigned(hex, value, 16, false);
            length = 2;
            // Pointers are filled up to 16 digits, so 0x1f prints as 0x000000000000001f and
            // columns of addresses line up.
            for (size_t i = hexLength; i < 16; ++i)
                digits[length++] = '0';
            for (size_t i = 0; i < hexLength; ++i)
                digits[length++] = hex[i];
            PutField(out, digits, length, width, leftAlign, ' ');
            break;
        }
        case 'c':
            digits[0] = (char)va_arg(arguments, int);
            PutField(out, digits, 1, width, leftAlign, ' ');
            break;
        case 's':
        {
            const char* text = va_arg(arguments, const char*);
            if (text == nullptr)
                text = "(null)";
            PutField(out, text, SafeLength(text), width, leftAlign, ' ');
            break;
        }
        case '%':
            out.Put('%');
            break;
        case '\0':
            // Stepping back lets the loop's ++p land on the terminating zero again instead of
            // running past it.
            --p; // a lone '%' at the end
            break;
        default:
            // An unknown conversion is printed as text and takes no argument: "%.2f" comes out
            // unchanged.
            out.Put('%');
            out.Put(*p);
            break;
        }
    }
    if (size > 0)
        buffer[out.length] = '\0';
    return out.length;
}

size_t SafeFormat(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const size_t length = SafeFormatV(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

size_t SafeCopy(char* destination, size_t size, const char* source)
{
    if (size == 0)
        return 0;
    size_t length = 0;
    // A null source counts as an empty text.
    while (source != nullptr && source[length] != '\0' && length + 1 < size)
    {
        destination[length] = source[length];
        ++length;
    }
    destination[length] = '\0';
    return length;
}

size_t SafeLength(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

// The loop ends at the first difference or at the end of a, so the last comparison decides: "ab"
// and "abc" stop at zero against 'c' and differ.
bool SafeEquals(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return *a == *b;
}

bool SafeEqualsIgnoreCase(const char* a, const char* b)
{
    while (*a != '\0' && SafeLower((unsigned char)*a) == SafeLower((unsigned char)*b))
        ++a, ++b;
    return SafeLower((unsigned char)*a) == SafeLower((unsigned char)*b);
}

// Returns a pointer into path, not a copy; a path ending in '/' gives an empty text.
const char* SafeLastPathComponent(const char* path)
{
    const char* last = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/')
            last = p + 1;
    return last;
}

bool SafeWriteAll(int descriptor, const void* data, size_t size)
{
    return WriteWhole(descriptor, data, size); // write(2) alone: safe in a signal handler
}

// On failure the bytes that did arrive are already in data. A size of 0 succeeds without a read.
bool SafeReadAll(int descriptor, void* data, size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0)
    {
        const ssize_t got = read(descriptor, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= (size_t)got;
    }
    return true;
}

void SafePrint(int descriptor, const char* format, ...)
{
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    // The length is the stored count, at most 1023, so the write below stays inside the buffer
    // even when the text was cut.
    const size_t length = SafeFormatV(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    SafeWriteAll(descriptor, buffer, length);
}

long SafeReadFile(const char* path, char* buffer, size_t size)
{
    if (size == 0)
        return -1;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    size_t total = 0;
    // Files under /proc may come in several short reads, so reading goes on until the end or a
    // full buffer. An error midway keeps what was read so far.
    while (total + 1 < size)
    {
        const ssize_t got = read(file, buffer + total, size - 1 - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += (size_t)got;
    }
    close(file);
    buffer[total] = '\0';
    return (long)total;
}

// Compares the key at line starts only. For "MemTotal:" and "MemTotal:   16384 kB" it skips the
// blanks, reads 16384 and stops at the next blank. The key must include the colon; without it the
// number loop meets ':' and gives 0.
UInt64 SafeFindNumberAfterKey(const char* text, const char* key)
{
    const size_t keyLength = SafeLength(key);
    for (const char* line = text; *line != '\0';)
    {
        size_t i = 0;
        // The zero at the end of text differs from every key character, so the comparison cannot
        // run past it.
        while (i < keyLength && line[i] == key[i])
            ++i;
        if (i == keyLength)
        {
            const char* p = line + keyLength;
            while (*p == ' ' || *p == '\t')
                ++p;
            UInt64 value = 0;
            while (*p >= '0' && *p <= '9')
                value = value * 10 + (UInt64)(*p++ - '0');
            return value;
        }
        while (*line != '\0' && *line != '\n')
            ++line;
        if (*line == '\n')
            ++line;
    }
    return 0;
}

void InitializeSafeMemoryRead()
{
    // A second call keeps the open pipe. O_NONBLOCK matters: the drain loop in SafeReadMemory ends
    // when the empty pipe reports an error instead of waiting.
    if (s_ProbePipe[0] < 0 && pipe2(s_ProbePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        s_ProbePipe[0] = s_ProbePipe[1] = -1;
}

// Asks the kernel to copy from this same process, which turns an unreadable address into an error
// code. After a false result destination may be partly filled.
bool SafeReadMemory(const void* address, void* destination, size_t size)
{
    if (size == 0)
        return true;
    iovec local = {destination, size};
    iovec remote = {const_cast<void*>(address), size};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied == (ssize_t)size)
        return true;
    // A short copy or an error such as EFAULT is a real answer about the memory. Only a missing or
    // forbidden call leads on to the pipe.
    if (copied >= 0 || (errno != ENOSYS && errno != EPERM))
        return false;

    // Some sandboxes forbid process_vm_readv; the pipe gives the same answer in small pieces.
    if (s_ProbePipe[0] < 0)
        return false;
    char* out = static_cast<char*>(destination);
    const char* in = static_cast<const char*>(address);
    while (size > 0)
    {
        // Each piece is read back before the next is written, so the pipe never holds more than
        // 4096 bytes. A size of 10000 goes as 4096, 4096 and 1808.
        const size_t chunk = size < 4096 ? size : 4096;
        if (write(s_ProbePipe[1], in, chunk) != (ssize_t)chunk)
        {
            // A piece that is only partly readable may have been written in part: drain it.
            char discard[256];
            // Bytes left behind would come out as the start of the next probe's data.
            while (read(s_ProbePipe[0], discard, sizeof(discard)) > 0)
            {
            }
            return false;
        }
        if (read(s_ProbePipe[0], out, chunk) != (ssize_t)chunk)
            return false;
        in += chunk;
        out += chunk;
        size -= chunk;
    }
    return true;
}

SafeCivilTime SafeCivilTimeFromUnix(SInt64 seconds)
{
    // Days to civil date after H. Hinnant's public-domain algorithm.
    SInt64 days = seconds / 86400;
    // Division truncates towards zero, so times before 1970 need a correction: -1 gives day 0 and
    // rest -1, which becomes day -1 and rest 86399, the last second of 1969.
    SInt64 rest = seconds % 86400;
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    // Counts days from 1 March of year 0 instead. With years starting in March the leap day comes
    // last and does not shift the other months.
    days += 719468;
    // An era is 400 years, or 146097 days. Subtracting 146096 first makes the division round down
    // for negative days.
    const SInt64 era = (days >= 0 ? days : days - 146096) / 146097;
    const SInt64 dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. For 1 January 1970, days is 719468, era 4
    // and dayOfEra 135080, so this is (135080 - 92 + 3 - 0) / 365 = 369.
    const SInt64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const SInt64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on have 153 days together. In the same example dayOfYear is 306 and
    // the index 10, which gives day 1 and month 1.
    const SInt64 monthIndex = (5 * dayOfYear + 2) / 153;
    SafeCivilTime civil;
    civil.day = (int)(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    civil.month = (int)(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the March-based year before, hence the added 1: 369 + 1600 +
    // 1 = 1970.
    civil.year = (int)(yearOfEra + era * 400 + (civil.month <= 2 ? 1 : 0));
    civil.hour = (int)(rest / 3600);
    civil.minute = (int)(rest % 3600 / 60);
    civil.second = (int)(rest % 60);
    return civil;
}
