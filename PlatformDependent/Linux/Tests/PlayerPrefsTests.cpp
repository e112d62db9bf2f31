// Player preferences over the registry store: round trips, the value names and formats, reading the
// plain-named form, deleting, and what happens without player settings or when a write fails.

#include "Platform/Registry/Registry.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Stores, reads and deletes preferences through PlayerPrefs, and goes to the registry directly
// where the stored form itself matters. The owner callback supplies the company and product names
// that select the key, and XDG_CONFIG_HOME points the storage at a temporary folder. Both must be
// in place before the first preference call, so the fixture sets them up before each test and
// withdraws the callback afterwards.
std::string s_Company = "Acme";
std::string s_Product = "Rocket";

// Reads the two variables on each call, so a test can change the names after SetUp has installed
// the callback.
bool TestOwner(EngineString& companyName, EngineString& productName)
{
    companyName = s_Company.c_str();
    productName = s_Product.c_str();
    return true;
}

class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1);
        // One test replaces these names, so they are put back before each test; WriteRaw relies on
        // them.
        s_Company = "Acme";
        s_Product = "Rocket";
        SetPlayerPrefsOwnerFunc(TestOwner);
    }
    void TearDown() override { SetPlayerPrefsOwnerFunc(nullptr); }

    // Writes a value straight into the product's key, as other code (or older players) may have.
    static void WriteRaw(const char* valueName, RegistryValueType type, const void* data, size_t size,
                         const char* subKey = nullptr)
    {
        // The path is spelled out, so it meets the key PlayerPrefs uses only while the owner names
        // are Acme and Rocket.
        std::string keyPath = "Software\\Acme\\Rocket";
        if (subKey != nullptr)
            keyPath += std::string("\\") + subKey;
        ASSERT_TRUE(RegistryWriteValue(kRegistryCurrentUser, keyPath.c_str(), valueName, type, data, size));
    }

    TemporaryTestFolder m_Config;
};
} // namespace

TEST(PlayerPrefsValueName, HashesEveryByteAsSigned)
{
    // The hash starts at 5381 and for each byte multiplies by 33, then XORs the byte in: 'a' gives
    // 177604, 'b' 5860902, 'c' 193409669.
    EXPECT_EQ(GetPrefsValueName("abc"), "abc_h193409669");
    EXPECT_EQ(GetPrefsValueName(""), "_h5381");
    // Bytes from 0x80 up enter the XOR sign-extended, 0xC3 as -61. Taken as unsigned, the same two
    // bytes would give 5857935, and values stored under the signed name would no longer be found.
    EXPECT_EQ(GetPrefsValueName("\xC3\xA9"), "\xC3\xA9_h5859471");
}

TEST_F(PlayerPrefsTest, ValuesRoundTripAndSurviveSave)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("score", -123456));
    EXPECT_TRUE(PlayerPrefs::SetFloat("volume", 0.75f));
    EXPECT_TRUE(PlayerPrefs::SetString("name", "Zo\xC3\xAB"));
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::GetInt("score", 7), -123456);
    // 0.75 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 7.0f), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("name", "none"), "Zo\xC3\xAB");
    EXPECT_TRUE(PlayerPrefs::HasKey("score"));
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "none"), "none");

    RegistryValue stored;
    ASSERT_TRUE(RegistryReadValue(kRegistryCurrentUser, "Software\\Acme\\Rocket",
                                  GetPrefsValueName("score").c_str(), stored));
    EXPECT_EQ(stored.type, kRegistryDWORD);
    EXPECT_EQ(stored.data.size(), 4u);
}

TEST_F(PlayerPrefsTest, AValueOfAnotherKindReadsAsTheDefault)
{
    ASSERT_TRUE(PlayerPrefs::SetInt("i", 5));
    ASSERT_TRUE(PlayerPrefs::SetFloat("f", 2.5f));
    ASSERT_TRUE(PlayerPrefs::SetString("s", "text"));
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f); // 4 bytes, not 8
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);         // 8 bytes, not 4
    // "text" has as many characters as an int has bytes, and still must not be read as a number.
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i", "default"), "default");
}

