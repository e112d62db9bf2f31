// PersistentManager: construction and the global instance, paths and streams, name spaces and
// instance IDs, reading on the main thread. The threaded loaders and the integration live in
// PersistentManagerThreaded.cpp.
//
// Sections:  [global instance and hooks]  [construction]  [paths and streams]  [opening files]
//            [identifiers and instance IDs]  [reading on the main thread]
#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

// Compared without regard to case. A file registered under this path is opened with the version
// check off.
const char* const kResourcePath = "library/zelta default resources";
const char* const kBuiltinResourceFileName = "Resources/zelta default resources";

// ==== [global instance and hooks] =====================================================================
namespace
{
// Set by the constructor and cleared by the destructor. The hooks below test it, so that a call
// without a manager gets an empty answer.
PersistentManager* s_PersistentManager = nullptr;

// Cache blocks of the file readers.
constexpr unsigned kCacheBlockSize = 7168;

// The nodes of the activation queue and the loading set share one pool.
constexpr size_t kActivationPoolBlockSize = std::max(
    PersistentPoolListNodeSize(sizeof(ThreadActivationEntry)), PersistentPoolTreeNodeSize(sizeof(SInt32)));
constexpr int kActivationPoolBubbleSize = 16384;

// The hook tables hold plain function pointers, so these free functions forward to whichever
// manager is current.
Object* HookReadObject(int instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->ReadAndActivateObject(instanceID) : nullptr;
}

Object* HookLoadObjectThreaded(int instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->LoadObject(instanceID) : nullptr;
}

bool HookIsObjectAvailable(int instanceID)
{
    return s_PersistentManager != nullptr && s_PersistentManager->IsObjectAvailable(instanceID);
}

void HookMakeObjectUnpersistent(int instanceID, int mode)
{
    if (s_PersistentManager != nullptr)
        s_PersistentManager->MakeObjectUnpersistent(instanceID, mode);
}

// With no manager a reference becomes 0, the same result as an uninstalled remapper gives.
void HookToInstanceID(const LocalSerializedObjectIdentifier& identifier, SInt32& instanceID)
{
    if (s_PersistentManager != nullptr)
        s_PersistentManager->LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
    else
        instanceID = 0;
}

void HookToLocalIdentifier(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
{
    if (s_PersistentManager != nullptr)
        s_PersistentManager->InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
    else
        identifier = LocalSerializedObjectIdentifier();
}

// The order of m_PathRemap. Insertion and lookup must both use it, or the binary searches miss
// entries.
bool LessIgnoringCase(const std::pair<std::string, std::string>& entry, const std::string& source)
{
    return StrICmp(entry.first.c_str(), source.c_str()) < 0;
}
} // namespace

bool IsBuiltinResourcePath(const std::string& path)
{
    return StrICmp(path.c_str(), kResourcePath) == 0;
}

// Needs a living manager, since the pointer is null before construction and after destruction.
// Code that may run at such times uses GetPersistentManagerPtr and tests the result.
PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

// ==== [construction] ==================================================================================
PersistentManager::PersistentManager(int options, int cacheBlockCount)
    : m_Remapper(ENGINE_NEW(Remapper, kMemSerialization)()), m_DefaultOptions(options),
      m_CacheBlockCount(cacheBlockCount),
      m_ActivationPool(ENGINE_NEW(MemoryPool, kMemPoolAlloc)(
          true, "Remapper pool", int(kActivationPoolBlockSize), kActivationPoolBubbleSize, kMemPoolAlloc))
{
    // The queue takes its nodes from the activation pool, so the pool must be made before it and
    // deleted after it.
    m_ActivationQueue = ENGINE_NEW(ActivationQueue, kMemSerialization)(
        PersistentPoolAllocator<ThreadActivationEntry>(m_ActivationPool));
    m_LoadingSet = ENGINE_NEW(LoadingSet, kMemSerialization)(kMemSerialization);
    // Zero marks a free bucket of the set, so it has to be declared before the first insert and
    // can never be a member itself.
    m_LoadingSet->set_empty_key(0);

    // Published before the hooks are installed, because they reach the manager through this
    // pointer.
    s_PersistentManager = this;
    PersistentManagerHooks hooks;
    hooks.readObject = HookReadObject;
    hooks.loadObjectThreaded = HookLoadObjectThreaded;
    hooks.isObjectAvailable = HookIsObjectAvailable;
    hooks.makeObjectUnpersistent = HookMakeObjectUnpersistent;
    SetPersistentManagerHooks(hooks);
    LocalSerializedObjectIdentifierRemapper remapper;
    remapper.toInstanceID = HookToInstanceID;
    remapper.toLocalIdentifier = HookToLocalIdentifier;
    SetLocalSerializedObjectIdentifierRemapper(remapper);

    RegisterStandardConversions();
}

// Closes the files and withdraws both hook tables under the loading lock, then deletes the objects
// that were read but never handed over. The queue has to outlive that loop.
PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            CloseStream(int(i));
        ENGINE_DELETE(m_Remapper, kMemSerialization);
        // Default-constructed tables replace the installed ones, so no hook leads to this manager
        // while the rest of it is torn down.
        SetPersistentManagerHooks(PersistentManagerHooks());
        SetLocalSerializedObjectIdentifierRemapper(LocalSerializedObjectIdentifierRemapper());
        s_PersistentManager = nullptr;
    }
    // Objects still queued were never registered: nobody else can reach them.
    for (ThreadActivationEntry& entry : *m_ActivationQueue)
        if (entry.object != nullptr)
            DeleteObjectInternalNoLock(entry.object);
    // Before the pool, which owns the memory of the queue's nodes.
    ENGINE_DELETE(m_ActivationQueue, kMemSerialization);
    ENGINE_DELETE(m_LoadingSet, kMemSerialization);
    ENGINE_DELETE(m_ActivationPool, kMemPoolAlloc);
}

