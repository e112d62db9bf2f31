// The minidump layout: a header, a directory of streams, then the streams and the data they point
// at, everything addressed by 32-bit offsets from the file's start ("RVA"). The x86-64 structures are
// packed to 4 bytes, as the format defines them.
#include "PlatformDependent/Linux/MiniDump.h"

#include "PlatformDependent/Linux/ProcessMemoryMap.h"
#include "PlatformDependent/Linux/SignalSafeFormat.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstring>
#include <ctime>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
#pragma pack(push, 4)
struct DumpHeader
{
    UInt32 signature; // "MDMP"
    UInt32 version;   // low word 0xA793
    UInt32 streamCount;
    UInt32 streamDirectoryRva;
    UInt32 checkSum;
    UInt32 timeDateStamp;
    UInt64 flags; // 0: the normal dump type
};

struct LocationDescriptor
{
    UInt32 dataSize;
    UInt32 rva;
};

struct DirectoryEntry
{
    UInt32 streamType;
    LocationDescriptor location;
};

struct MemoryDescriptor
{
    UInt64 startOfMemoryRange;
    LocationDescriptor memory;
};

struct DumpThread
{
    UInt32 threadId;
    UInt32 suspendCount;
    UInt32 priorityClass;
    UInt32 priority;
    UInt64 teb;
    MemoryDescriptor stack;
    LocationDescriptor threadContext;
};

struct FixedFileInfo
{
    UInt32 values[13]; // signature, struct version, file version (2), product version (2), flags ...
};

// The fields add up to 108 bytes. Without the 4-byte packing the 64-bit reserved fields would be
// aligned to 8 and the record would grow to 112, shifting every module after the first.
struct DumpModule
{
    UInt64 baseOfImage;
    UInt32 sizeOfImage;
    UInt32 checkSum;
    UInt32 timeDateStamp;
    UInt32 moduleNameRva;
    FixedFileInfo versionInfo;
    LocationDescriptor cvRecord;
    LocationDescriptor miscRecord;
    UInt64 reserved0;
    UInt64 reserved1;
};

struct DumpException
{
    UInt32 exceptionCode;
    UInt32 exceptionFlags;
    UInt64 exceptionRecord;
    UInt64 exceptionAddress;
    UInt32 numberParameters;
    UInt32 unusedAlignment;
    UInt64 exceptionInformation[15];
};

struct ExceptionStream
{
    UInt32 threadId;
    UInt32 alignment;
    DumpException exceptionRecord;
    LocationDescriptor threadContext;
};

struct SystemInfoStream
{
    UInt16 processorArchitecture;
    UInt16 processorLevel;
    UInt16 processorRevision;
    UInt8 numberOfProcessors;
    UInt8 productType;
    UInt32 majorVersion;
    UInt32 minorVersion;
    UInt32 buildNumber;
    UInt32 platformId;
    UInt32 csdVersionRva;
    UInt16 suiteMask;
    UInt16 reserved2;
    UInt32 cpu[6];
};

// The x86-64 thread context.
struct ContextAmd64
{
    UInt64 homes[6];
    UInt32 contextFlags;
    UInt32 mxCsr;
    UInt16 segCs, segDs, segEs, segFs, segGs, segSs;
    UInt32 eFlags;
    UInt64 debugRegisters[6];
    UInt64 rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15;
    UInt64 rip;
    UInt8 floatingPointSave[512]; // the FXSAVE area, as the kernel hands it to a signal handler
    UInt8 vectorRegisters[26 * 16];
    UInt64 vectorControl;
    UInt64 debugControl;
    UInt64 lastBranchToRip, lastBranchFromRip, lastExceptionToRip, lastExceptionFromRip;
};
#pragma pack(pop)

// The file offsets are computed with sizeof, so a changed field would move the data and the
// offsets together and still look consistent here. These checks catch such a change at compile
// time.
static_assert(sizeof(DumpHeader) == 32 && sizeof(DirectoryEntry) == 12 && sizeof(DumpThread) == 48);
static_assert(sizeof(DumpModule) == 108 && sizeof(ExceptionStream) == 168 && sizeof(SystemInfoStream) == 56);
static_assert(sizeof(ContextAmd64) == 1232);

