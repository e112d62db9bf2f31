// The text of "error.log".
//
// Index
//   Names            exception names
//   Report text      time stamps, the buffered report text, the stack dump
//   Sections         memory status, registers, instruction bytes, modules
//   error.log        the sections in file order
#include "PlatformDependent/Linux/CrashErrorLog.h"

#include "PlatformDependent/Linux/CrashProcessFacts.h"
#include "PlatformDependent/Linux/FileVersionInfo.h"
#include "PlatformDependent/Linux/ProcessMemoryMap.h"
#include "PlatformDependent/Linux/SignalSafeFormat.h"

#include <cstdarg>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// ============================================================================================
// Names
// ============================================================================================
namespace
{
struct ExceptionName
{
    UInt32 code;
    const char* text;
};
// Each text brings its own article because the report prints it straight after "caused", as in
// "caused an Access Violation (0xc0000005)".
const ExceptionName kExceptionNames[] = {
    {0x40010005, "a Control-C"},
    {0x40010008, "a Control-Break"},
    {0x80000002, "a Datatype Misalignment"},
    {0x80000003, "a Breakpoint"},
    {0xC0000005, "an Access Violation"},
    {0xC0000006, "an In Page Error"},
    {0xC0000017, "a No Memory"},
    {0xC000001D, "an Illegal Instruction"},
    {0xC0000025, "a Noncontinuable Exception"},
    {0xC0000026, "an Invalid Disposition"},
    {0xC000008C, "a Array Bounds Exceeded"},
    {0xC000008D, "a Float Denormal Operand"},
    {0xC000008E, "a Float Divide by Zero"},
    {0xC000008F, "a Float Inexact Result"},
    {0xC0000090, "a Float Invalid Operation"},
    {0xC0000091, "a Float Overflow"},
    {0xC0000092, "a Float Stack Check"},
    {0xC0000093, "a Float Underflow"},
    {0xC0000094, "an Integer Divide by Zero"},
    {0xC0000095, "an Integer Overflow"},
    {0xC0000096, "a Privileged Instruction"},
    {0xC00000FD, "a Stack Overflow"},
    {0xC0000142, "a DLL Initialization Failed"},
    {0xE06D7363, "a Microsoft C++ Exception"},
};

// The one code for which the report adds a line with the faulting address and whether it was read
// or written.
const UInt32 kAccessViolationCode = 0xC0000005;
} // namespace

// A linear search that returns string literals, so it allocates nothing and the result stays valid
// for the life of the program.
const char* GetExceptionName(UInt32 code)
{
    for (const ExceptionName& entry : kExceptionNames)
        if (entry.code == code)
            return entry.text;
    return "an Unknown exception type";
}

// ============================================================================================
// Report text
// ============================================================================================
void FormatFileTimeStamp(SInt64 utcSeconds, long utcOffset, char* buffer, size_t size)
{
    // The offset is added before the split into fields, so a shift past midnight also moves the
    // day, month and year.
    const SafeCivilTime local = SafeCivilTimeFromUnix(utcSeconds + utcOffset);
    // The stamp keeps the two-second resolution and the year range of a DOS date and time.
    if (local.year < 1980 || local.year > 2107)
    {
        // A buffer of size zero has no room even for the terminator and must not be touched.
        if (size > 0)
            buffer[0] = '\0';
        return;
    }
    // Clearing the lowest bit rounds odd seconds down: 37 becomes 36, while 36 stays.
    SafeFormat(buffer, size, "%d-%02d-%02d_%02d%02d%02d", local.year, local.month, local.day, local.hour,
               local.minute, local.second & ~1);
}

void CrashReportText::Print(const char* format, ...)
{
    // Testing before formatting leaves every piece at least 1024 bytes. At a count of 7168 nothing
    // is flushed and 8192 - 7168 = 1024 remain; at 7169 the pending text goes out first and the
    // piece starts at offset 0.
    if (count > 7168)
        Flush();
    va_list arguments;
    va_start(arguments, format);
    // Like the system formatter the report was designed around: at most 1024 characters a piece.
    const size_t room = sizeof(buffer) - count < 1025 ? sizeof(buffer) - count : 1025;
    // The count is both the offset of the next piece and the length Flush writes, so it must grow
    // by exactly what was stored in the buffer.
    count += SafeFormatV(buffer + count, room, format, arguments);
    va_end(arguments);
}

void CrashReportText::Flush()
{
    // Without an open file the text is dropped, but the count is still reset below, so later
    // pieces keep fitting in the buffer.
    if (count > 0 && file >= 0)
        SafeWriteAll(file, buffer, count);
    count = 0;
}

