// libFuzzer target for the player preferences over their per-user store: arbitrary bytes as the body of
// a game's "registry.dat" (the harness writes a valid header and CRC around them, so the bytes reach the
// parser instead of stopping at the checksum) must read as values or as the defaults, never crash, and
// a set and a delete over such a store must rewrite it into one that reads back.
//
// Input: one mode byte (bit 0: also set and delete), then the store's payload.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes seeds there: the payloads of stores the
// preferences themselves wrote (an int, a float, a string, a plain-named value, a sub-key).

#include "Platform/Registry/Registry.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Utilities/Digest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
const char kCompany[] = "Fuzz Company";
const char kProduct[] = "Fuzz Game";
const size_t kHeaderSize = 16;
std::string s_StorePath;
std::string s_ConfigFolder;

bool FuzzOwner(EngineString& companyName, EngineString& productName)
{
    companyName = kCompany;
    productName = kProduct;
    return true;
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteStore(const uint8_t* payload, size_t size)
{
    unsigned char header[kHeaderSize] = {'Z', 'R', 'E', 'G'};
    const uint32_t version = 1;
    const uint32_t payloadSize = uint32_t(size);
    const uint32_t crc = CRCDone(CRCFeed(CRCBegin(), payload, size));
    std::memcpy(header + 4, &version, 4);
    std::memcpy(header + 8, &payloadSize, 4);
    std::memcpy(header + 12, &crc, 4);
    FILE* file = std::fopen(s_StorePath.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(header, 1, sizeof(header), file);
    std::fwrite(payload, 1, size, file);
    std::fclose(file);
}

// The stores the preferences write, without their headers.
void WriteSeeds(const std::string& folder)
{
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("score", 42);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("name", "Zo\xC3\xAB");
    const int plain = 7;
    RegistryWriteValue(kRegistryCurrentUser, "Software\\Fuzz Company\\Fuzz Game", "level", kRegistryDWORD, &plain,
                       sizeof(plain));
    RegistryWriteValue(kRegistryCurrentUser, "Software\\Fuzz Company\\Fuzz Game\\Sub", "deep", kRegistryString,
                       "x", 2);
    const std::vector<unsigned char> store = ReadFile(s_StorePath);
    if (store.size() > kHeaderSize)
    {
        WriteFuzzerSeed(folder, "store-read", 0, store.data() + kHeaderSize, store.size() - kHeaderSize);
        WriteFuzzerSeed(folder, "store-write", 1, store.data() + kHeaderSize, store.size() - kHeaderSize);
    }
    PlayerPrefs::DeleteAll();
}

void RemoveConfigFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_ConfigFolder, ignored);
}

void StartUp(const std::string& seedFolder)
{
    char folder[] = "/tmp/prefs-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    s_ConfigFolder = folder;
    std::atexit(RemoveConfigFolder);
    setenv("XDG_CONFIG_HOME", folder, 1);
    s_StorePath = std::string(folder) + "/" + kCompany;
    mkdir(s_StorePath.c_str(), 0700);
    s_StorePath += std::string("/") + kProduct;
    mkdir(s_StorePath.c_str(), 0700);
    s_StorePath += "/registry.dat";
    SetPlayerPrefsOwnerFunc(FuzzOwner);
    if (!seedFolder.empty())
        WriteSeeds(seedFolder);
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess([](const std::string& folder) { StartUp(folder); });
    if (s_StorePath.empty())
        StartUp(std::string());
    return 0;
}

int TestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    WriteStore(input + 1, size - 1);
    for (const char* key : {"score", "volume", "name", "level", "", "Sub"})
    {
        PlayerPrefs::GetInt(key, -1);
        PlayerPrefs::GetFloat(key, -1.0f);
        PlayerPrefs::GetString(key, "default");
        PlayerPrefs::HasKey(key);
    }
    if ((input[0] & 1) != 0)
    {
        // A write keeps what it can read and replaces what it cannot: the value must read back.
        PlayerPrefs::SetInt("written", 1234);
        if (PlayerPrefs::GetInt("written", 0) != 1234)
            __builtin_trap();
        PlayerPrefs::DeleteKey("score");
        if (PlayerPrefs::HasKey("score"))
            __builtin_trap();
    }
    return 0;
}

const FuzzTargetRegistration s_Registration("PlayerPrefsFuzzer", InitializeTarget, TestOneInput);
} // namespace