enum StreamType
{
    kThreadListStream = 3,
    kModuleListStream = 4,
    kMemoryListStream = 5,
    kExceptionStream = 6,
    kSystemInfoStream = 7
};
// Used for the header's count, the size of the directory and the offset of the first stream, so a
// new stream needs this raised along with its directory entry.
const UInt32 kStreamCount = 5;
const UInt32 kSignature = 0x504D444D;
const UInt32 kVersion = 0xA793;
const UInt32 kContextAmd64All = 0x10000F; // control, integer, segments and floating point
const UInt16 kArchitectureAmd64 = 9;
const UInt32 kPlatformLinux = 0x8201; // the platform number minidump writers on Linux use
const UInt32 kAccessViolation = 0xC0000005;
// Bounds the stack copy above the stack pointer, and with it the size of the dump.
const size_t kMaxStackBytes = 256 * 1024;
const size_t kRedZone = 128; // the x86-64 ABI lets leaf functions use 128 bytes below the stack pointer

// Sequential output that tracks its own file position. A failure is sticky: later writes are
// skipped, and the caller needs to look at the flag only once, at the end.
struct DumpWriter
{
    int file;
    UInt32 offset; // bytes written so far
    bool failed;

    void Write(const void* data, size_t size)
    {
        if (!failed && !SafeWriteAll(file, data, size))
            failed = true;
        // Advances even after a failure, so the position keeps following the planned layout.
        offset += (UInt32)size;
    }
    // Copies memory of this process; a piece that cannot be read is written as zeros.
    void WriteMemory(uintptr_t start, size_t size)
    {
        char chunk[4096];
        while (size > 0)
        {
            const size_t piece = size < sizeof(chunk) ? size : sizeof(chunk);
            // Zeros keep the piece's length, so the data behind it stays at its computed offset
            // even when part of the range is unreadable.
            if (!SafeReadMemory((const void*)start, chunk, piece))
                memset(chunk, 0, piece);
            Write(chunk, piece);
            start += piece;
            size -= piece;
        }
    }
};

// A length-prefixed UTF-16 string with a terminating zero; returns the bytes it takes.
UInt32 WriteDumpString(DumpWriter* writer, const char* text)
{
    // With a null writer nothing is written and only the size is returned, which lets the layout
    // be computed before the text is output. Both uses share this code, so the measured and
    // written sizes agree.
    UInt16 units[4096];
    size_t count = 0;
    const size_t length = SafeLength(text);
    // Text of 4096 bytes or more, or text that does not convert, becomes an empty string. Shorter
    // text leaves room for the terminator, since UTF-8 never has fewer bytes than UTF-16 units.
    if (length >= sizeof(units) / sizeof(units[0]) || !ConvertUTF8toUTF16(text, length, units, count))
        count = 0;
    units[count] = 0;
    const UInt32 byteCount = (UInt32)(count * 2);
    if (writer != nullptr)
    {
        writer->Write(&byteCount, sizeof(byteCount));
        writer->Write(units, (count + 1) * 2);
    }
    // The stored length leaves out the terminator, but the returned size includes it: "6.1" has a
    // length of 6 and takes 4 + 6 + 2 = 12 bytes.
    return 4 + byteCount + 2;
}

// State handed through the module walks: one counts, one writes the fixed-size records, one writes
// the names.
struct ModulePass
{
    DumpWriter* writer;
    UInt32 count;
    UInt32 nameRva; // where the next module's name goes (second pass)
};

bool CountModule(const LoadedModule&, void* userData)
{
    ++static_cast<ModulePass*>(userData)->count;
    return true;
}

bool WriteModuleRecord(const LoadedModule& module, void* userData)
{
    ModulePass& pass = *static_cast<ModulePass*>(userData);
    DumpModule record;
    memset(&record, 0, sizeof(record));
    record.baseOfImage = module.base;
    record.sizeOfImage = (UInt32)(module.end - module.base);
    record.moduleNameRva = pass.nameRva;
    // Measures the name without writing it, so the next record points just behind it. This holds
    // only if the names are later written in the same order as the records.
    pass.nameRva += WriteDumpString(nullptr, module.path);
    pass.writer->Write(&record, sizeof(record));
    return true;
}

bool WriteModuleName(const LoadedModule& module, void* userData)
{
    WriteDumpString(static_cast<ModulePass*>(userData)->writer, module.path);
    return true;
}

