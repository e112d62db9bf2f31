/*
 * Gathers the addresses on a stack, finds a name and module for each and writes them out as lines
 * of text. WalkStack drives the work: PrepareSymbols first reports the search path, the system and
 * the loaded modules, then CollectFrames gathers addresses, DescribeStackFrame looks each one up
 * and ReportFrame prints it. The report methods build their lines with OutputFormat, which passes
 * them to the virtual Output, so a subclass changes the destination by overriding that one method.
 * The unwinder flag and the two managed-code hooks are shared by the whole process, while the
 * record of listed modules belongs to each walker.
 */
#include "PlatformDependent/Linux/StackWalker.h"

#include "PlatformDependent/Linux/CrashProcessFacts.h"
#include "PlatformDependent/Linux/ExecutableSymbols.h"
#include "PlatformDependent/Linux/FileVersionInfo.h"
#include "PlatformDependent/Linux/ProcessMemoryMap.h"
#include "PlatformDependent/Linux/SignalSafeFormat.h"
#include "Runtime/Utilities/HookTables.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
// Set by PrepareStackWalking and read again by WalkStack, possibly on another thread that has just
// crashed, hence atomic.
std::atomic<bool> s_UnwinderReady{false};
std::atomic<ManagedCodeDescriber> s_DescribeManagedCode{nullptr};
std::atomic<ManagedTextRelease> s_ReleaseManagedText{nullptr};

// Symbol options reported with the search path: load line numbers, fail critical errors quietly.
const UInt32 kSymbolOptions = 0x210;

// Frame-pointer chain from the context: the instruction pointer, then each saved return address.
int CollectFramePointerChain(const ucontext_t& context, UInt64* frames, int capacity)
{
    // The caller must pass a capacity of at least 1, as the instruction pointer is stored without
    // a check. Code built without frame pointers may hold any value in RBP, which is why each step
    // reads through SafeReadMemory.
    int count = 0;
    frames[count++] = (UInt64)context.uc_mcontext.gregs[REG_RIP];
    UInt64 framePointer = (UInt64)context.uc_mcontext.gregs[REG_RBP];
    while (count < capacity)
    {
        // With RBP at 0x7000, the caller's RBP is at 0x7000 and the return address at 0x7008. An
        // unreadable pair or a zero return address ends the chain.
        UInt64 pair[2]; // saved frame pointer, return address
        if (!SafeReadMemory((const void*)framePointer, pair, sizeof(pair)) || pair[1] == 0)
            break;
        // Stored before the saved pointer is checked, so the outermost frame still counts when its
        // saved pointer is 0.
        frames[count++] = pair[1];
        // The chain must move towards the stack base; anything else is corrupt and could loop.
        if (pair[0] <= framePointer)
            break;
        framePointer = pair[0];
    }
    return count;
}

// Takes the leading dot-separated numbers of a kernel release: "6.1.0-13-amd64" gives 6, 1 and 0,
// and the '-' stops the scan. Written by hand because sscanf is not among the functions that may
// be called from a signal handler.
void ParseKernelVersion(const char* release, int numbers[3])
{
    const char* p = release;
    for (int i = 0; i < 3; ++i)
    {
        numbers[i] = 0;
        while (*p >= '0' && *p <= '9')
            numbers[i] = numbers[i] * 10 + (*p++ - '0');
        if (*p != '.')
            break;
        ++p;
    }
}
} // namespace

bool PrepareStackWalking()
{
    MapExecutableSymbols();
    if (!s_UnwinderReady.load())
    {
        // A short trial walk makes glibc load the unwinder now. When it yields no frames the flag
        // stays false, and the next call tries again.
        void* frames[4];
        s_UnwinderReady = backtrace(frames, 4) > 0;
    }
    return s_UnwinderReady.load();
}

void SetManagedCodeDescriber(ManagedCodeDescriber describe, ManagedTextRelease release)
{
    RecordHookTableInstalled("ManagedCodeDescriber", describe != nullptr && release != nullptr);
    // The release function goes in first. DescribeStackFrame loads the describer and only then the
    // release function, so when it sees a newly installed describer, the matching release function
    // is already in place.
    s_ReleaseManagedText = release;
    s_DescribeManagedCode = describe;
}

