/*
 * Turns a bundle's bytes, whether in a web stream, a local file or a memory buffer, into a live
 * AssetBundle. The stream and file routes each list the member names, test the first one, and hand
 * OpenMembers a callable that opens member i its own way. FinishBundle then looks for the bundle
 * object in the first member, ties it to its stream or member list and runs the hash checks. The
 * memory request feeds a stream on construction, waits for it in Perform and joins the stream
 * route in IntegrateMainThread.
 */
#include "Runtime/Misc/AssetBundleCreation.h"

#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
ScriptSerializationHashLookup s_ScriptHashLookup = nullptr;

const int kAssetBundleClassID = 142;

// The comparison is case-sensitive and looks at the start of the name: "CAB-01" passes, "cab-01"
// and an empty name do not. Callers test just the first member, the one FindAssetBundleObject
// later searches.
bool IsValidFirstMemberName(const std::string& name)
{
    for (const char* prefix : {"BuildPlayer-", "CustomAssetBundle", "CAB"})
    {
        if (name.starts_with(prefix))
            return true;
    }
    return false;
}

// The answer holds only while the loading mutex is held, so OpenMembers calls this after taking
// the lock and keeps the lock until its members are open.
bool AnyMemberOpen(PersistentManager& persistentManager, const std::vector<std::string>& members)
{
    for (const std::string& member : members)
    {
        if (persistentManager.IsStreamLoaded(member))
            return true;
    }
    return false;
}

// Under the persistent manager's lock. A member that fails to open closes those opened before it, so
// that a later load of the bundle finds none of its files open.
template <class OpenMember>
bool OpenMembers(const std::vector<std::string>& members, OpenMember openMember,
                 const std::string& nameForMessages)
{
    PersistentManager& persistentManager = GetPersistentManager();
    Mutex::AutoLock lock(persistentManager.GetLoadingMutex());
    if (AnyMemberOpen(persistentManager, members))
    {
        ErrorString(
            Format("The asset bundle '%s' can't be loaded because another asset bundle with the same files "
                   "are already loaded",
                   nameForMessages.c_str()));
        return false;
    }
    for (size_t i = 0; i < members.size(); ++i)
    {
        if (openMember(persistentManager, i))
            continue;
        ErrorString(Format("The asset bundle '%s' can't be loaded because it was not built with the right "
                           "version or build target.",
                           nameForMessages.c_str()));
        // Member i itself never opened, so the loop stops short of it: when the third member
        // fails, i is 2 and members 0 and 1 are closed.
        for (size_t opened = 0; opened < i; ++opened)
            persistentManager.UnloadStream(members[opened]);
        return false;
    }
    return true;
}

// Both checks always run, so that every mismatch is logged; a rejected bundle is unloaded.
bool AcceptCompatibleBundle(AssetBundle* bundle, const std::string& nameForMessages)
{
    const bool classesMatch = CheckClassCompatibility(bundle->m_ClassCompatibility);
    const bool scriptsMatch = CheckScriptCompatibility(bundle->m_ScriptCompatibility);
    if (classesMatch && scriptsMatch)
        return true;
    if (!classesMatch)
        ErrorString(Format("The asset bundle '%s' couldn't be loaded because it contains run-time classes of "
                           "incompatible version. Rebuild the AssetBundle to fix this error.",
                           nameForMessages.c_str()));
    if (!scriptsMatch)
        ErrorString(
            Format("The asset bundle '%s' couldn't be loaded because it references scripts that are not "
                   "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                   nameForMessages.c_str()));
    // The bundle object is deleted here along with what was read from its members, so the pointer
    // is dead afterwards and FinishBundle returns null in its place.
    UnloadAssetBundleFile(bundle, true);
    return false;
}

// The bundle object of the opened members, or an empty one; attach gives it what unloading needs (the
// stream, or the member list) before it is checked.
template <class Attach>
AssetBundle* FinishBundle(const std::string& firstMember, const std::string& nameForMessages, Attach attach)
{
    AssetBundle* bundle = FindAssetBundleObject(firstMember);
    if (bundle == nullptr)
    {
        bundle = CreateEmptyAssetBundle();
        attach(*bundle);
        return bundle;
    }
    attach(*bundle);
    return AcceptCompatibleBundle(bundle, nameForMessages) ? bundle : nullptr;
}

std::string NameOf(const WebArchiveEntry& entry)
{
    return std::string(entry.name.begin(), entry.name.end());
}
} // namespace

// ---- Checks -----------------------------------------------------------------------------------------

void SetScriptSerializationHashLookup(ScriptSerializationHashLookup lookup)
{
    s_ScriptHashLookup = lookup;
}

bool CheckClassCompatibility(const std::vector<std::pair<int, UInt32>>& classes)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    bool compatible = true;
    for (const std::pair<int, UInt32>& entry : classes)
    {
        // Zero stands both for absent build settings and for a class without a recorded hash, and
        // either way the entry passes. With 0x10 recorded, a stored 0x10 passes and 0x11 is warned
        // about; the loop goes on so that later mismatches are reported too.
        const UInt32 supported = settings != nullptr ? settings->GetClassHash(entry.first) : 0;
        if (supported == 0 || supported == entry.second)
            continue;
        WarningString(
            Format("AssetBundle loading failed because the %s class serialization hash does not match. "
                   "Supported: %08x, loading: %08x\n",
                   Object::ClassIDToString(entry.first).c_str(), supported, entry.second));
        compatible = false;
    }
    return compatible;
}