void FillContext(const ucontext_t& source, ContextAmd64& context)
{
    // Registers the signal context does not supply, such as DS, ES and the debug registers, stay
    // zero.
    memset(&context, 0, sizeof(context));
    const greg_t* r = source.uc_mcontext.gregs;
    context.contextFlags = kContextAmd64All;
    // One 64-bit slot packs four 16-bit selectors, from the low end CS, GS, FS, SS. For example
    // 0x002B000000000033 gives CS 0x33, GS 0, FS 0 and SS 0x2B.
    const UInt64 segments = (UInt64)r[REG_CSGSFS];
    context.segCs = (UInt16)segments;
    context.segGs = (UInt16)(segments >> 16);
    context.segFs = (UInt16)(segments >> 32);
    context.segSs = (UInt16)(segments >> 48);
    context.eFlags = (UInt32)r[REG_EFL];
    context.rax = r[REG_RAX], context.rcx = r[REG_RCX], context.rdx = r[REG_RDX], context.rbx = r[REG_RBX];
    context.rsp = r[REG_RSP], context.rbp = r[REG_RBP], context.rsi = r[REG_RSI], context.rdi = r[REG_RDI];
    context.r8 = r[REG_R8], context.r9 = r[REG_R9], context.r10 = r[REG_R10], context.r11 = r[REG_R11];
    context.r12 = r[REG_R12], context.r13 = r[REG_R13], context.r14 = r[REG_R14], context.r15 = r[REG_R15];
    context.rip = r[REG_RIP];
    // The floating-point state lies behind a pointer that may be null or unreadable in a crashed
    // process. MXCSR is read directly only after the guarded copy has succeeded.
    if (source.uc_mcontext.fpregs != nullptr &&
        SafeReadMemory(source.uc_mcontext.fpregs, context.floatingPointSave,
                       sizeof(context.floatingPointSave)))
        context.mxCsr = source.uc_mcontext.fpregs->mxcsr;
}

void FillSystemInfo(SystemInfoStream& info, UInt32 csdVersionRva)
{
    memset(&info, 0, sizeof(info));
    info.processorArchitecture = kArchitectureAmd64;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // The field is one byte, so a failed query or a count of 256 and more is stored as 255.
    info.numberOfProcessors = (UInt8)(processors > 0 && processors < 256 ? processors : 255);
    info.productType = 1; // a workstation
    info.platformId = kPlatformLinux;
    info.csdVersionRva = csdVersionRva;
    utsname system;
    if (uname(&system) == 0)
    {
        // Reads up to three dotted numbers and stops at the first other character:
        // "6.8.0-45-generic" gives 6, 8 and 0. Numbers that are absent stay zero.
        UInt32* numbers[3] = {&info.majorVersion, &info.minorVersion, &info.buildNumber};
        const char* p = system.release;
        for (UInt32* number : numbers)
        {
            while (*p >= '0' && *p <= '9')
                *number = *number * 10 + (UInt32)(*p++ - '0');
            if (*p != '.')
                break;
            ++p;
        }
    }
}

// The kernel's release text, the dump's service-pack text.
void GetKernelRelease(char* text, size_t size)
{
    utsname system;
    SafeCopy(text, size, uname(&system) == 0 ? system.release : "");
}
} // namespace

