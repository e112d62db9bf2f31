// The pieces of the crash report that can be checked without crashing: the signal-safe formatter,
// time stamps, exception names, the stack dump layout, report.ini and the version reader.
#include "PlatformDependent/Linux/CrashErrorLog.h"
#include "PlatformDependent/Linux/CrashHandler.h"
#include "PlatformDependent/Linux/FileVersionInfo.h"
#include "PlatformDependent/Linux/IniFileWriter.h"
#include "PlatformDependent/Linux/SignalSafeFormat.h"
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Formats the same arguments with SafeFormat and snprintf and compares the results, so the C
// library supplies the expected text.
TEST(CrashReportFormat, SafeFormatAgreesWithPrintf)
{
    char safe[256], reference[256];
#define CHECK_FORMAT(...)                                                                                    \
    SafeFormat(safe, sizeof(safe), __VA_ARGS__);                                                             \
    snprintf(reference, sizeof(reference), __VA_ARGS__);                                                     \
    EXPECT_STREQ(reference, safe);
    CHECK_FORMAT("%d%% memory in use.", 42);
    CHECK_FORMAT("%s caused %s (0x%08x)", "mod", "an Access Violation", 0xC0000005u);
    CHECK_FORMAT("%04x:%016lx.", 0x33u, 0x55bf532bbfe0ul);
    CHECK_FORMAT("%d-%02d-%02d_%02d%02d%02d", 2013, 5, 20, 15, 30, 42);
    CHECK_FORMAT("File Size:  %-10llu  File Time:  %s", 1234ull, "x");
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. It is
    // worth testing since its negation overflows; the long long case below is built the same way.
    CHECK_FORMAT("[%5d] [%-5d] [%05d] [%i]", -42, -42, -42, -2147483647 - 1);
    CHECK_FORMAT("%lld %llu %zu %ld", -9223372036854775807ll - 1, 18446744073709551615ull, (size_t)7, -5l);
    CHECK_FORMAT("%X %x %c%c %s", 0xABCDEFu, 0u, 'o', 'k', "");
#undef CHECK_FORMAT
    // Not compared with snprintf, since the pointer format is the formatter's own: "0x" and always
    // sixteen digits, where glibc would print 0x1234.
    SafeFormat(safe, sizeof(safe), "%p", (void*)0x1234);
    EXPECT_STREQ("0x0000000000001234", safe);
    // A text that does not fit is cut and still terminated.
    EXPECT_EQ(4u, SafeFormat(safe, 5, "%s", "abcdefgh"));
    // Five bytes hold four characters and the terminator, and the returned length counts the
    // characters stored.
    EXPECT_STREQ("abcd", safe);
}

TEST(CrashReportFormat, FileTimeStampHasEvenSecondsAndDosDateRange)
{
    char stamp[32];
    // DOS times count in steps of two seconds, so second 43 is expected as 42.
    const SInt64 may20 = 1369063843; // 2013-05-20 15:30:43 UTC
    FormatFileTimeStamp(may20, 0, stamp, sizeof(stamp));
    EXPECT_STREQ("2013-05-20_153042", stamp);
    // The second argument is an offset in seconds that is added to the time: 7200 moves 15:30 to
    // 17:30.
    FormatFileTimeStamp(may20, 2 * 3600, stamp, sizeof(stamp));
    EXPECT_STREQ("2013-05-20_173042", stamp);
    FormatFileTimeStamp(0, 0, stamp, sizeof(stamp)); // 1970: before DOS dates
    EXPECT_STREQ("", stamp);
    FormatFileTimeStamp(951782400, 0, stamp, sizeof(stamp)); // leap day
    EXPECT_STREQ("2000-02-29_000000", stamp);
}

TEST(CrashReportFormat, ExceptionNamesAndExcludedModules)
{
    EXPECT_STREQ("an Access Violation", GetExceptionName(0xC0000005));
    EXPECT_STREQ("a Stack Overflow", GetExceptionName(0xC00000FD));
    EXPECT_STREQ("a Microsoft C++ Exception", GetExceptionName(0xE06D7363));
    // A code without a name of its own gets the general text instead of null.
    EXPECT_STREQ("an Unknown exception type", GetExceptionName(0x40000015));
    EXPECT_TRUE(IsExcludedCrashModule("NTDLL.DLL"));
    EXPECT_TRUE(IsExcludedCrashModule("Shockwave 3d Asset.x32"));
    EXPECT_FALSE(IsExcludedCrashModule("libc.so.6"));
    // A name that is one letter short must not count as a match.
    EXPECT_FALSE(IsExcludedCrashModule("ntdll.dl"));
}

