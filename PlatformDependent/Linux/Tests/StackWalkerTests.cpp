/*
 * Runs the stack walker on the test's own stack, on single addresses and on hand-made frames, and
 * compares the names and text that come out. Classes derived from the walker override Output to
 * collect the text, and two of them add a public Report so that a frame can be formatted without a
 * walk. The describer for managed code is installed in one test only, which removes it again.
 */
#include "PlatformDependent/Linux/StackWalker.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Keeps the walker's output instead of printing it.
class RecordingWalker : public CallstackWalker
{
public:
    RecordingWalker(int options, const char* symbolPath) : CallstackWalker(options, symbolPath, getpid()) {}
    std::string text;
    std::vector<std::string> frameNames;

protected:
    void ReportFrame(int kind, const StackFrameInfo& frame) override
    {
        // Recorded before the base class formats the frame, whose text then arrives through
        // Output.
        frameNames.push_back(frame.name);
        CallstackWalker::ReportFrame(kind, frame);
    }
    void Output(const char* line) override { text += line; }
};

// The unnamed namespace gives it internal linkage, so its name is not in the dynamic symbol table;
// finding it takes the executable's full symbol table.
__attribute__((noinline)) int FileLocalFunction(int value)
{
    return value * 3 + 1;
}

char* DescribeAsManaged(void* address)
{
    // From malloc, because the test registers free together with this function.
    char* text = static_cast<char*>(malloc(64));
    snprintf(text, 64, "Game:Update (%p)", address);
    return text;
}
} // namespace

// Kept out of line and outside the unnamed namespace, so that it has a frame and a symbol of its
// own: the walk must report it first.
__attribute__((noinline)) void StackWalkerTestWalkFromHere(CallstackWalker& walker)
{
    walker.WalkStack(nullptr);
    asm volatile(""); // keeps the call above from becoming a tail call
}

TEST(StackWalker, WalkFromCallerNamesTheCallerAndListsModules)
{
    RecordingWalker walker(CallstackWalker::kAllOptions, "/symbols");
    StackWalkerTestWalkFromHere(walker);
    const std::vector<std::string>& names = walker.frameNames;
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::string::npos, names[0].find("StackWalkerTestWalkFromHere")) << names[0];
    EXPECT_EQ(0u, walker.text.find("SymInit: Symbol-SearchPath: '/symbols;.;")) << walker.text.substr(0, 200);
    EXPECT_NE(std::string::npos, walker.text.find("\nOS-Version: "));
    EXPECT_NE(std::string::npos, walker.text.find(":libc.so.6 (0x"));
    EXPECT_NE(std::string::npos, walker.text.find("SymType: '-exported-'"));
    EXPECT_NE(std::string::npos, walker.text.find("(PlatformTests): (filename not available): "));
}

TEST(StackWalker, NamesTheExecutablesFileLocalFunctions)
{
    ASSERT_TRUE(PrepareStackWalking());
    // Calling through a volatile pointer stops the compiler from working out 2 * 3 + 1 in advance,
    // so the function keeps a real address.
    int (*volatile function)(int) = FileLocalFunction;
    EXPECT_EQ(7, function(2));
    StackFrameInfo frame;
    // One byte past the start, so the offset checked below must be 1.
    DescribeStackFrame((UInt64)(uintptr_t)function + 1, false, frame);
    EXPECT_NE(nullptr, strstr(frame.name, "FileLocalFunction")) << frame.name;
    EXPECT_EQ(1u, frame.offsetFromSymbol);
    EXPECT_STREQ("PlatformTests", frame.moduleName);
}

TEST(StackWalker, AddressNobodyKnowsIsAskedOfTheManagedRuntime)
{
    // A heap address lies in no loaded module, so without a describer both names stay empty.
    std::vector<char> heap(64);
    const UInt64 address = (UInt64)(uintptr_t)heap.data();
    StackFrameInfo frame;
    DescribeStackFrame(address, false, frame);
    EXPECT_STREQ("", frame.moduleName);
    EXPECT_STREQ("", frame.name);

    SetManagedCodeDescriber(DescribeAsManaged, free);
    DescribeStackFrame(address, false, frame);
    // Removed before the checks, so that later tests in this process do not run with it.
    SetManagedCodeDescriber(nullptr, nullptr);
    EXPECT_STREQ("Mono JIT code", frame.moduleName);
    EXPECT_EQ(0, strncmp(frame.name, "Game:Update (0x", 15)) << frame.name;
    EXPECT_EQ(0u, frame.offsetFromSymbol);

    struct Reporter : RecordingWalker
    {
        using RecordingWalker::RecordingWalker;
        void Report(const StackFrameInfo& f) { ReportFrame(kFrame, f); }
    } reporter(0, nullptr);
    reporter.Report(frame);
    EXPECT_NE(std::string::npos,
              reporter.text.find(" (Mono JIT code): (filename not available): Game:Update (0x"))
        << reporter.text;
    // The expected ending is exactly 8 characters, counting the line break.
    EXPECT_EQ(") + 0x0\n", reporter.text.substr(reporter.text.size() - 8));
}

TEST(StackWalker, FrameWithoutAnyNameOrModule)
{
    struct Reporter : CallstackWalker
    {
        Reporter() : CallstackWalker(0, nullptr, getpid()) {}
        std::string text;
        void Output(const char* line) override { text += line; }
        void Report(const StackFrameInfo& f, int kind) { ReportFrame(kind, f); }
    } reporter;
    StackFrameInfo frame;
    memset(&frame, 0, sizeof(frame));
    frame.address = 0x1234;
    reporter.Report(frame, CallstackWalker::kFrame);
    EXPECT_EQ("(0x0000000000001234) ((module-name not available)): (filename not available): "
              "(function-name not available) + 0x0\n",
              reporter.text);
    reporter.text.clear();
    // Neither report may print: this one because of its kind, although the address is still
    // 0x1234, and the next because its address is zero.
    reporter.Report(frame, CallstackWalker::kLastFrame);
    frame.address = 0;
    reporter.Report(frame, CallstackWalker::kFrame);
    EXPECT_EQ("", reporter.text);
}
