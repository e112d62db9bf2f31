/*
 * Checks how the device identifier is derived: the first usable machine-id file is trimmed and
 * hashed, and the user's stored device GUID takes its place when no file serves. The tests pass
 * their own lists of candidate files and point XDG_CONFIG_HOME at a temporary folder while the
 * GUID may be needed. The joining of texts is checked separately, without files.
 */
#include "PlatformDependent/Linux/DeviceIdentifier.h"
#include "PlatformDependent/Linux/SystemInfo.h"
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/Utilities/Digest.h"

#include <gtest/gtest.h>
#include <regex>

TEST(DeviceIdentifier, IsTheDigestOfTheFirstMachineIdTrimmed)
{
    TemporaryTestFolder folder;
    const std::string blank = folder.WriteFile("blank", " \n");
    const std::string machineId = folder.WriteFile("machine-id", "0123456789abcdef0123456789abcdef\n");
    const std::string other = folder.WriteFile("other", "fedcba9876543210fedcba9876543210\n");
    // The digest `printf %s 0123456789abcdef0123456789abcdef | sha1sum` prints.
    const EngineString expected = "b1775a785f09a6ebaf2dc33d6eaeb98974d9cdb8";
    EXPECT_EQ(expected, ComputeDeviceUniqueIdentifier({machineId.c_str(), other.c_str()}));
    // A missing file and one holding only white space are both passed over, so the third candidate
    // decides.
    EXPECT_EQ(expected, ComputeDeviceUniqueIdentifier({(folder / "missing").c_str(), blank.c_str(), machineId.c_str()}));
}

TEST(DeviceIdentifier, WithoutAMachineIdIsTheDigestOfTheUsersDeviceGuid)
{
    TemporaryTestFolder folder;
    ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", folder.Path().c_str());
    const EngineString identifier = ComputeDeviceUniqueIdentifier({(folder / "missing").c_str()});
    // Asked for after the identifier was computed, so the digests agree only if the GUID made by
    // that first call is kept and returned again.
    const EngineString guid = GetOrCreateDeviceGuid();
    EXPECT_EQ(GenerateHash(guid.data(), guid.size()), identifier);
    EXPECT_EQ(identifier, ComputeDeviceUniqueIdentifier({}));
}

TEST(DeviceIdentifier, OfThisMachineIsFortyLowerCaseHexDigitsAndKept)
{
    TemporaryTestFolder folder;
    ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", folder.Path().c_str());
    const EngineString identifier = GetDeviceUniqueIdentifier();
    // regex_match must cover the whole text, so this also fixes the length: 160 bits of SHA-1 at 4
    // bits a digit are 40 digits.
    EXPECT_TRUE(std::regex_match(identifier.c_str(), std::regex("[0-9a-f]{40}"))) << identifier;
    EXPECT_EQ(ComputeDeviceUniqueIdentifier({"/etc/machine-id", "/var/lib/dbus/machine-id"}), identifier);
    EXPECT_EQ(identifier, GetDeviceUniqueIdentifier());
}

TEST(DeviceIdentifier, JoinIgnoresOrderAndEmptyTexts)
{
    EXPECT_EQ(EngineString("aaabbb"), JoinSortedTexts({"bbb", "", "aaa"}));
    // Both sides become "disk1disk2": the texts are sorted, empty ones add nothing, and no
    // separator goes between them.
    EXPECT_EQ(JoinSortedTexts({"disk2", "disk1"}), JoinSortedTexts({"disk1", "", "disk2"}));
    EXPECT_EQ(EngineString(), JoinSortedTexts({"", ""}));
}
