#pragma once
// Symbolic call stacks for the crash log. The frames come from the unwinder (glibc backtrace, which
// reads the unwind tables and so needs no frame pointers), or, when the crashing frame has no unwind
// information, from the frame-pointer chain; names come from the executable's own symbol table
// (ExecutableSymbols.h) and, for the other modules, from dladdr, that is from their dynamic symbol
// tables. No source lines are looked up.
//
// Everything here may run inside a crash signal handler: no allocation, no stdio. The unwinder loads
// itself on first use, which allocates, so PrepareStackWalking must have run before (the crash
// handler's installation calls it).

#include "Runtime/Utilities/BaseTypes.h"

#include <sys/types.h>
#include <ucontext.h>

// Loads the unwinder and maps the executable's symbol table now; true when it can walk a stack.
bool PrepareStackWalking();

// Frames in code generated at run time by the managed runtime are described by it; the runtime loader
// installs these when the runtime is loaded. The text is released with the second function.
typedef char* (*ManagedCodeDescriber)(void* address);
typedef void (*ManagedTextRelease)(void* text);
void SetManagedCodeDescriber(ManagedCodeDescriber describe, ManagedTextRelease release);

struct StackFrameInfo
{
    enum
    {
        kMaxName = 2048
    };
    UInt64 address;
    char name[kMaxName];
    char undecoratedName[kMaxName];     // not filled: demangling allocates
    char fullUndecoratedName[kMaxName]; // not filled: demangling allocates
    UInt64 offsetFromSymbol;
    UInt32 offsetFromLine;
    UInt32 lineNumber;
    char sourceFileName[kMaxName];
    char moduleName[kMaxName];
    UInt64 moduleBase;
    char loadedImageName[kMaxName];
};

// Fills the symbol, module and managed-code facts of one address. A return address is looked up one
// byte back so that a call at the very end of a function names that function.
void DescribeStackFrame(UInt64 address, bool isReturnAddress, StackFrameInfo& frame);

class CallstackWalker
{
public:
    enum Options
    {
        kReadFileVersion = 0x08,
        kBuildSymbolPath = 0x10,
        kSymbolServer = 0x20, // no symbol server exists here; the bit is accepted and ignored
        kAllOptions = 0x3F
    };
    enum FrameKind
    {
        kFrame = 1,
        kLastFrame = 2
    };
    enum
    {
        kMaxFrames = 100,
        kMaxSearchPath = 4096
    };

    CallstackWalker(int options, const char* userSymbolPath, pid_t processId);
    virtual ~CallstackWalker() = default;

    // Readies the unwinder and lists the loaded modules once; false when no module was listed or the
    // unwinder is not available (after "Error while initializing libgcc_s.so.1").
    bool PrepareSymbols();
    // Walks from the given crash context, or, when context is null, from the caller of WalkStack.
    bool WalkStack(const ucontext_t* context);

protected:
    virtual void ReportSymbolInit(const char* searchPath, UInt32 symbolOptions, const char* userName);
    virtual void ReportModuleLoad(const char* imagePath, const char* moduleName, UInt64 base, UInt32 size,
                                  UInt32 result, const char* symbolType, const char* loadedImageName,
                                  UInt64 fileVersion);
    virtual void ReportFrame(int kind, const StackFrameInfo& frame);
    virtual void ReportError(const char* function, int errorCode, UInt64 address);
    virtual void Output(const char* text); // standard error

    // SafeFormat, then Output.
    void OutputFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    static bool RegisterModule(const struct LoadedModule& module, void* walker);
    void BuildSearchPath(char* path, size_t size) const;
    int CollectFrames(const ucontext_t* context, UInt64 callerAddress, UInt64* frames, int capacity) const;

    int m_Options;
    bool m_ModulesLoaded;
    bool m_HasUserSymbolPath;
    char m_UserSymbolPath[1024];
};

// The crash log's walker: its text goes into the log stream (standard output, which the log file
// takes over while it is open), written directly because the log's printer is not signal-safe.
class PlayerCallstackWalker : public CallstackWalker
{
public:
    using CallstackWalker::CallstackWalker;

protected:
    void ReportError(const char* function, int errorCode, UInt64 address) override;
    void Output(const char* text) override;
};