// Works out every offset first, then writes the parts in exactly that order without seeking. Any
// change to the order or size of a part has to be made in both halves. False may leave a partial
// file behind.
bool WriteMiniDump(int file, const CrashContext& crash)
{
    if (crash.context == nullptr || file < 0)
        return false;
    const ucontext_t& source = *crash.context;
    // The calling thread is recorded as the one that crashed, so this has to run on that thread.
    const UInt32 threadId = (UInt32)syscall(SYS_gettid);

    // The stack from just below the stack pointer towards the base, within its mapping.
    const uintptr_t stackPointer = (uintptr_t)source.uc_mcontext.gregs[REG_RSP];
    // Starts below the stack pointer so that locals a leaf function keeps in the red zone are
    // included.
    uintptr_t stackStart = stackPointer - kRedZone;
    uintptr_t stackEnd = stackPointer + kMaxStackBytes;
    uintptr_t mappingStart = 0, mappingEnd = 0;
    // Clamping keeps the range inside the stack's mapping. With the pointer at 0x7FFC00001000 and
    // the mapping ending at 0x7FFC00023000, the range runs from 0x7FFC00000F80 to that end,
    // 0x22080 bytes. If no mapping is found the full range is kept, and unreadable pieces become
    // zeros.
    if (FindMemoryMapping((const void*)stackPointer, mappingStart, mappingEnd))
    {
        if (stackStart < mappingStart)
            stackStart = mappingStart;
        if (stackEnd > mappingEnd)
            stackEnd = mappingEnd;
    }
    const UInt32 stackSize = (UInt32)(stackEnd - stackStart);

    ModulePass modules = {nullptr, 0, 0};
    // The count has to be known before the layout, because everything after the module list moves
    // by 108 bytes for each module.
    ForEachLoadedModule(CountModule, &modules);
    char release[sizeof(utsname::release)];
    GetKernelRelease(release, sizeof(release));

    // Layout, in file order.
    const UInt32 directoryRva = sizeof(DumpHeader);
    // 32 + 5 * 12 = 92. The exception stream then starts at 92 + 56 = 148 and the thread list at
    // 148 + 168 = 316.
    const UInt32 systemInfoRva = directoryRva + kStreamCount * sizeof(DirectoryEntry);
    const UInt32 exceptionRva = systemInfoRva + sizeof(SystemInfoStream);
    const UInt32 threadListRva = exceptionRva + sizeof(ExceptionStream);
    const UInt32 threadListSize = 4 + sizeof(DumpThread);
    const UInt32 moduleListRva = threadListRva + threadListSize;
    // Each list is a 32-bit count followed by its records. Ten modules take 4 + 10 * 108 = 1084
    // bytes, so from 368 the list reaches to 1452.
    const UInt32 moduleListSize = 4 + modules.count * sizeof(DumpModule);
    const UInt32 memoryListRva = moduleListRva + moduleListSize;
    const UInt32 memoryListSize = 4 + sizeof(MemoryDescriptor);
    const UInt32 contextRva = memoryListRva + memoryListSize;
    const UInt32 stackRva = contextRva + sizeof(ContextAmd64);
    const UInt32 csdVersionRva = stackRva + stackSize;
    // The names come last because their total length is not needed for any other offset.
    const UInt32 moduleNamesRva = csdVersionRva + WriteDumpString(nullptr, release);

    DumpWriter writer = {file, 0, false};
    const DumpHeader header = {kSignature, kVersion, kStreamCount, directoryRva, 0, (UInt32)time(nullptr), 0};
    writer.Write(&header, sizeof(header));
    const DirectoryEntry directory[kStreamCount] = {
        {kSystemInfoStream, {sizeof(SystemInfoStream), systemInfoRva}},
        {kExceptionStream, {sizeof(ExceptionStream), exceptionRva}},
        {kThreadListStream, {threadListSize, threadListRva}},
        {kModuleListStream, {moduleListSize, moduleListRva}},
        {kMemoryListStream, {memoryListSize, memoryListRva}},
    };
    writer.Write(directory, sizeof(directory));

    SystemInfoStream systemInfo;
    FillSystemInfo(systemInfo, csdVersionRva);
    writer.Write(&systemInfo, sizeof(systemInfo));

    const LocationDescriptor contextLocation = {sizeof(ContextAmd64), contextRva};
    ExceptionStream exception;
    memset(&exception, 0, sizeof(exception));
    exception.threadId = threadId;
    exception.exceptionRecord.exceptionCode = crash.exceptionCode;
    exception.exceptionRecord.exceptionAddress = (UInt64)source.uc_mcontext.gregs[REG_RIP];
    // Only a real fault signal carries a meaningful fault address; otherwise the parameter count
    // stays zero.
    if (crash.exceptionCode == kAccessViolation && IsFaultSignal(crash.info))
    {
        exception.exceptionRecord.numberParameters = 2;
        // Bit 1 of the page-fault error code marks a write: code 6 gives 1 (write), code 4 gives 0
        // (read).
        exception.exceptionRecord.exceptionInformation[0] =
            (source.uc_mcontext.gregs[REG_ERR] & 2) != 0 ? 1 : 0;
        exception.exceptionRecord.exceptionInformation[1] = (UInt64)(uintptr_t)crash.info->si_addr;
    }
    exception.threadContext = contextLocation;
    writer.Write(&exception, sizeof(exception));

    // The thread record and the memory list share this descriptor, so the stack bytes are stored
    // once and referenced twice.
    const MemoryDescriptor stack = {stackStart, {stackSize, stackRva}};
    const UInt32 one = 1;
    DumpThread thread;
    memset(&thread, 0, sizeof(thread));
    thread.threadId = threadId;
    thread.stack = stack;
    thread.threadContext = contextLocation;
    // The thread list's count; the dump describes the crashed thread alone.
    writer.Write(&one, sizeof(one));
    writer.Write(&thread, sizeof(thread));

    writer.Write(&modules.count, sizeof(modules.count));
    ModulePass records = {&writer, 0, moduleNamesRva};
    ForEachLoadedModule(WriteModuleRecord, &records);
    // A library loaded or unloaded since the count would shift every offset after the list.
    if (writer.offset != memoryListRva)
        return false;

    writer.Write(&one, sizeof(one));
    writer.Write(&stack, sizeof(stack));

    // From here on comes the data the streams point at, in layout order: context, stack, release
    // text, module names.
    ContextAmd64 context;
    FillContext(source, context);
    writer.Write(&context, sizeof(context));
    writer.WriteMemory(stackStart, stackSize);
    WriteDumpString(&writer, release);
    // The names carry their own lengths, and the records already hold their offsets, so this walk
    // needs only the writer.
    ModulePass names = {&writer, 0, 0};
    ForEachLoadedModule(WriteModuleName, &names);
    return !writer.failed;
}