void DescribeStackFrame(UInt64 address, bool isReturnAddress, StackFrameInfo& frame)
{
    // Makes every text field an empty string, which ReportFrame takes to mean "not available".
    // WalkStack reuses one frame for all addresses, so without this a failed lookup would show the
    // previous frame's names.
    memset(&frame, 0, sizeof(frame));
    frame.address = address;
    // For a function covering 0x1000 to 0x103F that ends in a call, the return address is 0x1040,
    // already outside it. The lookup uses 0x103F and finds the function; the offset still counts
    // from the real address and becomes 0x40.
    const UInt64 lookup = isReturnAddress && address > 0 ? address - 1 : address;
    int failures = 0;
    Dl_info info;
    const bool found = address != 0 && dladdr((const void*)lookup, &info) != 0;
    // The executable's own table names its file-local functions too; the dynamic table of a module
    // holds only what it exports.
    const char* name = nullptr;
    UInt64 start = 0;
    if (address != 0 && FindExecutableFunction(lookup, name, start))
    {
        SafeCopy(frame.name, sizeof(frame.name), name);
        frame.offsetFromSymbol = address - start;
    }
    else if (found && info.dli_sname != nullptr)
    {
        // dladdr can succeed with a null dli_sname: the module is known, but no symbol in its
        // dynamic table matches. That counts as one failure, so the managed describer is not
        // asked.
        SafeCopy(frame.name, sizeof(frame.name), info.dli_sname);
        frame.offsetFromSymbol = address - (UInt64)info.dli_saddr;
    }
    else
        ++failures;
    if (found && info.dli_fname != nullptr && info.dli_fname[0] != '\0')
    {
        SafeCopy(frame.moduleName, sizeof(frame.moduleName), SafeLastPathComponent(info.dli_fname));
        SafeCopy(frame.loadedImageName, sizeof(frame.loadedImageName), info.dli_fname);
        frame.moduleBase = (UInt64)info.dli_fbase;
    }
    else
        ++failures;

    // No source lines are looked up, so two failed lookups mean nothing knows this address.
    const ManagedCodeDescriber describe = s_DescribeManagedCode.load();
    if (failures == 2 && describe != nullptr && address != 0)
    {
        char* text = describe((void*)address);
        if (text != nullptr)
        {
            // Both copies must be made before release(text), since the text may not be touched
            // after that.
            SafeCopy(frame.moduleName, sizeof(frame.moduleName), "Mono JIT code");
            SafeCopy(frame.name, sizeof(frame.name), text);
            const ManagedTextRelease release = s_ReleaseManagedText.load();
            if (release != nullptr)
                release(text);
        }
    }
}

// The process is always this one: the modules and frames read are the walker's own.
CallstackWalker::CallstackWalker(int options, const char* userSymbolPath, pid_t /*processId*/)
    : m_Options(options), m_ModulesLoaded(false), m_HasUserSymbolPath(false)
{
    m_UserSymbolPath[0] = '\0';
    if (userSymbolPath != nullptr)
    {
        SafeCopy(m_UserSymbolPath, sizeof(m_UserSymbolPath), userSymbolPath);
        m_HasUserSymbolPath = true;
        // A given path switches the search path on even if the caller left the bit out; otherwise
        // PrepareSymbols would report an empty path.
        m_Options |= kBuildSymbolPath;
    }
}

// Joins the user's path, ".", the working directory and the executable's folder, each followed by
// ';'. With "/sym", "/game" and "/opt/app/player" the result is "/sym;.;/game;/opt/app;".
void CallstackWalker::BuildSearchPath(char* path, size_t size) const
{
    size_t length = 0;
    auto add = [&](const char* element, size_t elementLength)
    {
        // The 2 stands for the ';' and the terminator. With size 10, an 8-character element just
        // fits into an empty path, while a 9-character one is left out whole; a shorter element
        // after it can still be added.
        if (length + elementLength + 2 > size)
            return;
        memcpy(path + length, element, elementLength);
        length += elementLength;
        path[length++] = ';';
        path[length] = '\0';
    };
    path[0] = '\0';
    if (m_HasUserSymbolPath)
        add(m_UserSymbolPath, SafeLength(m_UserSymbolPath));
    add(".", 1);
    char folder[4096];
    if (getcwd(folder, sizeof(folder)) != nullptr)
        add(folder, SafeLength(folder));
    const char* executable = GetCachedExecutablePath();
    const char* slash = strrchr(executable, '/');
    if (slash != nullptr)
        add(executable, (size_t)(slash - executable));
}