TEST_F(PlayerPrefsTest, PlainNamedValuesAreReadAndDeletedWithTheHashedOnes)
{
    SInt32 legacy = 99;
    // Stored as binary rather than DWORD: an integer read accepts these four bytes under either
    // type.
    WriteRaw("legacy", kRegistryBinary, &legacy, sizeof(legacy));
    EXPECT_TRUE(PlayerPrefs::HasKey("legacy"));
    EXPECT_EQ(PlayerPrefs::GetInt("legacy", 0), 99);

    ASSERT_TRUE(PlayerPrefs::SetInt("legacy", 100)); // the hashed name wins from now on
    EXPECT_EQ(PlayerPrefs::GetInt("legacy", 0), 100);
    // Both forms have to go. If only the hashed value were removed, the plain one would show
    // through again and the read below would give 99 instead of -5.
    PlayerPrefs::DeleteKey("legacy");
    EXPECT_FALSE(PlayerPrefs::HasKey("legacy"));
    EXPECT_EQ(PlayerPrefs::GetInt("legacy", -5), -5);
    PlayerPrefs::DeleteKey("never-stored"); // nothing to do
}

TEST_F(PlayerPrefsTest, StringsAreReadUpToTheirFirstZero)
{
    // The explicit length carries the zero and "cd" into the stored string; built from the bare
    // literal, it would already end at "ab".
    ASSERT_TRUE(PlayerPrefs::SetString("z", EngineString("ab\0cd", 5)));
    EXPECT_EQ(PlayerPrefs::GetString("z"), "ab");
    // A string value with no bytes at all counts as absent, so the caller's default is returned.
    WriteRaw("empty", kRegistryString, "", 0);
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "default");
}

TEST_F(PlayerPrefsTest, DeleteAllRemovesThePreferencesAndKeysBelowThem)
{
    ASSERT_TRUE(PlayerPrefs::SetInt("a", 1));
    SInt32 value = 3;
    // Two levels below the product's key, so deletion has to descend through the whole subtree.
    WriteRaw("other", kRegistryDWORD, &value, sizeof(value), "Sub\\Deeper");
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    RegistryValue stored;
    EXPECT_FALSE(
        RegistryReadValue(kRegistryCurrentUser, "Software\\Acme\\Rocket\\Sub\\Deeper", "other", stored));
    EXPECT_TRUE(PlayerPrefs::SetInt("a", 2)); // usable again
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
}

TEST_F(PlayerPrefsTest, WithoutPlayerSettingsWritesFailAndReadsGiveDefaults)
{
    SetPlayerPrefsOwnerFunc(nullptr);
    EXPECT_FALSE(PlayerPrefs::SetInt("a", 1));
    EXPECT_FALSE(PlayerPrefs::SetString("s", "x"));
    EXPECT_EQ(PlayerPrefs::GetInt("a", 4), 4);
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    // Has no result to check; it only has to return normally when there is no owner.
    PlayerPrefs::DeleteAll();
}

TEST_F(PlayerPrefsTest, AFailedWriteReportsFalse)
{
    // A file where the company's folder belongs: nothing can be stored below it.
    m_Config.WriteFile("Acme", "not a folder");
    // The failure must show in the setter's own result, without waiting for Save.
    EXPECT_FALSE(PlayerPrefs::SetInt("a", 1));
    EXPECT_FALSE(PlayerPrefs::SetFloat("f", 1.0f));
    EXPECT_FALSE(PlayerPrefs::SetString("s", "x"));
    // The refused value must not linger in memory either, so the read gives the default and not 1.
    EXPECT_EQ(PlayerPrefs::GetInt("a", 4), 4);
}

// Company and product names come from game data: separators and ".." in them must not reach other
// keys or other folders.
TEST_F(PlayerPrefsTest, CompanyAndProductNamesCannotLeaveTheirStorageFolder)
{
    s_Company = "..";
    s_Product = "..\\..\\Other/Game";
    ASSERT_TRUE(PlayerPrefs::SetInt("a", 1));
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    namespace fs = std::filesystem;
    // Each dot, slash and backslash becomes one underscore: ".." turns into "__", and "..\..\"
    // into the six that precede "Other_Game".
    EXPECT_TRUE(fs::exists(fs::path(m_Config.Path()) / "__" / "______Other_Game" / "registry.dat"));
    // Counting regular files shows that the write left just this one store in the folder, with no
    // second copy under another name.
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_Config.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}