bool CheckScriptCompatibility(const std::vector<AssetBundleScriptInfo>& scripts)
{
    bool compatible = true;
    for (const AssetBundleScriptInfo& script : scripts)
    {
        // The tests below run left to right: a null lookup is never called, and current is
        // compared only once the lookup has returned true. A script unknown to the lookup passes.
        UInt32 current = 0;
        if (s_ScriptHashLookup == nullptr ||
            !s_ScriptHashLookup(script.className, script.nameSpace, script.assemblyName, current) ||
            current == script.hash)
            continue;
        const std::string name =
            script.nameSpace.empty() ? script.className : script.nameSpace + "." + script.className;
        WarningString(
            Format("AssetBundle loading failed because the %s script serialization hash does not match. "
                   "Supported: %08x, loading: %08x\n",
                   name.c_str(), current, script.hash));
        compatible = false;
    }
    return compatible;
}

AssetBundle* CreateEmptyAssetBundle()
{
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    bundle->Reset();
    bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return bundle;
}

// ---- From a web stream ------------------------------------------------------------------------------

AssetBundle* FindAssetBundleObject(const std::string& memberName)
{
    PersistentManager& persistentManager = GetPersistentManager();
    int localIdentifier = 1;
    // The stored class is asked for before the object is read, so an object of another class at
    // identifier 1 is not loaded needlessly. Identifier 2 is tried next, and when neither holds an
    // AssetBundle the result is null.
    if (persistentManager.GetSerializedClassID(memberName, 1) != kAssetBundleClassID)
    {
        localIdentifier = 2;
        if (persistentManager.GetSerializedClassID(memberName, 2) != kAssetBundleClassID)
            return nullptr;
    }
    // The instance ID stands for the member and local identifier together. FindOrReadObject
    // returns the object if it is in memory and reads it from the open member otherwise; the
    // checked cast gives null if the result is of another class.
    const int instanceID = persistentManager.GetInstanceIDFromPathAndFileID(memberName, localIdentifier);
    return dynamic_pptr_cast<AssetBundle>(FindOrReadObject(instanceID));
}