namespace
{
// Starts with an empty buffer on a newly truncated file. The caller checks the descriptor, and has
// to call Flush before closing it or the buffered text is lost.
CrashReportText OpenReportText(const std::string& path)
{
    CrashReportText text;
    text.count = 0;
    text.file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return text;
}
} // namespace

TEST(CrashReportFormat, StackDumpPadsTheLastLineAndStopsAtUnreadableMemory)
{
    TemporaryTestFolder folder;
    const std::string path = folder / "dump.txt";
    CrashReportText text = OpenReportText(path);
    ASSERT_GE(text.file, 0);
    // 40 bytes make one full line of four 8-byte words and a second line with a single word, which
    // brings out the padding.
    alignas(8) char words[5 * 8];
    // Copies exactly 40 bytes and so leaves out the literal's terminator. The text mixes letters,
    // control characters, spaces and 0x7f to cover both sides of what is printable.
    memcpy(words, "ABCDEFGH\x01\x02\x03\x04\x05\x06\x07\x08~~~~~~~~        \x7f\x7f\x7f\x7f\x7fxyz", 40);
    WriteStackDump(text, (uintptr_t)words, (uintptr_t)words + sizeof(words));
    text.Flush();
    close(text.file);
    char line0[32], line1[32];
    snprintf(line0, sizeof(line0), "0x%016lx: ", (unsigned long)(uintptr_t)words);
    snprintf(line1, sizeof(line1), "0x%016lx: ", (unsigned long)(uintptr_t)(words + 32));
    // Words are printed as little-endian numbers, so "ABCDEFGH" appears as 4847464544434241, while
    // the text column keeps memory order and shows a dot for what can't be printed. The three
    // missing words are filled with 17 spaces each, 16 digits and a separator, so that the columns
    // line up.
    const std::string expected = std::string("\r\n\r\nStack:\r\n") + line0 +
                                 "4847464544434241 0807060504030201 7e7e7e7e7e7e7e7e 2020202020202020 "
                                 "ABCDEFGH........~~~~~~~~        \r\n" +
                                 line1 + "7a79787f7f7f7f7f " + std::string(3 * 17, ' ') + ".....xyz\r\n\r\n";
    EXPECT_EQ(expected, ReadWholeFile(path));

    // A page that cannot be read ends the dump with its message.
    const long pageSize = sysconf(_SC_PAGESIZE);
    void* page = mmap(nullptr, pageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, page);
    text.count = 0;
    // There is no file here: the short output stays in the buffer, where it is compared below.
    text.file = -1;
    WriteStackDump(text, (uintptr_t)page, (uintptr_t)page + 64);
    munmap(page, pageSize);
    EXPECT_EQ("\r\n\r\nStack:\r\nException encountered during stack dump.\r\n",
              std::string(text.buffer, text.count));
}

TEST(CrashReportFormat, ReportTextWritesOutPendingTextBeforeItOverflows)
{
    TemporaryTestFolder folder;
    const std::string path = folder / "long.txt";
    CrashReportText text = OpenReportText(path);
    const std::string piece(1000, 'p');
    for (int i = 0; i < 20; ++i)
        text.Print("%s\r\n", piece.c_str());
    text.Flush();
    close(text.file);
    // 20 pieces of 1000 characters and a line end of 2 make 20040 bytes. A piece lost or written
    // twice when the buffer is emptied would change the total.
    EXPECT_EQ(20u * 1002u, ReadWholeFile(path).size());
}