// Called by ForEachLoadedModule for a module. It is static, so the walker arrives through
// userData. The version is read only when kReadFileVersion is set; otherwise it stays 0 and
// ReportModuleLoad prints the shorter line.
bool CallstackWalker::RegisterModule(const LoadedModule& module, void* userData)
{
    CallstackWalker& walker = *static_cast<CallstackWalker*>(userData);
    UInt64 fileVersion = 0;
    if (walker.m_Options & kReadFileVersion)
    {
        const FileVersionInfo version(module.path);
        fileVersion = version.GetFileVersion64();
    }
    // Names come from the dynamic symbol table: the exported symbols.
    walker.ReportModuleLoad(module.path, SafeLastPathComponent(module.path), module.base,
                            (UInt32)(module.end - module.base), 0, "-exported-", module.path, fileVersion);
    // One listed module is enough for PrepareSymbols to succeed, and it makes later calls return
    // at once, so the list is not printed again.
    walker.m_ModulesLoaded = true;
    return true;
}

bool CallstackWalker::PrepareSymbols()
{
    if (m_ModulesLoaded)
        return true;
    char searchPath[kMaxSearchPath];
    searchPath[0] = '\0';
    if (m_Options & kBuildSymbolPath)
        BuildSearchPath(searchPath, sizeof(searchPath));
    if (!PrepareStackWalking())
    {
        ReportError("Error while initializing libgcc_s.so.1", 0, 0);
        // Set after the report, because writing the message can itself change errno.
        errno = ELIBACC;
        return false;
    }
    ReportSymbolInit(searchPath, kSymbolOptions, GetCachedUserName());
    ForEachLoadedModule(RegisterModule, this);
    return m_ModulesLoaded;
}

int CallstackWalker::CollectFrames(const ucontext_t* context, UInt64 callerAddress, UInt64* frames,
                                   int capacity) const
{
    // The 64 extra entries make up for the frames dropped from the front, those of the walker and
    // the signal handler, so that up to kMaxFrames useful ones remain.
    void* unwound[kMaxFrames + 64];
    const int unwoundCount = backtrace(unwound, kMaxFrames + 64);
    int first = 0;
    if (context == nullptr)
    {
        // Without a context the walk starts at the caller of WalkStack.
        while (first < unwoundCount && (UInt64)unwound[first] != callerAddress)
            ++first;
        // The caller was not among the unwound frames, so all of them are reported, the walker's
        // own included, rather than none.
        if (first == unwoundCount)
            first = 0;
    }
    else
    {
        // The unwinder passes through the signal frame and reports the interrupted instruction
        // exactly; the crash's frames start there. Not finding it means the crashing code has no
        // unwind information (or jumped to a bad address), and only the frame pointers are left.
        const UInt64 instruction = (UInt64)context->uc_mcontext.gregs[REG_RIP];
        // Index 0 would be a valid match, so -1 marks "not found".
        first = -1;
        for (int i = 0; i < unwoundCount; ++i)
            if ((UInt64)unwound[i] == instruction)
            {
                first = i;
                break;
            }
        if (first < 0)
            return CollectFramePointerChain(*context, frames, capacity);
    }
    int count = 0;
    for (int i = first; i < unwoundCount && count < capacity; ++i)
        frames[count++] = (UInt64)unwound[i];
    return count;
}

// Must not be inlined: __builtin_return_address(0) would then give the return address of the
// function it was merged into, and the walk would start one caller too late.
__attribute__((noinline)) bool CallstackWalker::WalkStack(const ucontext_t* context)
{
    const UInt64 callerAddress = (UInt64)__builtin_return_address(0);
    // PrepareSymbols also returns false when no module was listed. That alone does not stop the
    // walk; only a missing unwinder does.
    if (!m_ModulesLoaded && !PrepareSymbols() && !s_UnwinderReady.load())
    {
        errno = ELIBACC;
        return false;
    }
    UInt64 frames[kMaxFrames];
    const int count = CollectFrames(context, callerAddress, frames, kMaxFrames);
    StackFrameInfo frame; // large: this runs on the crash handler's own roomy stack
    for (int i = 0; i < count; ++i)
    {
        // With a context, frame 0 is the interrupted instruction itself and must be looked up
        // exactly. The other frames are return addresses, and without a context frame 0 is one
        // too.
        DescribeStackFrame(frames[i], i > 0 || context == nullptr, frame);
        ReportFrame(kFrame, frame);
    }
    return true;
}

void CallstackWalker::ReportSymbolInit(const char* searchPath, UInt32 symbolOptions, const char* userName)
{
    // The options are printed in decimal, so 0x210 appears as 528.
    OutputFormat("SymInit: Symbol-SearchPath: '%s', symOptions: %d, UserName: '%s'\n", searchPath,
                 (int)symbolOptions, userName);
    utsname system;
    if (uname(&system) == 0)
    {
        int numbers[3];
        ParseKernelVersion(system.release, numbers);
        OutputFormat("OS-Version: %d.%d.%d (%s) 0x%x-0x%x\n", numbers[0], numbers[1], numbers[2],
                     system.version, 0u, 0u);
    }
}