AssetBundle* CreateAssetBundleFromStream(ThreadedWebStream* stream, const std::string& nameForMessages)
{
    WebStreamSink* sink = stream != nullptr ? stream->GetSink() : nullptr;
    if (sink == nullptr)
    {
        ErrorString("Failed to load asset bundle");
        return nullptr;
    }
    const std::vector<WebArchiveEntry> entries = sink->GetEntries();
    // The stream remembers its bundle by instance ID, not pointer, so once that bundle has been
    // deleted the ID no longer resolves and a new one is made. This test must precede OpenMembers,
    // which would refuse members the first bundle still has open.
    if (!entries.empty())
    {
        if (AssetBundle* made =
                dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(stream->GetAssetBundleInstanceID())))
            return made;
    }
    if (entries.empty() || !IsValidFirstMemberName(NameOf(entries[0])))
    {
        ErrorString("The zelta3d file is not a valid asset bundle.");
        return nullptr;
    }
    std::vector<std::string> members;
    for (const WebArchiveEntry& entry : entries)
        members.push_back(NameOf(entry));
    // Each member is read from the archive's blocks between its start and its end.
    const auto openFromMemory = [&entries, &members](PersistentManager& persistentManager, size_t i)
    {
        return persistentManager.LoadFromMemory(members[i], const_cast<UInt8**>(entries[i].memoryBlocks),
                                                entries[i].start, entries[i].end);
    };
    if (!OpenMembers(members, openFromMemory, nameForMessages))
        return nullptr;
    return FinishBundle(members[0], nameForMessages,
                        [stream](AssetBundle& bundle)
                        {
                            // The bundle's reference keeps the stream alive after the caller
                            // releases its own, and the ID stored in the stream is what the reuse
                            // test above looks up on a later call.
                            bundle.SetWebStream(stream);
                            stream->SetAssetBundleInstanceID(bundle.GetInstanceID());
                        });
}

// ---- From a local file -----------------------------------------------------------------------------

namespace
{
const size_t kFileBundleSignatureBytes = 43;
// A directory whose size the header does not give must lie in the archive's first bytes, as the
// stream readers require.
const UInt32 kDirectoryBytesWithoutSize = 102400;

// The header of a stored bundle file, parsed like a download's: every size is bounded by the file's
// length before anything is read for it. False, with the reason logged, for anything but a stored
// bundle with a readable header.
bool ReadStoredBundleHeader(File& file, UInt64 fileLength, WebStreamHeader& header)
{
    std::vector<UInt8> bytes(kFileBundleSignatureBytes);
    if (fileLength < bytes.size() ||
        file.ReadAt(0, bytes.data(), SInt64(bytes.size())) != SInt64(bytes.size()))
    {
        ErrorString("Error while reading asset bundle header!");
        return false;
    }
    // The search is bounded by the buffer, so bytes without a zero yield a 43-character signature
    // instead of a read past the end. For a stored bundle the zero is at index 8, right after the
    // eight letters of ZeltaRaw.
    const UInt8* nul = static_cast<const UInt8*>(std::memchr(bytes.data(), 0, bytes.size()));
    const std::string signature(reinterpret_cast<const char*>(bytes.data()),
                                nul != nullptr ? size_t(nul - bytes.data()) : bytes.size());
    if (signature != "ZeltaRaw")
    {
        ErrorString(Format("This asset bundle was not created with UncompressedAssetBundle flag, expected id "
                           "'ZeltaRaw', got '%s'",
                           signature.c_str()));
        return false;
    }
    int parsed = WebStream::ParseHeader(header, bytes.data(), bytes.data() + bytes.size());
    // The header size is read before the header must be whole: read that much, when the file has it.
    if (parsed == WebStream::kNeedMoreData && header.headerSize > bytes.size() &&
        header.headerSize <= fileLength)
    {
        // A header that gives its size as 60 is read again from offset 0 as 60 bytes and parsed
        // afresh. If that read falls short, parsed keeps kNeedMoreData and the test below reports
        // the failure.
        bytes.resize(header.headerSize);
        if (file.ReadAt(0, bytes.data(), SInt64(bytes.size())) == SInt64(bytes.size()))
            parsed = WebStream::ParseHeader(header, bytes.data(), bytes.data() + bytes.size());
    }
    if (parsed != WebStream::kHeaderComplete)
    {
        ErrorString("Failed to parsed asset bundle header");
        return false;
    }
    return true;
}

// The member list, each offset made absolute in the file.
bool ReadFileBundleMembers(File& file, UInt64 fileLength, const WebStreamHeader& header,
                           std::vector<AssetBundleMember>& members)
{
    const UInt64 archiveSize = fileLength - header.headerSize;
    // With no size given, a 5000-byte archive is read whole as directory data, while for a
    // 300000-byte one the first 102400 bytes are read.
    const UInt64 directorySize = header.directorySize != 0
                                     ? header.directorySize
                                     : std::min<UInt64>(archiveSize, kDirectoryBytesWithoutSize);
    // A stated size larger than the archive gives an empty buffer, so nothing is allocated for it
    // and the empty test below rejects the file before reading further. An archive of zero bytes
    // ends the same way.
    std::vector<UInt8> directory(directorySize <= archiveSize ? size_t(directorySize) : 0);
    std::vector<WebArchiveEntry> entries;
    if (directory.empty() ||
        file.ReadAt(header.headerSize, directory.data(), SInt64(directory.size())) !=
            SInt64(directory.size()) ||
        !ParseWebArchiveDirectory(directory.data(), directory.size(), archiveSize, entries))
    {
        ErrorString("Failed to parsed asset bundle header");
        return false;
    }
    // Entry positions count from the end of the header. With a 60-byte header, an entry from 500
    // to 800 becomes offset 560 and size 300.
    for (const WebArchiveEntry& entry : entries)
        members.push_back(
            AssetBundleMember{NameOf(entry), header.headerSize + entry.start, entry.end - entry.start});
    return true;
}
} // namespace