void WriteStackDump(CrashReportText& text, uintptr_t stackPointer, uintptr_t end)
{
    // 64-bit: the words are 8 bytes (pointers and return addresses), still four to a line.
    const int kWordsPerLine = 4;
    text.Print("\r\n\r\nStack:\r\n");
    // Rounds down to a multiple of 8, for example 0x1003 to 0x1000, so each line shows whole
    // aligned words and the first may begin slightly below the stack pointer.
    uintptr_t address = stackPointer & ~(uintptr_t)7;
    // Only whole words are dumped; up to seven bytes before end are left out. The test also
    // ensures a count of at least 1 below, so the address moves on with every pass.
    while (address + 8 <= end)
    {
        UInt64 words[kWordsPerLine];
        // A range of 80 bytes holds 10 words and gives lines of 4, 4 and 2.
        int count = (int)((end - address) / 8);
        if (count > kWordsPerLine)
            count = kWordsPerLine;
        // The words are copied out before use, so an unreadable address ends the dump with a
        // message instead of faulting again inside the crash report. Lines already printed are
        // kept.
        if (!SafeReadMemory((const void*)address, words, (size_t)count * 8))
        {
            text.Print("Exception encountered during stack dump.\r\n");
            return;
        }
        text.Print("0x%016lx: ", (unsigned long)address);
        for (int i = 0; i < count; ++i)
            text.Print("%016llx ", (unsigned long long)words[i]);
        // One missing word takes 17 blanks, 16 digits and the space after them, which keeps the
        // text column aligned on a short last line.
        for (int i = count; i < kWordsPerLine; ++i)
            text.Print("%s", "                 ");
        // Holds 32 characters for a full line plus the terminator.
        char characters[kWordsPerLine * 8 + 1];
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words);
        // The bytes are taken in memory order, while the hex column shows each word's highest
        // digit first. On little-endian x86-64 the word 0000000000434241 therefore appears as
        // "ABC.....".
        for (int i = 0; i < count * 8; ++i)
            characters[i] = bytes[i] >= 0x20 && bytes[i] <= 0x7E ? (char)bytes[i] : '.';
        characters[count * 8] = '\0';
        text.Print("%s\r\n", characters);
        address += (uintptr_t)count * 8;
    }
    text.Print("\r\n");
}

