#pragma once
// Facts about the machine for scripts, logs, the crash report and the engine's own sizing decisions,
// read from /proc, /sys, uname and the locale settings.

#include "Runtime/Utilities/EngineString.h"

#include <string_view>

// The scripts' language numbers.
enum SystemLanguage
{
    kSystemLanguageAfrikaans = 0,
    kSystemLanguageArabic = 1,
    kSystemLanguageBasque = 2,
    kSystemLanguageBelarusian = 3,
    kSystemLanguageBulgarian = 4,
    kSystemLanguageCatalan = 5,
    kSystemLanguageChinese = 6,
    kSystemLanguageCzech = 7,
    kSystemLanguageDanish = 8,
    kSystemLanguageDutch = 9,
    kSystemLanguageEnglish = 10,
    kSystemLanguageEstonian = 11,
    kSystemLanguageFaroese = 12,
    kSystemLanguageFinnish = 13,
    kSystemLanguageFrench = 14,
    kSystemLanguageGerman = 15,
    kSystemLanguageGreek = 16,
    kSystemLanguageHebrew = 17,
    kSystemLanguageHungarian = 18,
    kSystemLanguageIcelandic = 19,
    kSystemLanguageIndonesian = 20,
    kSystemLanguageItalian = 21,
    kSystemLanguageJapanese = 22,
    kSystemLanguageKorean = 23,
    kSystemLanguageLatvian = 24,
    kSystemLanguageLithuanian = 25,
    kSystemLanguageNorwegian = 26,
    kSystemLanguagePolish = 27,
    kSystemLanguagePortuguese = 28,
    kSystemLanguageRomanian = 29,
    kSystemLanguageRussian = 30,
    kSystemLanguageSerboCroatian = 31,
    kSystemLanguageSlovak = 32,
    kSystemLanguageSlovenian = 33,
    kSystemLanguageSpanish = 34,
    kSystemLanguageSwedish = 35,
    kSystemLanguageThai = 36,
    kSystemLanguageTurkish = 37,
    kSystemLanguageUkrainian = 38,
    kSystemLanguageVietnamese = 39,
    kSystemLanguageUnknown = 40
};

// Logical processors online; 1 when the system does not say.
int GetProcessorCount();
// Total physical memory in bytes: MemTotal of /proc/meminfo, else the page count; 0 when neither says.
UInt64 GetPhysicalMemoryBytes();
// Total physical memory in whole megabytes, a partial megabyte counting as one more.
int GetPhysicalMemoryMB();

// The language of the user's messages: LC_ALL, else LC_MESSAGES, else LANG (the first one set and not
// empty), mapped by its language code.
SystemLanguage GetSystemLanguage();
// The language of a locale name such as "pt_BR.UTF-8" or "sr@latin"; "C", "POSIX" and unknown codes
// give kSystemLanguageUnknown.
SystemLanguage GetSystemLanguageFromLocale(const char* locale);

// "<kernel name> <distribution> (<major>.<minor>.<patch>)" plus " 64bit" on a 64-bit machine, e.g.
// "Linux Debian GNU/Linux 12 (bookworm) (6.1.0) 64bit"; "unknown Linux version" when uname fails.
EngineString GetOperatingSystemName();
// The host name, kept after the first call; "." when there is none.
EngineString GetDeviceName();
// The first processor's model name from /proc/cpuinfo, whitespace tidied; "Unknown" when missing.
EngineString GetProcessorName();
// Drops leading whitespace and shortens every run of whitespace to its last character.
EngineString TidyProcessorName(std::string_view name);
// "%s (%d MB)" of the processor name and the physical memory, kept after the first call.
EngineString GetDeviceModel();
// The per-user device identifier: the "DeviceId" value of "Software\\Quorvane", created as a braced
// GUID on first use; "{00000000-0000-0000-0000-000000000000}" when it can be neither read nor stored.
EngineString GetOrCreateDeviceGuid();