AssetBundle* CreateAssetBundleFromFile(const std::string& path)
{
    File file;
    if (!file.Open(path.c_str(), kReadPermission))
        return nullptr;
    const UInt64 fileLength = GetFileLength(path.c_str());
    WebStreamHeader header;
    auto members = std::make_unique<std::vector<AssetBundleMember>>();
    if (!ReadStoredBundleHeader(file, fileLength, header) ||
        !ReadFileBundleMembers(file, fileLength, header, *members))
        return nullptr;
    // This handle is no longer needed: the persistent manager is given the path and opens the
    // members through that.
    file.Close();
    if (members->empty() || !IsValidFirstMemberName((*members)[0].name))
    {
        ErrorString("The zelta3d file is not a valid asset bundle.");
        return nullptr;
    }
    std::vector<std::string> names;
    for (const AssetBundleMember& member : *members)
        names.push_back(member.name);
    const auto openAtOffset = [&path, &members](PersistentManager& persistentManager, size_t i)
    {
        return persistentManager.LoadCachedFile((*members)[i].name, path, kTransferFromSerializedFile,
                                                (*members)[i].offset);
    };
    if (!OpenMembers(names, openAtOffset, path))
        return nullptr;
    // FinishBundle calls attach once on either path, so the list can be moved out. The names
    // vector is a separate copy, so names[0] stays valid after the move.
    return FinishBundle(names[0], path,
                        [&members](AssetBundle& bundle) { bundle.SetMembers(std::move(members)); });
}

// ---- From memory ------------------------------------------------------------------------------------

AssetBundleCreateRequest::AssetBundleCreateRequest(const UInt8* data, size_t length)
{
    WebStreamHeader header;
    const int parsed = WebStream::ParseHeader(header, data, data + length);
    if (parsed != WebStream::kHeaderComplete)
    {
        ErrorString(parsed == WebStream::kNeedMoreData ? "Asset bundle is incomplete"
                                                       : "Error parsing asset bundle");
        // The request is done without being queued and m_Stream stays null, which GetProgress and
        // the destructor both allow for.
        MarkDone();
        return;
    }
    m_Stream = new ThreadedWebStream(nullptr, 0);
    m_Stream->SetThreadPriority(GetPreloadManager().GetThreadPriority());
    m_Stream->Retain();
    m_Stream->FeedData(data, length, true);
    // Queued last, since the loading thread may call Perform as soon as the request is in the
    // queue, and Perform uses m_Stream without a null test.
    GetPreloadManager().AddToQueue(this);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    // A bundle made from the stream holds its own reference, so the stream outlives this request
    // when there is one.
    if (m_Stream != nullptr)
        m_Stream->Release();
}

float AssetBundleCreateRequest::GetProgress() const
{
    if (m_Stream == nullptr || IsDone())
        return 1.0f;
    m_Stream->Update();
    return m_Stream->GetProgress();
}

void AssetBundleCreateRequest::Perform()
{
    // Blocks the loading thread until the stream has finished; making the bundle is left to
    // IntegrateMainThread.
    m_Stream->WaitAndUpdate();
}

void AssetBundleCreateRequest::IntegrateMainThread()
{
    AssetBundle* bundle = CreateAssetBundleFromStream(m_Stream, "<unknown>");
    // Stored before MarkDone, whose release store publishes it: a thread that sees IsDone return
    // true also sees the final ID.
    m_AssetBundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    MarkDone();
}
