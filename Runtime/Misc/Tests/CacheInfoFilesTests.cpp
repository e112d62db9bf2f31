/*
 * Checks the small "__info" text files that describe a cache and its entries, and the folder names
 * given to entries. Files are written through the functions under test and compared byte for byte,
 * then read back. For malformed input the helpers put raw text in place and the readers must
 * refuse it.
 */
#include "Runtime/Misc/CacheInfoFiles.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/CacheFolders.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// The folder is not emptied first, so a test has to write "__info" before it reads it.
EngineString MakeTestFolder(const char* name)
{
    const EngineString folder = JoinPath(testing::TempDir(), std::string(name) + "-" + std::to_string(getpid()));
    EXPECT_TRUE(MakeCacheFolders(folder.c_str()));
    return folder;
}

EngineString ReadInfo(const EngineString& folder)
{
    EngineString text;
    ReadStringFromFile(&text, JoinPath(folder, "__info").c_str());
    return text;
}

// Writes the text as it stands, without the terminating null, so a test decides whether the last
// line feed is there.
bool WriteInfo(const EngineString& folder, const char* text)
{
    return WriteBytesToFile(text, SInt64(std::char_traits<char>::length(text)),
                            JoinPath(folder, "__info").c_str());
}
} // namespace

TEST(CacheInfoFilesTest, EntryNamesHashTheFileNameWithoutItsQuery)
{
    // sha1sum of "bundle.zelta"
    const char* digest = "25529d31b9e7b310eab4abd6b135a723f2b30140";
    // The name is the hash of the last part of the path, cut at the '?'. Version 3 adds "@3" and
    // -2 adds "@-2", while version 0 adds nothing.
    EXPECT_EQ(BuildCacheEntryName("http://127.0.0.1:8080/a/bundle.zelta?session=4&x=y", 3),
              EngineString(digest) + "@3");
    EXPECT_EQ(BuildCacheEntryName("http://127.0.0.1:8080/a/bundle.zelta", 0), digest);
    EXPECT_EQ(BuildCacheEntryName("bundle.zelta", -2), EngineString(digest) + "@-2");
}

TEST(CacheInfoFilesTest, EntryInfoIsWrittenByteExactAndReadBack)
{
    const EngineString folder = MakeTestFolder("cache-entry-info");
    // Past 2038: the time keeps all its bits.
    const SInt64 time = SInt64(5000000000);
    // The result is the number of bytes written: 3 for "-1", 11 for the time, 2 for the count and
    // 8 for each name, line feeds included, which makes 32.
    ASSERT_EQ(WriteEntryInfo(folder.c_str(), {"CAB-one", "CAB-two"}, time), 32u);
    EXPECT_EQ(ReadInfo(folder), "-1\n5000000000\n2\nCAB-one\nCAB-two\n");
    SInt64 readTime = 0;
    std::vector<EngineString> names;
    ASSERT_TRUE(ReadEntryInfo(folder.c_str(), readTime, names));
    EXPECT_EQ(readTime, time);
    EXPECT_EQ(names, (std::vector<EngineString>{"CAB-one", "CAB-two"}));
}

TEST(CacheInfoFilesTest, MalformedEntryInfoOrUnsafeMemberNamesAreRefused)
{
    const EngineString folder = MakeTestFolder("cache-entry-refused");
    const char* refusedFiles[] = {
        "1\n100\n1\nCAB-one\n",   // the format mark must be negative
        "-1\n100\n2\nCAB-one\n",  // a name announced is missing
        "-1\n100\n1\nCAB-one",    // nor may the last line lack its line feed
        "-1\n100\n1\n../evil\n",  // a name that reaches out of the entry folder
        "-1\nsoon\n1\nCAB-one\n", // the time is a number
    };
    for (const char* text : refusedFiles)
    {
        ASSERT_TRUE(WriteInfo(folder, text));
        SInt64 time = 0;
        std::vector<EngineString> names;
        EXPECT_FALSE(ReadEntryInfo(folder.c_str(), time, names)) << text;
    }

    // The length 3 is given so that the null inside "a\0b" is kept; without it the name would end
    // at "a". The last name is one character over the limit of 255.
    const EngineString refusedNames[] = {"a/b", "a\\b", EngineString("a\0b", 3), "a\nb", ".",
                                         "..",  "",     EngineString(256, 'n')};
    for (const EngineString& name : refusedNames)
    {
        ASSERT_TRUE(WriteInfo(folder, "untouched"));
        // The first name is valid, yet nothing at all is written. The names have to be checked
        // before the file is opened, or "untouched" would be lost.
        EXPECT_EQ(WriteEntryInfo(folder.c_str(), {"CAB-one", name}, 100), 0u) << name;
        EXPECT_EQ(ReadInfo(folder), "untouched") << name;
    }
    EXPECT_TRUE(IsValidCacheMemberName(EngineString(255, 'n')));
}

TEST(CacheInfoFilesTest, CacheInfoIsWrittenByteExactAndReadBack)
{
    const EngineString folder = MakeTestFolder("cache-info");
    ASSERT_TRUE(WriteCacheInfo(folder.c_str(), SInt64(4102444800), 0));
    EXPECT_EQ(ReadInfo(folder), "4102444800\n1\n0\n");
    SInt64 expiration = 0;
    // Starts at -1 so that the 0 expected below can only come from the file.
    SInt64 oldest = -1;
    ASSERT_TRUE(ReadCacheInfo(folder.c_str(), expiration, oldest));
    EXPECT_EQ(expiration, SInt64(4102444800));
    EXPECT_EQ(oldest, 0);

    // The first text differs in its middle line, which is written as 1, and the second lacks its
    // third line.
    for (const char* text : {"100\n0\n5\n", "100\n1\n"})
    {
        ASSERT_TRUE(WriteInfo(folder, text));
        EXPECT_FALSE(ReadCacheInfo(folder.c_str(), expiration, oldest)) << text;
    }
    // Writing does not create the folder; it has to exist already.
    EXPECT_FALSE(WriteCacheInfo(JoinPath(folder, "missing").c_str(), 1, 0));
}
