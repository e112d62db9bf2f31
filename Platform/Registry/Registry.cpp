#include "Platform/Registry/Registry.h"

#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/WriteWhole.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// File layout (little-endian, as written by this x86-64 build):
//   header:  "ZREG", UInt32 version (1), UInt32 payload size, UInt32 CRC-32 of the payload
//   payload: UInt32 key count, then per key: string path (relative to the file's key, "" for it),
//            UInt32 value count, then per value: string name, UInt32 type, UInt32 size, bytes
//   string:  UInt32 byte count, bytes (no terminating zero)
// The CRC catches torn or damaged files; every count is checked against the bytes that remain.
// ---------------------------------------------------------------------------------------------------

namespace
{
const char kFileMagic[4] = {'Z', 'R', 'E', 'G'};
const UInt32 kFileVersion = 1;
const size_t kHeaderSize = 16;
const char* const kFileName = "registry.dat";
const char* const kTemporarySuffix = ".tmp";
// A file that could not be parsed is kept under this name before the first save replaces it, so the
// player's other preferences can still be recovered from it by hand.
const char* const kCorruptSuffix = ".corrupt";

std::atomic<RegistryBeforeReplaceHook> s_BeforeReplaceHook{nullptr};

typedef dynamic_array<UInt8> ByteArray;

struct StoredValue
{
    EngineString name;
    UInt32 type;
    ByteArray data;
};
typedef std::vector<StoredValue, stl_allocator<StoredValue, kMemUtilityId>> StoredValueArray;

struct StoredKey
{
    EngineString path; // relative to the file's key, components joined by '\\'
    StoredValueArray values;
};
typedef std::vector<StoredKey, stl_allocator<StoredKey, kMemUtilityId>> StoredKeyArray;

// Where a key is stored: the folder and file of its product (or company), and its path inside.
struct StoreLocation
{
    EngineString folder;
    EngineString file;
    EngineString relativeKey;
};

// ---------------------------------------------------------------------------------------------------
// Locations
// ---------------------------------------------------------------------------------------------------

EngineString GetConfigFolder()
{
    const char* configHome = getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/')
        return EngineString(configHome);
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/')
    {
        struct passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        return EngineString();
    return EngineString(home) + "/.config";
}

// True when path is key itself or lies below it (ASCII case ignored, as everywhere in the registry).
bool IsKeyOrBelow(const EngineString& path, const EngineString& key)
{
    if (!BeginsWithCaseInsensitive(path, key))
        return false;
    return key.empty() || path.size() == key.size() || path[key.size()] == '\\';
}

bool LocateStore(RegistryRoot root, const char* keyPath, StoreLocation& location)
{
    if (root != kRegistryCurrentUser || keyPath == nullptr)
        return false;
    EngineStringArray parts = Split(keyPath, strlen(keyPath), '\\');
    if (parts.size() < 2 || StrICmp(parts[0].c_str(), "Software") != 0)
        return false;
    EngineString configFolder = GetConfigFolder();
    if (configFolder.empty())
    {
        ErrorString("Registry: no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)");
        return false;
    }
    location.folder = configFolder + "/" + MakeSafeStorageName(parts[1]);
    if (parts.size() >= 3)
        location.folder += "/" + MakeSafeStorageName(parts[2]);
    location.file = location.folder + "/" + kFileName;
    location.relativeKey.clear();
    for (size_t i = 3; i < parts.size(); ++i)
    {
        if (!location.relativeKey.empty())
            location.relativeKey += '\\';
        location.relativeKey += parts[i];
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Faults that last
// ---------------------------------------------------------------------------------------------------

// A damaged file or a folder that cannot be written stays so for every read and save that follows, and
// a game reads and saves its preferences often: each such fault of a file is said once a start. A save
// of the file that succeeds ends its faults, so that a later one is said again.
class LastingFaults
{
public:
    // True the first time the fault (a kind and what tells one instance of it from another) of the file
    // is seen.
    bool IsNew(const EngineString& file, const char* kind, UInt32 detail = 0)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Seen[std::string(file.c_str())]
            .insert(std::string(kind) + Format(" %u", detail).c_str())
            .second;
    }
    void Forget(const EngineString& file)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Seen.erase(std::string(file.c_str()));
    }

private:
    std::mutex m_Mutex;
    std::map<std::string, std::set<std::string>> m_Seen; // file -> its faults said
};

LastingFaults& GetLastingFaults()
{
    static LastingFaults s_Faults;
    return s_Faults;
}

// ---------------------------------------------------------------------------------------------------
// Reading and writing the file's bytes
// ---------------------------------------------------------------------------------------------------

void AppendBytes(ByteArray& out, const void* data, size_t size)
{
    size_t offset = out.size();
    out.resize_uninitialized(offset + size);
    if (size != 0)
        memcpy(out.data() + offset, data, size);
}

void AppendUInt32(ByteArray& out, UInt32 value)
{
    AppendBytes(out, &value, sizeof(value));
}

void AppendString(ByteArray& out, std::string_view text)
{
    AppendUInt32(out, UInt32(text.size()));
    AppendBytes(out, text.data(), text.size());
}

// Bounds-checked reader over the payload: every read fails once anything runs past the end.
class PayloadReader
{
public:
    PayloadReader(const UInt8* data, size_t size) : m_Data(data), m_Size(size) {}

    bool ReadUInt32(UInt32& value)
    {
        if (m_Size - m_Offset < sizeof(value))
            return false;
        memcpy(&value, m_Data + m_Offset, sizeof(value));
        m_Offset += sizeof(value);
        return true;
    }
    bool ReadBytes(UInt32 size, const UInt8*& bytes)
    {
        if (m_Size - m_Offset < size)
            return false;
        bytes = m_Data + m_Offset;
        m_Offset += size;
        return true;
    }
    bool ReadString(EngineString& text)
    {
        UInt32 size;
        const UInt8* bytes;
        if (!ReadUInt32(size) || !ReadBytes(size, bytes))
            return false;
        text.assign(reinterpret_cast<const char*>(bytes), size);
        return true;
    }
    bool AtEnd() const { return m_Offset == m_Size; }
    size_t Remaining() const { return m_Size - m_Offset; }

private:
    const UInt8* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
};

ByteArray SerializeStore(const StoredKeyArray& keys)
{
    ByteArray payload(kMemUtility);
    AppendUInt32(payload, UInt32(keys.size()));
    for (const StoredKey& key : keys)
    {
        AppendString(payload, key.path);
        AppendUInt32(payload, UInt32(key.values.size()));
        for (const StoredValue& value : key.values)
        {
            AppendString(payload, value.name);
            AppendUInt32(payload, value.type);
            AppendUInt32(payload, UInt32(value.data.size()));
            AppendBytes(payload, value.data.data(), value.data.size());
        }
    }
    ByteArray file(kMemUtility);
    AppendBytes(file, kFileMagic, sizeof(kFileMagic));
    AppendUInt32(file, kFileVersion);
    AppendUInt32(file, UInt32(payload.size()));
    AppendUInt32(file, CRCDone(CRCFeed(CRCBegin(), payload.data(), payload.size())));
    AppendBytes(file, payload.data(), payload.size());
    return file;
}

bool ParsePayload(PayloadReader& reader, StoredKeyArray& keys)
{
    UInt32 keyCount;
    if (!reader.ReadUInt32(keyCount))
        return false;
    for (UInt32 k = 0; k < keyCount; ++k)
    {
        StoredKey key;
        UInt32 valueCount;
        if (!reader.ReadString(key.path) || !reader.ReadUInt32(valueCount))
            return false;
        // Each value takes at least 12 bytes: a count larger than that cannot be real.
        if (valueCount > reader.Remaining() / 12)
            return false;
        for (UInt32 v = 0; v < valueCount; ++v)
        {
            StoredValue value;
            UInt32 size;
            const UInt8* bytes;
            if (!reader.ReadString(value.name) || !reader.ReadUInt32(value.type) ||
                !reader.ReadUInt32(size) || !reader.ReadBytes(size, bytes))
                return false;
            value.data = ByteArray(kMemUtility);
            AppendBytes(value.data, bytes, size);
            key.values.push_back(std::move(value));
        }
        keys.push_back(std::move(key));
    }
    return reader.AtEnd();
}

bool ParseStore(const ByteArray& file, StoredKeyArray& keys)
{
    if (file.size() < kHeaderSize || memcmp(file.data(), kFileMagic, sizeof(kFileMagic)) != 0)
        return false;
    UInt32 version, payloadSize, crc;
    memcpy(&version, file.data() + 4, 4);
    memcpy(&payloadSize, file.data() + 8, 4);
    memcpy(&crc, file.data() + 12, 4);
    if (version != kFileVersion || payloadSize != file.size() - kHeaderSize)
        return false;
    const UInt8* payload = file.data() + kHeaderSize;
    if (CRCDone(CRCFeed(CRCBegin(), payload, payloadSize)) != crc)
        return false;
    PayloadReader reader(payload, payloadSize);
    if (ParsePayload(reader, keys))
        return true;
    keys.clear();
    return false;
}

bool ReadWholeFile(int fd, ByteArray& bytes)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return false;
    bytes.resize_uninitialized(size_t(status.st_size));
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// Fills keys from the file. A missing file is an empty store; an unreadable or corrupt one is
// reported and read as empty (corrupt, when given, says which). False only when the file exists but
// cannot be read.
bool LoadStore(const EngineString& path, StoredKeyArray& keys, bool* corrupt = nullptr)
{
    keys.clear();
    if (corrupt != nullptr)
        *corrupt = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        ErrorString(Format("Registry: cannot open '%s': %s", path.c_str(), strerror(errno)));
        return false;
    }
    ByteArray bytes(kMemUtility);
    bool read = ReadWholeFile(fd, bytes);
    close(fd);
    if (!read)
    {
        ErrorString(Format("Registry: cannot read '%s': %s", path.c_str(), strerror(errno)));
        return false;
    }
    if (!ParseStore(bytes, keys))
    {
        // The same damaged bytes are said once; other damage to the file is news.
        if (GetLastingFaults().IsNew(path, "corrupt",
                                     CRCDone(CRCFeed(CRCBegin(), bytes.data(), bytes.size()))))
            ErrorString(Format("Registry: '%s' is corrupt; its contents are ignored", path.c_str()));
        if (corrupt != nullptr)
            *corrupt = true;
    }
    return true;
}

// Moves a damaged file aside before a save replaces it. Called with the folder locked.
void KeepCorruptStore(const EngineString& path)
{
    const EngineString kept = path + kCorruptSuffix;
    if (rename(path.c_str(), kept.c_str()) == 0)
        ErrorString(Format("Registry: the damaged '%s' is kept as '%s'", path.c_str(), kept.c_str()));
    else if (GetLastingFaults().IsNew(path, "keep"))
        ErrorString(Format("Registry: cannot keep the damaged '%s' as '%s': %s", path.c_str(), kept.c_str(),
                           strerror(errno)));
}

// A temporary file that a save killed half-way left behind. Only a save writes it, and a save holds the
// folder lock, so one seen while holding the lock is stale. Looked for first: on a read-only file system
// removing a file that is not there fails too.
void RemoveStaleTemporary(const EngineString& path)
{
    const EngineString temporary = path + kTemporarySuffix;
    struct stat status;
    if (lstat(temporary.c_str(), &status) != 0 && errno == ENOENT)
        return;
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT && GetLastingFaults().IsNew(path, "remove"))
        ErrorString(Format("Registry: cannot remove '%s': %s", temporary.c_str(), strerror(errno)));
}