// ============================================================================================
// Sections
// ============================================================================================
namespace
{
UInt64 ToMegabytes(UInt64 bytes)
{
    // Zero stays 0, 1 byte gives 1, 1048576 bytes give 1 and 1048577 give 2.
    return (bytes + 0xFFFFF) >> 20; // a partial megabyte counts as a whole one
}

void WriteMemoryStatus(CrashReportText& text)
{
    char meminfo[8192];
    // If the read fails, the buffer becomes an empty string, so the key searches below do not run
    // over uninitialised bytes.
    if (SafeReadFile("/proc/meminfo", meminfo, sizeof(meminfo)) <= 0)
        meminfo[0] = '\0';
    // The kernel lists these figures in units of 1024 bytes; they are turned into bytes here
    // because ToMegabytes expects bytes.
    const UInt64 total = SafeFindNumberAfterKey(meminfo, "MemTotal:") * 1024;
    const UInt64 available = SafeFindNumberAfterKey(meminfo, "MemAvailable:") * 1024;
    // The paging-file figures are the commit limit and what of it is not yet committed.
    const UInt64 commitLimit = SafeFindNumberAfterKey(meminfo, "CommitLimit:") * 1024;
    const UInt64 committed = SafeFindNumberAfterKey(meminfo, "Committed_AS:") * 1024;
    // With overcommit the committed amount can exceed the limit, and the unsigned subtraction
    // would then wrap to a huge number.
    const UInt64 commitFree = commitLimit > committed ? commitLimit - committed : 0;

    char status[4096];
    if (SafeReadFile("/proc/self/status", status, sizeof(status)) <= 0)
        status[0] = '\0';
    // The virtual size, not the resident one, because it is set against the address space below.
    const UInt64 used = SafeFindNumberAfterKey(status, "VmSize:") * 1024;
    UInt64 addressSpace = (UInt64)1 << 47; // the user half of the x86-64 address space
    rlimit limit;
    // A resource limit can only lower the figure. Without one, 2^47 bytes are printed as 134217728
    // MB.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < addressSpace)
        addressSpace = limit.rlim_cur;
    const UInt64 addressFree = addressSpace > used ? addressSpace - used : 0;

    // With 16000 in total and 4000 available this gives 12000 * 100 / 16000 = 75. The conditions
    // prevent a division by zero and an unsigned wrap when the figures are missing or
    // inconsistent.
    const unsigned load = total > 0 && total >= available ? (unsigned)((total - available) * 100 / total) : 0;
    text.Print("%d%% memory in use.\r\n", (int)load);
    text.Print("%llu MB physical memory [%llu MB free].\r\n", (unsigned long long)ToMegabytes(total),
               (unsigned long long)ToMegabytes(available));
    text.Print("%llu MB paging file [%llu MB free].\r\n", (unsigned long long)ToMegabytes(commitLimit),
               (unsigned long long)ToMegabytes(commitFree));
    text.Print("%llu MB user address space [%llu MB free].\r\n",
               (unsigned long long)ToMegabytes(addressSpace), (unsigned long long)ToMegabytes(addressFree));
}

unsigned long Register(const ucontext_t& context, int index)
{
    // The context stores registers as signed values; the cast matches the %lx formats and keeps
    // all 64 bits.
    return (unsigned long)context.uc_mcontext.gregs[index];
}

// 64-bit: the registers of the x86-64 context, with R8 to R15 after the ones of the 32-bit layout.
void WriteContext(CrashReportText& text, const ucontext_t& context)
{
    // One slot packs several 16-bit segment registers, CS lowest and SS highest. A value of
    // 0x002b000000000033 yields CS 0x33 and SS 0x2b.
    const unsigned long segments = Register(context, REG_CSGSFS);
    const unsigned long codeSegment = segments & 0xFFFF;
    const unsigned long stackSegment = segments >> 48 & 0xFFFF;
    text.Print("\r\n");
    text.Print("Context:\r\n");
    text.Print("RDI:    0x%016lx  RSI: 0x%016lx  RAX:   0x%016lx\r\n", Register(context, REG_RDI),
               Register(context, REG_RSI), Register(context, REG_RAX));
    text.Print("RBX:    0x%016lx  RCX: 0x%016lx  RDX:   0x%016lx\r\n", Register(context, REG_RBX),
               Register(context, REG_RCX), Register(context, REG_RDX));
    text.Print("RIP:    0x%016lx  RBP: 0x%016lx  SegCs: 0x%016lx\r\n", Register(context, REG_RIP),
               Register(context, REG_RBP), codeSegment);
    text.Print("EFlags: 0x%016lx  RSP: 0x%016lx  SegSs: 0x%016lx\r\n", Register(context, REG_EFL),
               Register(context, REG_RSP), stackSegment);
    text.Print("R8:     0x%016lx  R9:  0x%016lx  R10:   0x%016lx\r\n", Register(context, REG_R8),
               Register(context, REG_R9), Register(context, REG_R10));
    text.Print("R11:    0x%016lx  R12: 0x%016lx  R13:   0x%016lx\r\n", Register(context, REG_R11),
               Register(context, REG_R12), Register(context, REG_R13));
    text.Print("R14:    0x%016lx  R15: 0x%016lx\r\n", Register(context, REG_R14), Register(context, REG_R15));
}

// A signal sent by a process carries the sender, not an address.
void WriteSignalSender(CrashReportText& text, int signalNumber, const siginfo_t& info)
{
    // The name comes without its "SIG" prefix, which the format adds, and is null for a number
    // that has no name, hence the version that prints the number.
    const char* name = sigabbrev_np(signalNumber);
    if (name != nullptr)
        text.Print("SIG%s was sent by process %d, not raised by a fault.\r\n", name, (int)info.si_pid);
    else
        text.Print("Signal %d was sent by process %d, not raised by a fault.\r\n", signalNumber,
                   (int)info.si_pid);
}

void WriteInstructionBytes(CrashReportText& text, uintptr_t instruction)
{
    text.Print("\r\nBytes at CS:EIP:\r\n");
    for (int i = 0; i < 16; ++i)
    {
        unsigned char byte;
        if (SafeReadMemory((const void*)(instruction + i), &byte, 1))
            text.Print("%02x ", byte);
        else
            text.Print("?? ");
    }
}

// The state that passes through the untyped userData pointer of the module walk: where to print,
// and the number of the last module printed.
struct ModuleListing
{
    CrashReportText* text;
    int number;
};

bool WriteModuleInfo(const LoadedModule& module, void* userData)
{
    ModuleListing& listing = *static_cast<ModuleListing*>(userData);
    CrashReportText& text = *listing.text;
    unsigned long long fileSize = 0;
    char fileTime[32] = "";
    struct stat facts;
    // When the file cannot be examined, for example because it was deleted after loading, the size
    // stays 0 and the time empty, and the module is still listed.
    if (stat(module.path, &facts) == 0)
    {
        fileSize = (unsigned long long)facts.st_size;
        FormatFileTimeStamp(facts.st_mtime, GetCachedUtcOffset(), fileTime, sizeof(fileTime));
    }
    const FileVersionInfo version(module.path);
    char company[200], product[200], description[200];
    version.GetCompanyName(company, sizeof(company));
    version.GetProductName(product, sizeof(product));
    version.GetFileDescription(description, sizeof(description));
    UInt16 fileVersion[4], productVersion[4];
    version.GetFileVersion(fileVersion);
    version.GetProductVersion(productVersion);

    // Incremented before printing, so a listing that starts at 0 numbers its first module 1.
    text.Print("Module %d\r\n", ++listing.number);
    text.Print("%s\r\n", module.path);
    // The size is the span of addresses the module occupies in memory, which can differ from the
    // file size on the next line.
    text.Print("Image Base: 0x%016lx  Image Size: 0x%08lx\r\n", (unsigned long)module.base,
               (unsigned long)(module.end - module.base));
    text.Print("File Size:  %-10llu  File Time:  %s\r\n", fileSize, fileTime);
    text.Print("Version:\r\n");
    text.Print("   Company:    %s\r\n", company);
    text.Print("   Product:    %s\r\n", product);
    text.Print("   FileDesc:   %s\r\n", description);
    text.Print("   FileVer:    %d.%d.%d.%d\r\n", fileVersion[0], fileVersion[1], fileVersion[2],
               fileVersion[3]);
    text.Print("   ProdVer:    %d.%d.%d.%d\r\n", productVersion[0], productVersion[1], productVersion[2],
               productVersion[3]);
    text.Print("\r\n");
    return true;
}

} // namespace

