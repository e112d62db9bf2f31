/*
 * Writes registry values of several types and reads them back through the typed readers, which
 * must refuse a value of the wrong type or size. The fixture points XDG_CONFIG_HOME at a temporary
 * folder before each of its tests, to keep the written values out of the user's own configuration.
 * The last test covers the expansion of %NAME% variables by itself, without the registry.
 */
#include "PlatformDependent/Linux/RegistryReaders.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace
{
const char* const kKey = "Software\\Acme\\Rocket";

class RegistryReadersTest : public testing::Test
{
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1); }
    // A failed write ends only this helper, since ASSERT_TRUE returns from the function it stands
    // in; the test itself goes on.
    static void Write(const char* name, RegistryValueType type, const void* data, size_t size)
    {
        ASSERT_TRUE(RegistryWriteValue(kRegistryCurrentUser, kKey, name, type, data, size));
    }
    TemporaryTestFolder m_Config;
};

TEST_F(RegistryReadersTest, DWORDsAreFourByteDWORDOrBinaryValues)
{
    const UInt32 four = 7;
    const UInt64 eight = 9;
    Write("dword", kRegistryDWORD, &four, 4);
    Write("binary", kRegistryBinary, &four, 4);
    // The type is right but the size is eight bytes, so the size alone must make the read fail.
    Write("qword", kRegistryDWORD, &eight, 8);
    Write("string", kRegistryString, "7", 2);
    UInt32 value = 0;
    EXPECT_TRUE(ReadRegistryDWORD(kRegistryCurrentUser, kKey, "dword", value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(ReadRegistryDWORD(kRegistryCurrentUser, kKey, "binary", value));
    EXPECT_FALSE(ReadRegistryDWORD(kRegistryCurrentUser, kKey, "qword", value));
    EXPECT_FALSE(ReadRegistryDWORD(kRegistryCurrentUser, kKey, "string", value));
    // The value was written under the current user only; the same key under the other root must
    // not find it.
    EXPECT_FALSE(ReadRegistryDWORD(kRegistryLocalMachine, kKey, "dword", value));

    EXPECT_EQ(ReadRegistryInt(kKey, "dword", -1), 7);
    EXPECT_EQ(ReadRegistryInt(kKey, "qword", -1), -1);
    EXPECT_EQ(ReadRegistryInt("HARDWARE\\DEVICEMAP\\VIDEO", "x", 64), 64);
}

TEST_F(RegistryReadersTest, StringsUpToTheirFirstZeroWithinTheBufferSize)
{
    setenv("REGISTRY_READER_TEST", "expanded", 1);
    // The sizes count the closing zero: 4 letters, a zero, 5 letters and the literal's own zero
    // make 11. Only "text" may come back.
    Write("sz", kRegistryString, "text\0after", 11);
    Write("multi", kRegistryMultiString, "one\0two\0", 9);
    Write("expand", kRegistryExpandString, "%REGISTRY_READER_TEST%/%UNKNOWN_VARIABLE%/50%", 46);
    Write("empty", kRegistryString, "", 0);
    Write("dword", kRegistryDWORD, "1234", 4);
    // One byte more than the 2048 a string read accepts; "fits" below stores exactly 2048 bytes,
    // with no closing zero, and must come back whole.
    std::string large(2049, 'x');
    Write("large", kRegistryString, large.c_str(), large.size());
    Write("fits", kRegistryString, large.c_str(), 2048);

    struct Case
    {
        const char* name;
        bool found;
        const char* text;
    } cases[] = {
        {"sz", true, "text"},   {"multi", true, "one"}, {"expand", true, "expanded/%UNKNOWN_VARIABLE%/50%"},
        {"empty", false, ""},   {"dword", false, ""},   {"large", false, ""},
        {"missing", false, ""},
    };
    for (const Case& c : cases)
    {
        EngineString value;
        EXPECT_EQ(ReadRegistryString(kRegistryCurrentUser, kKey, c.name, value), c.found) << c.name;
        if (c.found)
        {
            EXPECT_STREQ(value.c_str(), c.text) << c.name;
        }
    }
    EngineString value;
    EXPECT_TRUE(ReadRegistryString(kRegistryCurrentUser, kKey, "fits", value));
    EXPECT_EQ(value.size(), 2048u);

    EXPECT_STREQ(ReadRegistryStringWithDefault(kKey, "sz", "default").c_str(), "text");
    EXPECT_STREQ(ReadRegistryStringWithDefault("Control Panel\\Desktop", "FontSmoothing", "2").c_str(), "2");
}

TEST(ExpandEnvironmentStrings, ExpandsKnownVariablesWithinTheLimit)
{
    setenv("EXPAND_TEST_A", "alpha", 1);
    EngineString expanded;
    EXPECT_TRUE(ExpandEnvironmentStrings("%EXPAND_TEST_A%%EXPAND_TEST_A%", expanded, 100));
    EXPECT_STREQ(expanded.c_str(), "alphaalpha");
    // The first two percent signs enclose no name, so one stays as text and the second opens the
    // variable: "%" and "alpha".
    EXPECT_TRUE(ExpandEnvironmentStrings("%%EXPAND_TEST_A%", expanded, 100));
    EXPECT_STREQ(expanded.c_str(), "%alpha");
    EXPECT_FALSE(ExpandEnvironmentStrings("%EXPAND_TEST_A%", expanded, 5)); // 5 letters and the zero
    EXPECT_TRUE(ExpandEnvironmentStrings("%EXPAND_TEST_A%", expanded, 6));
}
} // namespace
