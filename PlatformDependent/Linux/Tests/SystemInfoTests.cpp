/*
 * Compares the system information reads with independent sources: sysconf, /proc/meminfo and
 * gethostname for the machine's facts, literal tables for locale and processor name parsing. The
 * language and GUID tests steer the code through environment variables set just before each call,
 * so they depend on the functions reading the environment again instead of keeping an earlier
 * answer.
 */
#include "PlatformDependent/Linux/SystemInfo.h"
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

TEST(SystemInfo, ProcessorCountIsTheOnlineProcessorCount)
{
    EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), GetProcessorCount());
}

TEST(SystemInfo, PhysicalMemoryRoundsMemTotalUpToWholeMegabytes)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kilobytes = 0;
    // Skipping to the newline drops the value and unit, so the next read starts on a key again.
    while (meminfo >> key && key != "MemTotal:")
        meminfo.ignore(256, '\n');
    ASSERT_TRUE(meminfo >> kilobytes);
    // Adding 0xFFFFF before the shift rounds up: 1024 kB gives 1, while 1025 kB gives 2.
    EXPECT_EQ((int)((kilobytes * 1024 + 0xFFFFF) >> 20), GetPhysicalMemoryMB());
}

TEST(SystemInfo, LanguageFromLocaleName)
{
    // The rows show that region, encoding and modifier do not matter (both "pt" rows agree) and
    // that letter case is ignored ("FR_fr"), yet "english" must not match through its first two
    // letters.
    const struct
    {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"en_US.UTF-8", kSystemLanguageEnglish},
        {"de_DE@euro", kSystemLanguageGerman},
        {"pt_BR.UTF-8", kSystemLanguagePortuguese},
        {"pt_PT", kSystemLanguagePortuguese},
        {"sr_RS@latin", kSystemLanguageSerboCroatian},
        {"hr_HR.UTF-8", kSystemLanguageSerboCroatian},
        {"nb_NO.UTF-8", kSystemLanguageNorwegian},
        {"nn_NO", kSystemLanguageNorwegian},
        {"zh_TW.Big5", kSystemLanguageChinese},
        {"af_ZA", kSystemLanguageAfrikaans},
        {"vi", kSystemLanguageVietnamese},
        {"FR_fr", kSystemLanguageFrench},
        {"C", kSystemLanguageUnknown},
        {"C.UTF-8", kSystemLanguageUnknown},
        {"POSIX", kSystemLanguageUnknown},
        {"", kSystemLanguageUnknown},
        {"ga_IE.UTF-8", kSystemLanguageUnknown},
        {"english", kSystemLanguageUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.language, GetSystemLanguageFromLocale(c.locale)) << c.locale;
    EXPECT_EQ(kSystemLanguageUnknown, GetSystemLanguageFromLocale(nullptr));
}

TEST(SystemInfo, LanguagePrefersLcAllThenLcMessagesThenLang)
{
    ScopedEnvironmentVariable lang("LANG", "fr_FR.UTF-8");
    // Set but empty: LANG can decide the first check only if an empty value counts as not set.
    ScopedEnvironmentVariable messages("LC_MESSAGES", "");
    ScopedEnvironmentVariable all("LC_ALL", nullptr);
    EXPECT_EQ(kSystemLanguageFrench, GetSystemLanguage());
    // Each stronger variable is added while the weaker ones keep their values, so a changed answer
    // proves precedence.
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    EXPECT_EQ(kSystemLanguageJapanese, GetSystemLanguage());
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ(kSystemLanguageRussian, GetSystemLanguage());
}

TEST(SystemInfo, ProcessorNameWhitespaceIsTidied)
{
    // Leading blanks go and each run shrinks to one, so a trailing run leaves a single blank.
    EXPECT_EQ("Fast Chip ", TidyProcessorName("   Fast   Chip   "));
    // A tab is kept, but the blank in front of it is dropped.
    EXPECT_EQ("A\tB", TidyProcessorName(" A \tB"));
    EXPECT_EQ("", TidyProcessorName("   "));
    EXPECT_EQ("", TidyProcessorName(""));
    const EngineString name = GetProcessorName();
    EXPECT_FALSE(name.empty());
    EXPECT_NE(' ', name[0]);
}

TEST(SystemInfo, DeviceModelAndNames)
{
    EXPECT_EQ(GetProcessorName() + " (" + std::to_string(GetPhysicalMemoryMB()).c_str() + " MB)",
              GetDeviceModel());
    char host[256] = "";
    gethostname(host, sizeof(host));
    // An empty host name is reported as ".".
    EXPECT_EQ(EngineString(host[0] != '\0' ? host : "."), GetDeviceName());
    EXPECT_TRUE(std::regex_match(GetOperatingSystemName().c_str(),
                                 std::regex("Linux .* \\([0-9]+\\.[0-9]+\\.[0-9]+\\)( 64bit)?")))
        << GetOperatingSystemName();
}

TEST(SystemInfo, DeviceGuidIsCreatedOnceAndKept)
{
    TemporaryTestFolder folder;
    // The folder is new, so the first call has to create the GUID and cannot find an earlier one.
    ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", folder.Path().c_str());
    const EngineString first = GetOrCreateDeviceGuid();
    EXPECT_TRUE(
        std::regex_match(first.c_str(), std::regex("\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}")))
        << first;
    // The fallback value fits the pattern above too, so it has to be ruled out separately.
    EXPECT_NE(EngineString("{00000000-0000-0000-0000-000000000000}"), first);
    // A GUID generated anew would differ, so equality shows that the first one was kept.
    EXPECT_EQ(first, GetOrCreateDeviceGuid());
    EXPECT_EQ(0, access((folder / "Quorvane").c_str(), F_OK));
}

TEST(SystemInfo, DeviceGuidFallsBackWhenItCannotBeStored)
{
    // A configuration folder under /proc can be neither read nor created.
    ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", "/proc/no-such-folder");
    EXPECT_EQ(EngineString("{00000000-0000-0000-0000-000000000000}"), GetOrCreateDeviceGuid());
}