// The three arrays run in parallel: one file index selects a file's slot and both of its name
// space maps, so they must always grow together.
void PersistentManager::AddStreamSlot()
{
    m_Streams.emplace_back();
    m_GlobalToLocalNameSpace.emplace_back();
    m_LocalToGlobalNameSpace.emplace_back();
}

// With 3 slots, index 5 adds slots 3, 4 and 5. The index must not be negative: converted to size_t
// it would be huge and the loop would go on adding. Growing may move the slots, so references into
// the arrays must not be kept across this call.
void PersistentManager::EnsureStreamSlot(int index)
{
    while (m_Streams.size() <= size_t(index))
        AddStreamSlot();
}

// Tolerates an empty stack. When the last name space goes, the stack's memory is given up too.
void PersistentManager::PopActiveNameSpace()
{
    if (!m_ActiveNameSpace.empty())
        m_ActiveNameSpace.pop_back();
    if (m_ActiveNameSpace.empty())
        m_ActiveNameSpace.shrink_to_fit();
}

// ==== [paths and streams] =============================================================================
void PersistentManager::SetPathRemap(const std::string& source, const std::string& target)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // Finds the entry or, when there is none, the place where it keeps the table sorted.
    auto found = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), source, LessIgnoringCase);
    const bool exists = found != m_PathRemap.end() && StrICmp(found->first.c_str(), source.c_str()) == 0;
    // An empty target means removal; removing an unknown source does nothing.
    if (target.empty())
    {
        if (exists)
            m_PathRemap.erase(found);
        return;
    }
    // A source already in the table keeps its target. To give it another, remove it first with an
    // empty target.
    if (!exists)
        m_PathRemap.insert(found, std::make_pair(source, target));
}

// The caller must hold the loading lock, and use the result before releasing it: the pointer leads
// into the table, which SetPathRemap may shift.
const std::string* PersistentManager::FindPathRemap(const std::string& path) const
{
    auto found = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path, LessIgnoringCase);
    if (found != m_PathRemap.end() && StrICmp(found->first.c_str(), path.c_str()) == 0)
        return &found->second;
    return nullptr;
}

