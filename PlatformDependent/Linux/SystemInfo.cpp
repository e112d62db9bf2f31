/*
 * Answers questions about the machine by reading small system files, uname, sysconf and
 * environment variables and turning the results into numbers or display strings. FindKeyedLine
 * does the file parsing for the memory size, processor name and distribution name; the other
 * helpers clean up what it returns. The host name and device model are kept in two static strings,
 * where empty means not yet determined, while the other facts are read afresh on each call. The
 * device identifier is the one fact that is also written: it is created once and then read back
 * from the registry.
 */
#include "PlatformDependent/Linux/SystemInfo.h"

#include "Platform/Registry/Registry.h"
#include "PlatformDependent/Linux/RegistryReaders.h"
#include "Runtime/Utilities/EngineGUID.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
// Codes must be lower case, because GetSystemLanguageFromLocale lowers the locale's letters before
// an exact comparison, and at most seven characters long, the most its buffer holds.
struct LanguageCode
{
    const char* code; // ISO 639 code as it stands in a locale name
    SystemLanguage language;
};

// Several codes share a number where one language number covers them: Norwegian Bokmål and Nynorsk,
// and Serbian, Croatian and Bosnian; "iw" and "in" are the old codes of Hebrew and Indonesian.
const LanguageCode kLanguageCodes[] = {
    {"af", kSystemLanguageAfrikaans},     {"ar", kSystemLanguageArabic},
    {"eu", kSystemLanguageBasque},        {"be", kSystemLanguageBelarusian},
    {"bg", kSystemLanguageBulgarian},     {"ca", kSystemLanguageCatalan},
    {"zh", kSystemLanguageChinese},       {"cs", kSystemLanguageCzech},
    {"da", kSystemLanguageDanish},        {"nl", kSystemLanguageDutch},
    {"en", kSystemLanguageEnglish},       {"et", kSystemLanguageEstonian},
    {"fo", kSystemLanguageFaroese},       {"fi", kSystemLanguageFinnish},
    {"fr", kSystemLanguageFrench},        {"de", kSystemLanguageGerman},
    {"el", kSystemLanguageGreek},         {"he", kSystemLanguageHebrew},
    {"iw", kSystemLanguageHebrew},        {"hu", kSystemLanguageHungarian},
    {"is", kSystemLanguageIcelandic},     {"id", kSystemLanguageIndonesian},
    {"in", kSystemLanguageIndonesian},    {"it", kSystemLanguageItalian},
    {"ja", kSystemLanguageJapanese},      {"ko", kSystemLanguageKorean},
    {"lv", kSystemLanguageLatvian},       {"lt", kSystemLanguageLithuanian},
    {"no", kSystemLanguageNorwegian},     {"nb", kSystemLanguageNorwegian},
    {"nn", kSystemLanguageNorwegian},     {"pl", kSystemLanguagePolish},
    {"pt", kSystemLanguagePortuguese},    {"ro", kSystemLanguageRomanian},
    {"ru", kSystemLanguageRussian},       {"sr", kSystemLanguageSerboCroatian},
    {"hr", kSystemLanguageSerboCroatian}, {"bs", kSystemLanguageSerboCroatian},
    {"sh", kSystemLanguageSerboCroatian}, {"sk", kSystemLanguageSlovak},
    {"sl", kSystemLanguageSlovenian},     {"es", kSystemLanguageSpanish},
    {"sv", kSystemLanguageSwedish},       {"th", kSystemLanguageThai},
    {"tr", kSystemLanguageTurkish},       {"uk", kSystemLanguageUkrainian},
    {"vi", kSystemLanguageVietnamese},
};

const char* const kDeviceIdKey = "Software\\Quorvane";
const char* const kDeviceIdValue = "DeviceId";
const char* const kEmptyDeviceGuid = "{00000000-0000-0000-0000-000000000000}";

EngineString s_DeviceName;  // filled on first request
EngineString s_DeviceModel; // filled on first request

// The value after "key:" on the first line of a "key : value" file that starts with key.
bool FindKeyedLine(const char* path, const char* key, char separator, EngineString& value)
{
    std::ifstream file(path);
    std::string line;
    const size_t keyLength = strlen(key);
    while (std::getline(file, line))
    {
        if (line.compare(0, keyLength, key) != 0)
            continue;
        // The search starts behind the key, so padding before the separator does no harm, as in
        // "model name\t: ...". A matching line without a separator is passed over and the search
        // goes on.
        const size_t mark = line.find(separator, keyLength);
        if (mark == std::string::npos)
            continue;
        // Blanks after the separator stay in the value; callers have to cope with them. When
        // nothing is found, or the file cannot be opened, value is left untouched.
        value.assign(line.c_str() + mark + 1);
        return true;
    }
    return false;
}

EngineString ReadDistributionName()
{
    EngineString name;
    if (!FindKeyedLine("/etc/os-release", "PRETTY_NAME", '=', name) &&
        !FindKeyedLine("/usr/lib/os-release", "PRETTY_NAME", '=', name))
        return name;
    // Strips one pair of equal quotes. The size check keeps a lone quote from counting as both
    // ends, where size() - 2 would wrap around.
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    return name;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of 16 random bytes.
EngineString MakeBracedGuid()
{
    EngineGUID guid;
    if (!guid.Init())
        return EngineString();
    // Two braces, 32 hex digits and four dashes make 38 characters, 39 with the terminator. The
    // two middle words are split in halves: 0x12345678 prints as 1234-5678.
    char text[40];
    snprintf(text, sizeof(text), "{%08X-%04X-%04X-%04X-%04X%08X}", guid.data[0], guid.data[1] >> 16,
             guid.data[1] & 0xFFFF, guid.data[2] >> 16, guid.data[2] & 0xFFFF, guid.data[3]);
    return EngineString(text);
}
} // namespace