TEST(CrashReportFormat, IniFileIsUtf16WithSectionOnce)
{
    TemporaryTestFolder folder;
    const std::string path = folder / "report.ini";
    {
        IniFileWriter ini;
        ASSERT_TRUE(ini.Open(path.c_str(), true));
        EXPECT_TRUE(ini.WriteString("ZeltaCrashHandler", "AppName", "Zelta Player"));
        EXPECT_TRUE(ini.WriteString("ZeltaCrashHandler", "Info", "Grüße"));
        // Calls with a null section, key or value are refused, and the exact text compared below
        // shows that they leave nothing in the file.
        EXPECT_FALSE(ini.WriteString("ZeltaCrashHandler", nullptr, "x"));
        EXPECT_FALSE(ini.WriteString(nullptr, "Key", "x"));
        EXPECT_FALSE(ini.WriteString("ZeltaCrashHandler", "Key", nullptr));
        // Created new: an existing file is never written over.
        IniFileWriter second;
        EXPECT_FALSE(second.Open(path.c_str(), true));
        EXPECT_FALSE(second.WriteString("A", "B", "C"));
    }
    const std::string bytes = ReadWholeFile(path);
    // The length is passed explicitly because the text contains zero bytes. FF FE is the byte
    // order mark of little-endian UTF-16, and each ASCII letter is followed by a zero.
    const std::string expectedStart("\xFF\xFE[\0Z\0", 6);
    EXPECT_EQ(expectedStart, bytes.substr(0, 6));
    std::string text;
    ASSERT_TRUE(ReadUtf16IniFile(path, text));
    // The section heading appears once for both keys. The two "?" stand for "ü" and "ß", one each,
    // so their two UTF-8 bytes were joined into a single unit.
    EXPECT_EQ("[ZeltaCrashHandler]\r\nAppName=Zelta Player\r\nInfo=Gr??e\r\n", text);
    // "ü" is one UTF-16 unit: 0x00FC.
    EXPECT_NE(std::string::npos, bytes.find(std::string("\xFC\x00\xDF\x00", 4)));
}

TEST(CrashReportFormat, VersionInfoOfElfAndOtherFiles)
{
    TemporaryTestFolder folder;
    char buffer[16];
    const FileVersionInfo text(folder.WriteFile("notes.txt", "no version here").c_str());
    EXPECT_FALSE(text.IsValid());
    // Filled with a visible value first, so the comparison below proves that a failed query clears
    // the whole buffer and not just its first byte.
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(text.GetCompanyName(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(sizeof(buffer), '\0'), std::string(buffer, sizeof(buffer)));
    EXPECT_FALSE(text.GetProductName(nullptr, 4));

    // An ELF file reached through a link named like a versioned shared object.
    const std::string versioned = folder / "libdemo.so.6.0.30";
    const std::string link = folder / "libdemo.so.6";
    ASSERT_EQ(0, symlink("/proc/self/exe", versioned.c_str()) == 0 ? 0 : -1);
    // The link's own name would give 6.0.30, so a version of 0 shows that the name is taken from
    // the file at the end of the chain.
    const FileVersionInfo viaExe(versioned.c_str());
    EXPECT_TRUE(viaExe.IsValid());
    // The chain ends at the test executable, whose name carries no version.
    UInt16 version[4];
    viaExe.GetFileVersion(version);
    EXPECT_EQ(0, version[0]);

    const std::string copy = folder / "libcopy.so.6.0.30";
    const std::string executable = ReadWholeFile("/proc/self/exe");
    folder.WriteFile("libcopy.so.6.0.30", executable);
    // The target is relative, so it is resolved in the link's folder and leads to the copy, whose
    // name does carry the full version.
    ASSERT_EQ(0, symlink("libcopy.so.6.0.30", link.c_str()));
    const FileVersionInfo library(link.c_str());
    ASSERT_TRUE(library.IsValid());
    library.GetFileVersion(version);
    EXPECT_EQ((std::vector<int>{6, 0, 30, 0}),
              (std::vector<int>{version[0], version[1], version[2], version[3]}));
    // Four 16-bit parts, highest first: 6, 0, 30 (0x1E) and 0.
    EXPECT_EQ(0x00060000001E0000ull, library.GetFileVersion64());
    // A valid file without a description still succeeds and gives an empty text, unlike the
    // invalid file above, where the query returns false.
    EXPECT_TRUE(library.GetFileDescription(buffer, sizeof(buffer)));
    EXPECT_STREQ("", buffer);
}