// An exact remap entry wins and its target is returned as it stands; only paths without one are
// made absolute.
std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    if (const std::string* target = FindPathRemap(path))
        return *target;
    const EngineString absolute = PathToAbsolutePath(path.c_str());
    return std::string(absolute.begin(), absolute.end());
}

// Registers the path if it is new and opens its file on demand, so null means that the file could
// not be opened, not merely that nobody has asked for it yet.
SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, true);
    return index == -1 ? nullptr : GetSerializedFileAtIndex(index);
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // Asks without registering the path. A known path may have an index but no slot yet, hence the
    // range test before the slot is read.
    const int index = FindOrInsertPath(path, false);
    return index >= 0 && size_t(index) < m_Streams.size() && m_Streams[index].stream != nullptr;
}

// The memory paths have their own mutex, so that asking about them does not wait for a load that
// holds the loading lock. Where both are held, the loading lock is taken first.
void PersistentManager::AddMemoryLoadedPath(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryPathMutex);
    m_MemoryLoadedPaths.insert(path);
}

void PersistentManager::RemoveMemoryLoadedPath(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryPathMutex);
    m_MemoryLoadedPaths.erase(path);
}

bool PersistentManager::IsPathLoadedFromMemoryOrCache(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryPathMutex);
    return m_MemoryLoadedPaths.count(path) != 0;
}

// Empties the slot but keeps it, so the file's index, and the instance IDs tied to that index,
// stay valid when it is opened again. The caller holds the loading lock.
void PersistentManager::CloseStream(int index)
{
    StreamNameSpace& slot = m_Streams[index];
    ENGINE_DELETE(slot.stream, kMemSerialization);
    for (ResourceImage*& image : slot.resourceImages.resourceImages)
        ENGINE_DELETE(image, kMemResource);
    slot.loadedFromElsewhere = false;
    m_GlobalToLocalNameSpace[index].clear();
    m_LocalToGlobalNameSpace[index].clear();
}

// Answers true only when an open file was closed.
bool PersistentManager::UnloadStream(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, false);
    if (index < 0 || size_t(index) >= m_Streams.size())
        return false;
    // Cleared even when nothing is open, so that unloading a refused file lets the next lookup try
    // it again.
    m_Streams[index].refused = false;
    if (m_Streams[index].stream == nullptr)
        return false;
    CloseStream(index);
    RemoveMemoryLoadedPath(path);
    return true;
}

void PersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_LoadingMutex);
    int unloaded = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        // A refused file may have been repaired since: the next lookup reads it again.
        m_Streams[i].refused = false;
        if (m_Streams[i].stream == nullptr)
            continue;
        // A file from another location or from memory could not be found again through its
        // registered path, so it stays open until UnloadStream names it.
        if (m_Streams[i].loadedFromElsewhere)
        {
            ++kept;
            continue;
        }
        CloseStream(int(i));
        ++unloaded;
    }
    ConsolePrintf(
        "Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: "
        "%d)\n",
        unloaded, kept, 0);
}