// A file version packs four 16-bit parts, highest first: 0x0001000200030004 prints as 1.2.3.4. The
// shift binds tighter than the '&', so each part is moved down before it is masked.
void CallstackWalker::ReportModuleLoad(const char* imagePath, const char* moduleName, UInt64 base,
                                       UInt32 size, UInt32 result, const char* symbolType,
                                       const char* loadedImageName, UInt64 fileVersion)
{
    if (fileVersion == 0)
        OutputFormat("%s:%s (%p), size: %d (result: %d), SymType: '%s', PDB: '%s'\n", imagePath, moduleName,
                     (void*)base, (int)size, (int)result, symbolType, loadedImageName);
    else
        OutputFormat(
            "%s:%s (%p), size: %d (result: %d), SymType: '%s', PDB: '%s', fileVersion: %d.%d.%d.%d\n",
            imagePath, moduleName, (void*)base, (int)size, (int)result, symbolType, loadedImageName,
            (int)(fileVersion >> 48), (int)(fileVersion >> 32 & 0xFFFF), (int)(fileVersion >> 16 & 0xFFFF),
            (int)(fileVersion & 0xFFFF));
}

// Prints nothing for kLastFrame or a zero address. The name is the first non-empty one of the
// three; DescribeStackFrame fills only the plain name and no source file, so frames coming from
// WalkStack take the second form.
void CallstackWalker::ReportFrame(int kind, const StackFrameInfo& frame)
{
    if (kind == kLastFrame || frame.address == 0)
        return;
    const char* name = frame.fullUndecoratedName[0] != '\0' ? frame.fullUndecoratedName
                       : frame.undecoratedName[0] != '\0'   ? frame.undecoratedName
                       : frame.name[0] != '\0'              ? frame.name
                                                            : "(function-name not available)";
    if (frame.sourceFileName[0] != '\0')
        OutputFormat("(%p) %s (%d + 0x%x): %s + 0x%llx\n", (void*)frame.address, frame.sourceFileName,
                     (int)frame.lineNumber, frame.offsetFromLine, name,
                     (unsigned long long)frame.offsetFromSymbol);
    else
        OutputFormat("(%p) (%s): %s: %s + 0x%llx\n", (void*)frame.address,
                     frame.moduleName[0] != '\0' ? frame.moduleName : "(module-name not available)",
                     "(filename not available)", name, (unsigned long long)frame.offsetFromSymbol);
}

void CallstackWalker::ReportError(const char* function, int errorCode, UInt64 address)
{
    OutputFormat("ERROR: %s, GetLastError: %d (Address: %p)\n", function, errorCode, (void*)address);
}

void CallstackWalker::Output(const char* text)
{
    SafeWriteAll(STDERR_FILENO, text, SafeLength(text));
}

void CallstackWalker::OutputFormat(const char* format, ...)
{
    // 2 * 2048 + 512 = 4608 bytes, room for two name fields at full length plus the fixed text. It
    // lives on the stack because allocating is ruled out here.
    char text[2 * StackFrameInfo::kMaxName + 512];
    va_list arguments;
    va_start(arguments, format);
    SafeFormatV(text, sizeof(text), format, arguments);
    va_end(arguments);
    Output(text);
}

// Replaces the error number by its description. Text after the last full stop is cut, so "Failed.
// Code 5" becomes "Failed."; a description without a full stop, such as "Success" for 0, runs the
// length down to 0 and is kept whole.
void PlayerCallstackWalker::ReportError(const char* function, int errorCode, UInt64 address)
{
    // strerrordesc_np hands out static text, unlike strerror it never formats into a buffer.
    const char* description = strerrordesc_np(errorCode);
    char text[256];
    if (description != nullptr)
    {
        // The system's text up to its last full stop.
        size_t length = SafeCopy(text, sizeof(text), description);
        while (length > 0 && text[length - 1] != '.')
            --length;
        if (length > 0)
            text[length] = '\0';
    }
    else
        SafeFormat(text, sizeof(text), "Unknown error [%i]", errorCode);
    OutputFormat("  ERROR: %s, GetLastError: '%s' (Address: %p)\n", function, text, (void*)address);
}

// Writing to the descriptor bypasses stdio's buffer, so printf text still waiting there comes out
// after these lines.
void PlayerCallstackWalker::Output(const char* text)
{
    SafeWriteAll(STDOUT_FILENO, text, SafeLength(text));
}