int GetProcessorCount()
{
    // sysconf returns -1 when it cannot tell.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? (int)count : 1;
}

UInt64 GetPhysicalMemoryBytes()
{
    EngineString kilobytes;
    if (FindKeyedLine("/proc/meminfo", "MemTotal", ':', kilobytes))
        return strtoull(kilobytes.c_str(), nullptr, 10) * 1024;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? (UInt64)pages * (UInt64)pageSize : 0;
}

int GetPhysicalMemoryMB()
{
    // Adding 2^20 - 1 before the shift rounds up: 16303428 kB is 15921.3 MB and gives 15922, while
    // an exact multiple stays as it is.
    return (int)((GetPhysicalMemoryBytes() + 0xFFFFF) >> 20);
}

SystemLanguage GetSystemLanguageFromLocale(const char* locale)
{
    if (locale == nullptr)
        return kSystemLanguageUnknown;
    char code[8];
    size_t length = 0;
    // Copies up to the first '_', '.', '@' or '-', so "pt_BR.UTF-8" leaves "pt". At most seven
    // characters are taken, which keeps room for the terminator; a longer word is cut and matches
    // no entry.
    while (locale[length] != '\0' && locale[length] != '_' && locale[length] != '.' &&
           locale[length] != '@' && locale[length] != '-' && length + 1 < sizeof(code))
    {
        code[length] = (char)tolower((unsigned char)locale[length]);
        ++length;
    }
    code[length] = '\0';
    for (const LanguageCode& entry : kLanguageCodes)
        if (strcmp(entry.code, code) == 0)
            return entry.language;
    return kSystemLanguageUnknown;
}

SystemLanguage GetSystemLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = getenv(variable);
        // The first variable with a value decides, even if it maps to no language: LC_ALL=C with
        // LANG=de_DE.UTF-8 gives kSystemLanguageUnknown, not German.
        if (value != nullptr && value[0] != '\0')
            return GetSystemLanguageFromLocale(value);
    }
    return kSystemLanguageUnknown;
}

EngineString GetOperatingSystemName()
{
    utsname system;
    if (uname(&system) != 0)
        return EngineString("unknown Linux version");
    unsigned numbers[3] = {0, 0, 0};
    // Numbers that sscanf does not reach keep their 0, so "6.1-rc2" is shown as 6.1.0.
    sscanf(system.release, "%u.%u.%u", &numbers[0], &numbers[1], &numbers[2]);
    // Matches machine names such as "x86_64" and "aarch64", but not "i686".
    const bool is64Bit = strstr(system.machine, "64") != nullptr;
    char text[512];
    snprintf(text, sizeof(text), "%s %s (%u.%u.%u)%s", system.sysname, ReadDistributionName().c_str(),
             numbers[0], numbers[1], numbers[2], is64Bit ? " 64bit" : "");
    return EngineString(text);
}

EngineString GetDeviceName()
{
    if (s_DeviceName.empty())
    {
        char name[1024] = "";
        // The last byte is held back because gethostname may leave a shortened name without a
        // terminator. The "." is not stored, so the next call asks again.
        if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0')
            return EngineString(".");
        name[sizeof(name) - 1] = '\0';
        s_DeviceName = name;
    }
    return s_DeviceName;
}

EngineString TidyProcessorName(std::string_view name)
{
    EngineString tidy;
    // Holds the last character of the current whitespace run, '\0' meaning none. It is written
    // only once the next visible character arrives, so "A \t B" becomes "A B" and a leading run
    // disappears.
    char pendingSpace = '\0';
    for (const char c : name)
    {
        if (isspace((unsigned char)c))
        {
            pendingSpace = c;
            continue;
        }
        if (pendingSpace != '\0' && !tidy.empty())
            tidy += pendingSpace;
        pendingSpace = '\0';
        tidy += c;
    }
    // A trailing run is shortened to one character, not removed: "CPU   " becomes "CPU ".
    if (pendingSpace != '\0' && !tidy.empty())
        tidy += pendingSpace;
    return tidy;
}

EngineString GetProcessorName()
{
    EngineString name;
    if (!FindKeyedLine("/proc/cpuinfo", "model name", ':', name) || name.empty())
        name = "Unknown";
    return TidyProcessorName(name);
}

EngineString GetDeviceModel()
{
    // Built from the processor name and the rounded-up memory size, for example "Unknown (15922
    // MB)" when no model name is found.
    if (s_DeviceModel.empty())
    {
        char text[512];
        snprintf(text, sizeof(text), "%s (%d MB)", GetProcessorName().c_str(), GetPhysicalMemoryMB());
        s_DeviceModel = text;
    }
    return s_DeviceModel;
}

EngineString GetOrCreateDeviceGuid()
{
    EngineString guid;
    // A stored but empty value counts as missing and is replaced by a new identifier.
    if (ReadRegistryString(kRegistryCurrentUser, kDeviceIdKey, kDeviceIdValue, guid) && !guid.empty())
        return guid;
    guid = MakeBracedGuid();
    // The size includes the terminator. If the new identifier cannot be stored it is dropped for
    // the fixed one, since handing it out would give the device a different identity on each call.
    if (guid.empty() || !RegistryWriteValue(kRegistryCurrentUser, kDeviceIdKey, kDeviceIdValue,
                                            kRegistryString, guid.c_str(), guid.size() + 1))
        return EngineString(kEmptyDeviceGuid);
    return guid;
}