// ==== [opening files] =================================================================================
SerializedFile* PersistentManager::GetSerializedFileAtIndex(int index)
{
    if (index < 0)
        return nullptr;
    // Callers such as GetSerializedFile already hold this mutex, so it has to be one that the same
    // thread can lock again.
    Mutex::AutoLock lock(m_LoadingMutex);
    EnsureStreamSlot(index);
    if (m_Streams[index].stream != nullptr)
        return m_Streams[index].stream;
    if (m_Streams[index].refused)
        return nullptr;

    const std::string path = GetPathAtIndex(index);
    if (path.empty())
        return nullptr;
    // The slot is registered under the logical path, while the file and its resource images are
    // looked for at the remapped one.
    const std::string resolved = RemapToAbsolutePath(path);
    if (!IsFileCreated(resolved.c_str()))
        return nullptr;

    // The built-in resources are read whatever engine version wrote them.
    const int options = m_DefaultOptions | (IsBuiltinResourcePath(path) ? kTransferNoVersionCheck : 0);
    SerializedFile* file = ENGINE_NEW(SerializedFile, kMemSerialization)();
    ResourceImageGroup images;
    // Resource images are optional files beside the main one, named by adding an extension to its
    // path. A kind without a file keeps its empty entry.
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        const std::string imagePath = resolved + "." + kResourceImageExtensions[i];
        if (IsFileCreated(imagePath.c_str()))
            images.resourceImages[i] =
                ENGINE_NEW(ResourceImage, kMemResource)(imagePath, i == kStreamingResourceImage);
    }
    if (!file->InitializeRead(resolved, images, kCacheBlockSize, unsigned(m_CacheBlockCount), options, 0))
    {
        // The file is there but its header refused it: say so, or every object in it would silently
        // come out missing. (Failures past the header log their own message.) A failure to open it at all
        // may pass (out of descriptors), so only a file that was read and refused is not read again.
        if (const char* rejection = file->GetHeaderRejection())
            ErrorString(Format("Failed to read file '%s' because %s.", resolved.c_str(), rejection));
        m_Streams[index].refused = file->WasFileOpened();
        // The slot has not taken over the file or the images yet, so both must be deleted here.
        ENGINE_DELETE(file, kMemSerialization);
        for (ResourceImage*& image : images.resourceImages)
            ENGINE_DELETE(image, kMemResource);
        return nullptr;
    }
    // From here the slot owns the file and its images. It must be filled before RegisterNameSpace,
    // which reads the file from it.
    m_Streams[index].stream = file;
    m_Streams[index].resourceImages = images;
    m_Streams[index].loadedFromElsewhere = false;
    RegisterNameSpace(index);
    return file;
}

// Builds the two maps that translate between the file numbers used inside this file and the
// manager's own indices. If file 7 refers to files 3 and 9, local 0, 1 and 2 stand for 7, 3 and 9,
// and the other map holds the reverse.
void PersistentManager::RegisterNameSpace(int index)
{
    // Registering the external references may grow the slot arrays: index them afresh each time.
    const SerializedFile& file = *m_Streams[index].stream;
    // Only ever raised, so reopening a file with fewer objects does not lower it.
    m_Streams[index].highestID = std::max(m_Streams[index].highestID, file.GetHighestID());
    const dynamic_block_vector<FileIdentifier>& externals = file.GetExternalRefs();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const int global = FindOrInsertFileIdentifier(externals[i], true);
        // The local number stays unmapped, and references through it convert to instance ID 0.
        if (global < 0)
            continue;
        EnsureStreamSlot(global);
        // Shifted by one because local number 0 is the file itself.
        m_GlobalToLocalNameSpace[index][global] = SInt32(i + 1);
        m_LocalToGlobalNameSpace[index][SInt32(i + 1)] = global;
    }
    // Written after the loop, so that a file listed among its own external references still gets
    // local number 0.
    m_GlobalToLocalNameSpace[index][index] = 0;
    m_LocalToGlobalNameSpace[index][0] = index;
}

// Opens the file at filePath but registers it under path, so that references to path find it. No
// resource images are looked for. The path stays registered even when opening fails.
bool PersistentManager::OpenFromElsewhere(const std::string& path, const std::string& filePath, int options,
                                          UInt32 readOffset, bool complainWhenOpen)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, true);
    if (index < 0)
        return false;
    EnsureStreamSlot(index);
    // An open file is never replaced, because objects may still have to be read from it.
    if (m_Streams[index].stream != nullptr)
    {
        if (complainWhenOpen)
            ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(filePath.c_str()))
        return false;
    SerializedFile* file = ENGINE_NEW(SerializedFile, kMemSerialization)();
    const bool opened = file->InitializeRead(filePath, ResourceImageGroup(), kCacheBlockSize,
                                             unsigned(m_CacheBlockCount), options, readOffset);
    return AdoptStreamFromElsewhere(index, path, file, opened);
}