// ============================================================================================
// error.log
// ============================================================================================
void WriteErrorLogText(CrashReportText& text, const char* applicationName, const char* information,
                       const CrashContext& crash, const char* moduleName, const char* crashTime)
{
    // The context must not be null; WriteCrashReport turns such a crash away before it gets here.
    const ucontext_t& context = *crash.context;
    const uintptr_t instruction = (uintptr_t)context.uc_mcontext.gregs[REG_RIP];
    const uintptr_t stackPointer = (uintptr_t)context.uc_mcontext.gregs[REG_RSP];

    text.Print("%s [version: %s]\r\n\r\n", applicationName, information);
    text.Print("%s caused %s (0x%08x)\r\n  in module %s at %04x:%016lx.\r\n\r\n", moduleName,
               GetExceptionName(crash.exceptionCode), crash.exceptionCode, moduleName,
               (unsigned)(Register(context, REG_CSGSFS) & 0xFFFF), (unsigned long)instruction);
    text.Print("Error occurred at %s.\r\n", crashTime);
    text.Print("%s, run by %s.\r\n", GetCachedExecutablePath(), GetCachedUserName());
    WriteMemoryStatus(text);
    // The sender is checked first because siginfo_t keeps the sender's process id and the fault
    // address in shared storage. For a sent signal, reading si_addr would print a meaningless
    // address, even when the exception code says access violation.
    if (crash.info != nullptr && !IsFaultSignal(crash.info))
        WriteSignalSender(text, crash.signalNumber, *crash.info);
    else if (crash.exceptionCode == kAccessViolationCode && crash.info != nullptr)
    {
        // Bit 1 of the page-fault error code marks a write.
        const bool write = (Register(context, REG_ERR) & 2) != 0;
        text.Print("%s location %016lx caused an access violation.\r\n", write ? "Write to" : "Read from",
                   (unsigned long)crash.info->si_addr);
    }
    WriteContext(text, context);
    WriteInstructionBytes(text, instruction);

    uintptr_t stackStart = 0, stackEnd = 0;
    // At most 8192 bytes are dumped, which is 1024 words or 256 lines.
    uintptr_t dumpEnd = stackPointer + 0x2000;
    // Near the base of the stack the mapping ends sooner, and the dump stops there rather than
    // running into whatever follows. If no mapping is found the full range is kept, and
    // WriteStackDump reports the first unreadable line itself.
    if (FindMemoryMapping((const void*)stackPointer, stackStart, stackEnd) && stackEnd < dumpEnd)
        dumpEnd = stackEnd;
    WriteStackDump(text, stackPointer, dumpEnd);

    ModuleListing listing = {&text, 0};
    ForEachLoadedModule(WriteModuleInfo, &listing);
    // The last pieces may still be in the buffer on return, so the caller must call Flush before
    // closing the file, or the end of the log is lost.
    text.Print("\r\n== [end of %s] ==\r\n", "error.log");
}