// Replaces the file atomically: a crash at any point leaves either the old or the new contents.
bool SaveStore(int folderFd, const StoreLocation& location, const StoredKeyArray& keys)
{
    ByteArray bytes = SerializeStore(keys);
    EngineString temporary = location.file + kTemporarySuffix;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteWhole(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    int savedErrno = errno;
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    if (ok)
    {
        if (RegistryBeforeReplaceHook hook = s_BeforeReplaceHook.load())
            hook(temporary.c_str());
        ok = rename(temporary.c_str(), location.file.c_str()) == 0;
        savedErrno = errno;
    }
    if (!ok)
    {
        if (GetLastingFaults().IsNew(location.file, "write"))
            ErrorString(
                Format("Registry: cannot write '%s': %s", location.file.c_str(), strerror(savedErrno)));
        unlink(temporary.c_str());
        return false;
    }
    fsync(folderFd); // makes the rename itself durable
    GetLastingFaults().Forget(location.file);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The folder lock: one change at a time per file, across threads and processes
// ---------------------------------------------------------------------------------------------------

bool MakeFolders(const EngineString& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        EngineString part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == EngineString::npos)
            return true;
    }
}

// flock on a descriptor of its own conflicts with every other open of the folder, in this process
// too, so threads and processes are serialised alike.
class FolderLock
{
public:
    FolderLock(const EngineString& folder, bool create)
    {
        if (create && !MakeFolders(folder))
        {
            ErrorString(Format("Registry: cannot create folder '%s': %s", folder.c_str(), strerror(errno)));
            return;
        }
        m_Fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_Fd < 0)
        {
            if (create || errno != ENOENT)
                ErrorString(Format("Registry: cannot open folder '%s': %s", folder.c_str(), strerror(errno)));
            return;
        }
        while (flock(m_Fd, LOCK_EX) != 0)
        {
            if (errno != EINTR)
            {
                ErrorString(Format("Registry: cannot lock folder '%s': %s", folder.c_str(), strerror(errno)));
                close(m_Fd);
                m_Fd = -1;
                return;
            }
        }
    }
    ~FolderLock()
    {
        if (m_Fd >= 0)
            close(m_Fd); // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool IsLocked() const { return m_Fd >= 0; }
    int GetFd() const { return m_Fd; }

private:
    int m_Fd = -1;
};