// Takes ownership of file either way: it is deleted when opening failed and handed to the slot
// otherwise. The slot must be empty, which the callers check under the same lock.
bool PersistentManager::AdoptStreamFromElsewhere(int index, const std::string& path, SerializedFile* file,
                                                 bool opened)
{
    if (!opened)
    {
        ENGINE_DELETE(file, kMemSerialization);
        return false;
    }
    m_Streams[index].stream = file;
    // Makes UnloadUnusedStreams pass this file over.
    m_Streams[index].loadedFromElsewhere = true;
    m_Streams[index].refused = false;
    RegisterNameSpace(index);
    AddMemoryLoadedPath(path);
    return true;
}

// Fixes the options and the offset, and reports an error when the path is already open;
// LoadCachedFile leaves both to its caller and fails silently in that case.
bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& filePath)
{
    return OpenFromElsewhere(path, filePath, kTransferFromSerializedFile, 0, true);
}

bool PersistentManager::LoadCachedFile(const std::string& path, const std::string& filePath, int options,
                                       UInt32 readOffset)
{
    return OpenFromElsewhere(path, filePath, options, readOffset, false);
}

bool PersistentManager::LoadFromMemory(const std::string& path, UInt8** blocks, UInt32 readOffset,
                                       UInt32 size)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, true);
    if (index < 0)
        return false;
    EnsureStreamSlot(index);
    // Replacing an open file would lose it and every object still to be read from it.
    if (m_Streams[index].stream != nullptr)
        return false;
    // Built without m_DefaultOptions, unlike the options of a file opened by its path.
    const int options =
        kTransferFromSerializedFile | (IsBuiltinResourcePath(path) ? kTransferNoVersionCheck : 0);
    SerializedFile* file = ENGINE_NEW(SerializedFile, kMemSerialization)();
    const bool opened = file->InitializeMemory(RemapToAbsolutePath(path), blocks, size, readOffset, options);
    return AdoptStreamFromElsewhere(index, path, file, opened);
}

// ==== [identifiers and instance IDs] ==================================================================
int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int localIdentifierInFile)
{
    // The file is not opened and need not exist: registering the path is enough to give the object
    // an instance ID, and the object is read when someone asks for it.
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, true);
    if (index >= 0)
        EnsureStreamSlot(index);
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier{index, localIdentifierInFile});
}

// Reads the reference relative to the file on top of the name space stack. With file 7 active and
// its local number 1 standing for file 3, {1, 42} gives the instance ID of object 42 in file 3. It
// takes no lock itself.
void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(
    const LocalSerializedObjectIdentifier& identifier, SInt32& instanceID)
{
    // Set first, so that each early return leaves a null reference.
    instanceID = 0;
    if (identifier.localIdentifierInFile == 0 || m_ActiveNameSpace.empty())
        return;
    const int current = m_ActiveNameSpace.back();
    int global = current;
    if (identifier.localSerializedFileIndex != 0)
    {
        const IndexMap& localToGlobal = m_LocalToGlobalNameSpace[current];
        auto found = localToGlobal.find(identifier.localSerializedFileIndex);
        if (found == localToGlobal.end())
            return;
        global = found->second;
    }
    instanceID = m_Remapper->GetOrCreateInstanceID(
        SerializedObjectIdentifier{global, identifier.localIdentifierInFile});
}

// The reverse conversion, again relative to the active file. Unlike the other direction it may
// change that file, by adding an external reference. A null or unknown ID gives {0, 0}.
void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(
    SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier global;
    if (instanceID == 0 || m_ActiveNameSpace.empty() ||
        !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, global))
        return;
    const int current = m_ActiveNameSpace.back();
    IndexMap& globalToLocal = m_GlobalToLocalNameSpace[current];
    auto found = globalToLocal.find(global.serializedFileIndex);
    SInt32 localFileIndex;
    if (found != globalToLocal.end())
        localFileIndex = found->second;
    else
    {
        // A file the current one did not refer to yet becomes its next external reference.
        SerializedFile* file = m_Streams[current].stream;
        if (file == nullptr)
            return;
        file->AddExternalRef(GetFileIdentifierAtIndex(global.serializedFileIndex));
        // Local numbers start at 1, so the new entry's number equals the count after adding: a
        // file with 2 references gets number 3.
        localFileIndex = SInt32(file->GetExternalRefs().size());
        // Both maps are updated, so that the next reference to the same file reuses this number
        // instead of adding another entry.
        m_GlobalToLocalNameSpace[current][global.serializedFileIndex] = localFileIndex;
        m_LocalToGlobalNameSpace[current][localFileIndex] = global.serializedFileIndex;
    }
    identifier.localSerializedFileIndex = localFileIndex;
    identifier.localIdentifierInFile = global.localIdentifierInFile;
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(SInt32 instanceID,
                                                               SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

SInt32 PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    return m_Remapper->GetOrCreateInstanceID(identifier);
}

// Fills identifier as well, which callers need to find the object inside the file, and opens the
// file if necessary. Null means the ID is unknown, belongs to no file, or its file cannot be
// opened.
SerializedFile* PersistentManager::FileOfInstanceID(int instanceID, SerializedObjectIdentifier& identifier)
{
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) ||
        identifier.serializedFileIndex == -1)
        return nullptr;
    return GetSerializedFileAtIndex(identifier.serializedFileIndex);
}

// Answers -1 when the file cannot be opened or does not hold the object; may open the file to find
// out.
int PersistentManager::GetSerializedClassID(const std::string& path, int localIdentifierInFile)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    SerializedFile* file = GetSerializedFile(path);
    if (file == nullptr || !file->IsAvailable(localIdentifierInFile))
        return -1;
    return file->GetClassID(localIdentifierInFile);
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    // Asked first, because an object that a thread has read or is reading needs no look at its
    // file.
    if (IsThreadLoadedOrLoading(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FileOfInstanceID(instanceID, identifier);
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return false;
    // The class is checked without reading the object: an unregistered or abstract one could not
    // be created, so the object does not count as available.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    return rtti != nullptr && !rtti->isAbstract;
}

// Covers only objects that already have an instance ID. Results are added to the list without
// clearing it.
void PersistentManager::FindInstanceIDsOfClass(int classID, std::vector<SInt32>& instanceIDs)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    std::vector<SInt32> ofFile;
    // The count is read afresh on every pass and no reference to a slot is kept, because opening a
    // file below may add slots for its external references.
    for (size_t index = 0; index < m_Streams.size(); ++index)
    {
        ofFile.clear();
        m_Remapper->GetInstanceIDsOfFile(SInt32(index), ofFile);
        for (SInt32 instanceID : ofFile)
        {
            // A loaded object answers for itself; only for the others is the class number in the
            // file consulted.
            if (const Object* object = Object::IDToPointer(instanceID))
            {
                if (object->IsDerivedFrom(classID))
                    instanceIDs.push_back(instanceID);
                continue;
            }
            SerializedObjectIdentifier identifier;
            SerializedFile* file = FileOfInstanceID(instanceID, identifier);
            if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
                continue;
            const int fileClassID = file->GetClassID(identifier.localIdentifierInFile);
            // The file's number is data: only a registered class inside the derivation table is asked.
            if (Object::ClassIDToRTTI(fileClassID) != nullptr &&
                unsigned(fileClassID) < Object::GetMaximumClassID() &&
                Object::IsDerivedFromClassID(fileClassID, classID))
                instanceIDs.push_back(instanceID);
        }
    }
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>* instanceIDs)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, false);
    if (index >= 0)
        m_Remapper->GetLoadedInstanceIDsOfFile(index, *instanceIDs);
}