// ---------------------------------------------------------------------------------------------------
// Lookups in a loaded store
// ---------------------------------------------------------------------------------------------------

StoredKey* FindKey(StoredKeyArray& keys, const EngineString& path)
{
    for (StoredKey& key : keys)
    {
        if (StrICmp(key.path.c_str(), path.c_str()) == 0)
            return &key;
    }
    return nullptr;
}

StoredValueArray::iterator FindValue(StoredKey& key, const char* name)
{
    StoredValueArray::iterator it = key.values.begin();
    while (it != key.values.end() && StrICmp(it->name.c_str(), name) != 0)
        ++it;
    return it;
}

// Locks the key's folder, loads its file, lets change edit the keys and saves them when change
// says it changed something. The result is change's, and false when the file could not be saved.
template <typename Change> bool ChangeStore(const StoreLocation& location, bool create, Change change)
{
    FolderLock lock(location.folder, create);
    if (!lock.IsLocked())
        return false;
    RemoveStaleTemporary(location.file);
    StoredKeyArray keys;
    bool corrupt = false;
    if (!LoadStore(location.file, keys, &corrupt))
        return false;
    bool changed = false;
    bool result = change(keys, changed);
    if (changed && corrupt)
        KeepCorruptStore(location.file);
    if (changed && !SaveStore(lock.GetFd(), location, keys))
        return false;
    return result;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Public operations
// ---------------------------------------------------------------------------------------------------

bool RegistryReadValue(RegistryRoot root, const char* keyPath, const char* valueName, RegistryValue& value)
{
    StoreLocation location;
    if (!LocateStore(root, keyPath, location))
        return false;
    // No lock: the file is only ever replaced whole, so a reader sees the old or the new one. Only a
    // temporary file a killed save left behind takes the lock, to be removed.
    if (access((location.file + kTemporarySuffix).c_str(), F_OK) == 0)
    {
        FolderLock lock(location.folder, false);
        if (lock.IsLocked())
            RemoveStaleTemporary(location.file);
    }
    StoredKeyArray keys;
    if (!LoadStore(location.file, keys))
        return false;
    StoredKey* key = FindKey(keys, location.relativeKey);
    if (key == nullptr)
        return false;
    StoredValueArray::iterator found = FindValue(*key, valueName != nullptr ? valueName : "");
    if (found == key->values.end())
        return false;
    value.type = RegistryValueType(found->type);
    value.data.assign(found->data.begin(), found->data.end());
    return true;
}

bool RegistryWriteValue(RegistryRoot root, const char* keyPath, const char* valueName, RegistryValueType type,
                        const void* data, size_t size)
{
    StoreLocation location;
    if (!LocateStore(root, keyPath, location))
    {
        ErrorString(Format("Registry: cannot store values under '%s'", keyPath != nullptr ? keyPath : ""));
        return false;
    }
    if (size > 0xFFFFFFFFu)
    {
        ErrorString(Format("Registry: value of %zu bytes is too large", size));
        return false;
    }
    const char* name = valueName != nullptr ? valueName : "";
    return ChangeStore(
        location, true,
        [&](StoredKeyArray& keys, bool& changed)
        {
            StoredKey* key = FindKey(keys, location.relativeKey);
            if (key == nullptr)
            {
                keys.push_back(StoredKey{location.relativeKey, {}});
                key = &keys.back();
            }
            StoredValueArray::iterator found = FindValue(*key, name);
            if (found == key->values.end())
            {
                key->values.push_back(StoredValue{EngineString(name), 0, ByteArray(kMemUtility)});
                found = key->values.end() - 1;
            }
            found->type = type;
            found->data.clear();
            AppendBytes(found->data, data, size);
            changed = true;
            return true;
        });
}

bool RegistryDeleteValue(RegistryRoot root, const char* keyPath, const char* valueName)
{
    StoreLocation location;
    if (!LocateStore(root, keyPath, location))
        return false;
    const char* name = valueName != nullptr ? valueName : "";
    return ChangeStore(location, false,
                       [&](StoredKeyArray& keys, bool& changed)
                       {
                           StoredKey* key = FindKey(keys, location.relativeKey);
                           if (key == nullptr)
                               return false;
                           StoredValueArray::iterator found = FindValue(*key, name);
                           if (found == key->values.end())
                               return false;
                           key->values.erase(found);
                           changed = true;
                           return true;
                       });
}

bool RegistryDeleteKeyTree(RegistryRoot root, const char* keyPath)
{
    StoreLocation location;
    if (!LocateStore(root, keyPath, location))
        return false;
    if (Split(keyPath, strlen(keyPath), '\\').size() < 3)
    {
        // The company key would take every product's file with it; the engine never asks for that.
        ErrorString(Format(
            "Registry: cannot delete '%s': only product keys and keys below them can be deleted", keyPath));
        return false;
    }
    if (location.relativeKey.empty())
    {
        FolderLock lock(location.folder, false);
        if (!lock.IsLocked())
            return false;
        if (unlink(location.file.c_str()) != 0)
            return false;
        fsync(lock.GetFd());
        rmdir(location.folder.c_str()); // only when nothing else was kept there
        return true;
    }
    return ChangeStore(location, false,
                       [&](StoredKeyArray& keys, bool& changed)
                       {
                           size_t before = keys.size();
                           std::erase_if(keys, [&](const StoredKey& key)
                                         { return IsKeyOrBelow(key.path, location.relativeKey); });
                           changed = keys.size() != before;
                           return changed;
                       });
}

EngineString MakeSafeStorageName(std::string_view name)
{
    EngineString safe(name);
    for (char& c : safe)
    {
        if (c == '/' || c == '\\' || UInt8(c) < 0x20 || c == 0x7F)
            c = '_';
    }
    for (size_t dots = safe.find(".."); dots != EngineString::npos; dots = safe.find("..", dots))
        safe.replace(dots, 2, "__");
    if (safe.empty() || safe == ".")
        safe = "_";
    return safe;
}

void SetRegistryBeforeReplaceHook(RegistryBeforeReplaceHook hook)
{
    s_BeforeReplaceHook.store(hook);
}