// Forgets the instance IDs only; an open file stays open. False means that the path was never
// registered.
bool PersistentManager::RemoveInstanceIDsOfPath(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadingMutex);
    const int index = FindOrInsertPath(path, false);
    if (index < 0)
        return false;
    m_Remapper->RemoveCompleteFile(index, nullptr);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, int mode)
{
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    // A loaded object that is not persistent has nothing to undo. An ID without a loaded object
    // goes on, since its mapping may still exist.
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_LoadingMutex);
    SerializedObjectIdentifier identifier;
    // Has to come before RemoveInstanceID, because FileOfInstanceID needs the mapping to find the
    // file. This may open the file.
    if (mode == 1)
    {
        if (SerializedFile* file = FileOfInstanceID(instanceID, identifier))
            file->MarkObjectDestroyed(identifier.localIdentifierInFile);
    }
    m_Remapper->RemoveInstanceID(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DoneLoadingManagers()
{
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        // A floor, never a reduction: 312 becomes 10000, while 15000 stays.
        if (m_Remapper->GetHighestInstanceID() < 10000)
            m_Remapper->SetHighestInstanceID(10000);
    }
    Object::DoneLoadingManagers();
}

// ==== [reading on the main thread] ====================================================================
void PersistentManager::ReadObjectFromFile(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                           int instanceID, ObjectCreationMode mode, bool isPersistent,
                                           Object** object)
{
    // References inside the object are numbered relative to its own file, so that file must be on
    // top of the stack during the read. A nested read pushes its own file and pops it again.
    // Callers hold the loading lock.
    PushActiveNameSpace(identifier.serializedFileIndex);
    file.ReadObject(identifier.localIdentifierInFile, instanceID, mode, isPersistent, nullptr, nullptr,
                    object);
    PopActiveNameSpace();
}

Object* PersistentManager::ReadAndActivateObject(int instanceID)
{
    // The awake runs with no persistent-manager lock held, so that it may load further objects while the
    // loading thread waits for the main thread.
    Object* object = nullptr;
    AwakeFromLoadMode awakeMode = kDidLoadFromDisk;
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        bool queued = false;
        // An object that a loading thread has finished is taken over rather than read a second
        // time. The flag decides, not the pointer: a queued entry without an object is not read
        // again here.
        object = TakeThreadedObject(instanceID, queued);
        if (queued)
            awakeMode = kDidLoadThreaded;
        else
        {
            SerializedObjectIdentifier identifier;
            SerializedFile* file = FileOfInstanceID(instanceID, identifier);
            if (file == nullptr)
                return nullptr;
            ReadObjectFromFile(*file, identifier, instanceID, kCreateObjectDefault, true, &object);
        }
    }
    if (object != nullptr)
        AwakeObjectFromLoad(*object, awakeMode);
    return object;
}

// Reads the stored data into the existing object, which keeps its address and instance ID. Both
// failures are reported before the object is touched.
bool PersistentManager::ReloadFromDisk(Object& object)
{
    {
        Mutex::AutoLock lock(m_LoadingMutex);
        SerializedObjectIdentifier identifier;
        if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(object.GetInstanceID(), identifier) ||
            identifier.serializedFileIndex == -1)
        {
            ErrorString("Trying to reload asset from disk that is not stored on disk");
            return false;
        }
        SerializedFile* file = GetSerializedFileAtIndex(identifier.serializedFileIndex);
        if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        {
            ErrorString("Trying to reload asset but can't find object on disk");
            return false;
        }
        // A target that is already set makes the read fill this object; ReadAndActivateObject
        // passes a null one to have an object created.
        Object* target = &object;
        ReadObjectFromFile(*file, identifier, object.GetInstanceID(), kCreateObjectDefault, true, &target);
    }
    // Runs after the lock is released, for the same reason as in ReadAndActivateObject.
    AwakeObjectFromLoad(object, kDidLoadFromDisk);
    return true;
}
