#pragma once
// PersistentManager: owns every open serialized file of the running player and is the only place
// where an object that lives in a file gets its instance ID.
//
// Index
//   - ProgressInfo: the progress record of the loaders
//   - SerializedObjectIdentifier, Remapper: (path index, local identifier) <-> instance ID
//   - ThreadActivationEntry: one object read off the main thread, awaiting integration
//   - class PersistentManager
//       path registry (abstract, the player's subclass implements it)
//       paths and streams: lazy opening, path redirection, opening from memory or other files
//       identifiers and instance IDs
//       reading on the main thread
//       reading on the loading thread, integration on the main thread (PersistentManagerThreaded.cpp)
//   - GetPersistentManager and the free functions the rest of the engine calls
//
// Locks, always taken in this order: the loading mutex (recursive; guards the registry, the stream
// slots, the name spaces and the remapper), the integration mutex (guards the activation queue, the
// loading set and the integration-allowed flag), the object lock (Object.h); the memory-path mutex is
// innermost. The main thread only try-locks the integration mutex when it integrates per frame, and
// calls AwakeFromLoad with no persistent-manager lock held.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/Persistent/LoadingSetHash.h"
#include "Runtime/Serialize/Persistent/PersistentPoolAllocator.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/DenseHashMap.h"

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class AwakeFromLoadQueue;
class MemoryPool;

// ==== ProgressInfo ======================================================================================
// Handed to the threaded loaders by the level and bundle loaders; each object read (or skipped) is one
// step.
struct ProgressInfo
{
    float* target = nullptr; // receives done x maximum / total after each step (1 when total is 0)
    float maximum = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    void Step();
};

// Called by every step, on the stepping thread, once the target holds the new value: tests follow a
// load object by object through it. Null (none) unless a test sets one.
typedef void ProgressStepObserver(const ProgressInfo& progress);
void SetProgressStepObserver(ProgressStepObserver* observer);

// ==== Remapper ==========================================================================================
// An object named by its file's global path index and its local identifier in that file.
struct SerializedObjectIdentifier
{
    SInt32 serializedFileIndex = -1;
    SInt32 localIdentifierInFile = 0;

    bool operator<(const SerializedObjectIdentifier& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& other) const
    {
        return serializedFileIndex == other.serializedFileIndex &&
               localIdentifierInFile == other.localIdentifierInFile;
    }
};

// Hands out the instance IDs of file objects (2, 4, 6, ... in the order identifiers are first seen) and
// maps them both ways. Both maps always hold the same pairs. Not locked: the persistent manager's
// loading mutex guards it.
class Remapper
{
public:
    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // Path index -1: 0. Inside an active preallocated range of the path: first + 2 x local identifier
    // for identifiers 1 to the range's largest, 0 for any other, nothing stored. Otherwise the known
    // ID, or a new one (highest + 2).
    SInt32 GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // False, and (-1, 0), when the ID is neither known nor inside the active preallocated range.
    bool InstanceIDToSerializedObjectIdentifier(SInt32 instanceID,
                                                SerializedObjectIdentifier& identifier) const;
    bool IsInstanceIDKnown(SInt32 instanceID) const;
    void RemoveInstanceID(SInt32 instanceID);
    // Forgets every identifier of the path index; their IDs are appended to the output when given.
    void RemoveCompleteFile(SInt32 serializedFileIndex, std::vector<SInt32>* instanceIDs);
    // The IDs of the path index whose objects are in the instance-ID table.
    void GetLoadedInstanceIDsOfFile(SInt32 serializedFileIndex, std::set<SInt32>& instanceIDs) const;
    // Every known ID of the path index, in local-identifier order.
    void GetInstanceIDsOfFile(SInt32 serializedFileIndex, std::vector<SInt32>& instanceIDs) const;

    SInt32 GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(SInt32 highest) { m_HighestInstanceID = highest; }

    // The contiguous range of a file read with preallocation (level files): first = highest + 2,
    // last = highest = first + 2 x largestLocalIdentifier. Answered by arithmetic while active.
    SInt32 PreallocateRange(SInt32 serializedFileIndex, SInt32 largestLocalIdentifier);
    void ClearPreallocatedRange();
    bool IsInPreallocatedRange(SInt32 instanceID) const;
    SInt32 GetPreallocatedFirst() const { return m_PreallocatedFirst; }
    SInt32 GetPreallocatedLast() const { return m_PreallocatedLast; }
    SInt32 GetPreallocatedPathIndex() const { return m_PreallocatedPathIndex; }

    size_t GetKnownCount() const { return m_InstanceIDToIdentifier.size(); }

private:
    // The nodes of both maps. Block size: a red-black node header (four words) plus the 12-byte value;
    // 28 bytes with 32-bit pointers, 48 on 64-bit.
    MemoryPool* m_Pool;
    typedef std::pair<const SerializedObjectIdentifier, SInt32> IdentifierToIDValue;
    typedef std::pair<const SInt32, SerializedObjectIdentifier> IDToIdentifierValue;
    std::map<SerializedObjectIdentifier, SInt32, std::less<SerializedObjectIdentifier>,
             PersistentPoolAllocator<IdentifierToIDValue>>
        m_IdentifierToInstanceID;
    std::map<SInt32, SerializedObjectIdentifier, std::less<SInt32>,
             PersistentPoolAllocator<IDToIdentifierValue>>
        m_InstanceIDToIdentifier;

    SInt32 m_HighestInstanceID = 0; // the last ID handed out
    SInt32 m_PreallocatedFirst = 0;
    SInt32 m_PreallocatedLast = 0;
    SInt32 m_PreallocatedPathIndex = -1; // -1: no range is active
};

// ==== ThreadActivationEntry =============================================================================
// An object read off the main thread. The object pointer is null while the read runs and stays null when
// it produced nothing; completed is set once the read and AwakeFromLoadThreaded have finished.
struct ThreadActivationEntry
{
    SInt32 instanceID = 0;
    // Taken while the object is still in the cache from its read: handing a level of cold objects
    // to an awake queue would otherwise miss the cache once per object.
    SInt32 classID = 0;
    Object* object = nullptr;
    // Stored with release by the reading thread, loaded with acquire by the others: once it reads true,
    // the object and everything its read and threaded awake wrote are visible.
    std::atomic<bool> completed{false};
};

// ==== PersistentManager =================================================================================
class PersistentManager
{
public:
    // Options are the player's default transfer options (the player passes 0); cacheBlockCount is the
    // number of cache blocks each file reader keeps (the player passes 2). Stores itself as the global
    // persistent manager, installs the object model's hooks and the identifier remapper, and registers
    // the standard type conversions of the safe reader.
    PersistentManager(int options, int cacheBlockCount);
    // Closes every file, uninstalls the hooks and clears the global pointer.
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // ---- path registry (virtual, in slot order after the destructor) -----------------------------------
    // The path index of an external reference; -1 when unknown and not created.
    virtual int FindOrInsertFileIdentifier(const FileIdentifier& identifier, bool create) = 0;
    // The path index of a path; -1 when unknown and not created. A new path must be followed by
    // AddStreamSlot (the index is the number of registered paths before it).
    virtual int FindOrInsertPath(const std::string& path, bool create) = 0;
    // The path as first registered; empty for an index that is not registered.
    virtual std::string GetPathAtIndex(int index) = 0;
    virtual FileIdentifier GetFileIdentifierAtIndex(int index) = 0;

    // ---- locks ------------------------------------------------------------------------------------------
    // The loading mutex, for callers that chain several calls (level loader, asset bundles, caches).
    void Lock() { m_LoadingMutex.Lock(); }
    void Unlock() { m_LoadingMutex.Unlock(); }
    Mutex& GetLoadingMutex() { return m_LoadingMutex; }
    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }

    // ---- paths and streams ------------------------------------------------------------------------------
    // Empty target: removes the redirection of source. Otherwise inserts it; an existing redirection
    // of the same source (compared ignoring ASCII case) stays unchanged.
    void SetPathRemap(const std::string& source, const std::string& target);
    // The redirection's target when there is one, else the path made absolute.
    std::string RemapToAbsolutePath(const std::string& path);
    // The file at the path index, opened on first use; null when it cannot be opened (no message).
    // The caller holds the loading mutex.
    SerializedFile* GetSerializedFileAtIndex(int index);
    // FindOrInsertPath (path, true) then GetSerializedFileAtIndex. The caller holds the loading mutex.
    SerializedFile* GetSerializedFile(const std::string& path);
    bool IsStreamLoaded(const std::string& path);
    // Open the file registered under `path` from another location; true on success.
    bool LoadExternalStream(const std::string& path, const std::string& filePath);
    bool LoadCachedFile(const std::string& path, const std::string& filePath, int options, UInt32 readOffset);
    // blocks: 102400-byte memory blocks holding the file's bytes (they stay the caller's and must
    // outlive the open file). The caller makes sure the path is not open yet.
    bool LoadFromMemory(const std::string& path, UInt8** blocks, UInt32 readOffset, UInt32 size);
    // Closes the file; its instance IDs stay, so handles into it reopen it on demand.
    bool UnloadStream(const std::string& path);
    // Closes every file opened from its own path on disk (not those from memory, other or cache files).
    void UnloadUnusedStreams();
    bool IsPathLoadedFromMemoryOrCache(const std::string& path);

    // ---- identifiers and instance IDs -------------------------------------------------------------------
    int GetInstanceIDFromPathAndFileID(const std::string& path, int localIdentifierInFile);
    // The PPtr conversions during a read or write: no lock of their own (the reader holds the loading
    // mutex); they need the file being read or written pushed on the name-space stack.
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                     SInt32& instanceID);
    void InstanceIDToLocalSerializedObjectIdentifier(SInt32 instanceID,
                                                     LocalSerializedObjectIdentifier& identifier);
    // Locked lookups of the remapper.
    bool InstanceIDToSerializedObjectIdentifier(SInt32 instanceID, SerializedObjectIdentifier& identifier);
    SInt32 SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    // The class ID the file lists for the object; -1 when the file cannot be opened or the object is
    // not listed or destroyed.
    int GetSerializedClassID(const std::string& path, int localIdentifierInFile);
    bool IsObjectAvailable(int instanceID);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>* instanceIDs);
    // Appends the instance IDs handed out for objects of the class or a subclass, loaded or not: the
    // class of an object in memory is its own, that of one not loaded is what its file lists (files
    // are opened for it; objects a file does not hold or marks destroyed are left out). Main thread.
    void FindInstanceIDsOfClass(int classID, std::vector<SInt32>& instanceIDs);
    // Forgets every instance ID of the path; false when the path is not registered.
    bool RemoveInstanceIDsOfPath(const std::string& path);
    // Mode 1 also marks the object destroyed in its file.
    void MakeObjectUnpersistent(int instanceID, int mode);
    // The global managers have loaded: every later file object gets an ID above 10000.
    void DoneLoadingManagers();
    // The remapper itself; the caller holds the loading mutex.
    Remapper& GetRemapper() { return *m_Remapper; }

    // Name-space stack of the files being read or written (innermost last). The caller holds the
    // loading mutex from push to pop.
    void PushActiveNameSpace(int serializedFileIndex) { m_ActiveNameSpace.push_back(serializedFileIndex); }
    void PopActiveNameSpace();

    // ---- reading on the main thread ---------------------------------------------------------------------
    // The queued object integrated now, or the object read from its file and woken with mode 1; null
    // when it cannot be had.
    Object* ReadAndActivateObject(int instanceID);
    // Re-reads the object from its file into the same object, then AwakeFromLoad with mode 1.
    bool ReloadFromDisk(Object& object);

    // ---- reading off the main thread (PersistentManagerThreaded.cpp) ------------------------------------
    // Reads one object into the activation queue (or answers the one already queued).
    Object* LoadObject(int instanceID);
    // Reads each listed object from its own file; 0 and IDs already loaded or queued are skipped.
    void LoadObjectsThreaded(const SInt32* instanceIDs, int count, ProgressInfo* progress);
    // Reads the listed local identifiers of one file, or all its objects when count is -1 (then
    // *localIdentifiers receives them; it may be null). *instanceIDs receives one ID per identifier (0
    // for one already loaded). With preallocate the IDs are one contiguous range and the objects are
    // not persistent (level files). 0 on success, 1 when the file cannot be opened.
    int LoadFileCompletelyThreaded(const std::string& path, std::vector<SInt32>* localIdentifiers,
                                   std::vector<SInt32>* instanceIDs, int count, bool preallocate,
                                   ProgressInfo* progress);
    // Whether the first count identifiers fit one preallocated range of instance IDs, which must stay
    // within positive IDs: LoadFileCompletelyThreaded refuses a file whose range does not (it is
    // corrupted). The caller holds the loading mutex across this and the read.
    bool FitsPreallocatedRange(const std::vector<SInt32>& localIdentifiers, int count) const;
    // Lets the main thread integrate and returns once the activation queue is empty. Called without the
    // loading mutex.
    void AllowIntegrationAndWait();

    // ---- integration on the main thread -----------------------------------------------------------------
    // Per frame: integrates queued objects until the budget (seconds) is spent, at least one ready one.
    void IntegrateThreadedObjects(float timeBudget);
    // Everything queued, registered under one object lock and woken in awake order.
    void IntegrateAllThreadedObjects();
    // Moves every queued object into the awake queue and empties the activation queue.
    void CopyActivationQueue(AwakeFromLoadQueue& awakeQueue);
    // The loaded hierarchies checked (CheckLoadedHierarchies), then the awake queue's AwakeFromLoadAll
    // with mode 3.
    void AwakeQueueObjects(AwakeFromLoadQueue& awakeQueue);
    // The queued object integrated at once; null when not queued, not completed or read as nothing.
    Object* ActivateThreadedObject(int instanceID);
    bool HasThreadedObjectsToIntegrate();
    // Objects are queued and the loading thread lets the main thread integrate them now.
    bool CanIntegrateThreadedObjectsNow();
    bool IsThreadLoadedOrLoading(int instanceID);

protected:
    // The player's subclass calls this after registering a new path, so that the stream slots and the
    // name-space tables keep one entry per path index.
    void AddStreamSlot();

private:
    // Under the integration mutex, after objects left the activation queue: wakes AllowIntegrationAndWait
    // when none is left.
    void SignalIfActivationQueueEmptied();
    // One per path index.
    struct StreamNameSpace
    {
        SerializedFile* stream = nullptr; // owned; null until opened
        SInt32 highestID = 0;             // largest local identifier seen in the file (never lowered)
        // Owned here: the file itself keeps only pointers to its resource images.
        ResourceImageGroup resourceImages;
        bool loadedFromElsewhere = false; // opened from memory, another path or a cache file
        // The file is there but was refused when read. It is not read again until the stream is unloaded
        // (or unused streams are): every lookup into it (a script's reference, each frame) would read its
        // header again and log anew.
        bool refused = false;
    };
    typedef std::map<SInt32, SInt32> IndexMap; // sorted int -> int

    typedef std::list<ThreadActivationEntry, PersistentPoolAllocator<ThreadActivationEntry>> ActivationQueue;
    // A hash set (the value is unused): a level's read inserts every object's ID once, and a tree node
    // per ID cost a tenth of the loading thread's time. Instance ID 0 names no object and is never read,
    // so it marks the empty buckets.
    typedef DenseHashMap<SInt32, bool, LoadingSetHash> LoadingSet;

    // ---- helpers (PersistentManager.cpp) ----
    // Grows the slot arrays so that the index has an entry.
    void EnsureStreamSlot(int index);
    SerializedFile* OpenFileAtIndex(int index);
    void RegisterNameSpace(int index);
    void CloseStream(int index);
    void AddMemoryLoadedPath(const std::string& path);
    void RemoveMemoryLoadedPath(const std::string& path);
    // The file of the identifier, opened when needed; null when it cannot be had.
    SerializedFile* FileOfInstanceID(int instanceID, SerializedObjectIdentifier& identifier);
    // Reads into *object (produced when null) with the identifier's name space pushed.
    void ReadObjectFromFile(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                            int instanceID, ObjectCreationMode mode, bool isPersistent, Object** object);
    bool OpenFromElsewhere(const std::string& path, const std::string& filePath, int options,
                           UInt32 readOffset, bool complainWhenOpen);
    // The file opened from memory, another path or a cache file becomes the slot's stream; a failed
    // open is deleted.
    bool AdoptStreamFromElsewhere(int index, const std::string& path, SerializedFile* file, bool opened);
    const std::string* FindPathRemap(const std::string& path) const;

    // ---- helpers (PersistentManagerThreaded.cpp) ----
    // A fresh queue entry for the ID, which joins the loading set. With onlyOnce an ID already in the set
    // gets none (null): the test and the entry take one lock and one search of the set.
    ThreadActivationEntry* CreateThreadActivationEntry(int instanceID, bool onlyOnce);
    void ZeroLoadedInstanceIDs(SInt32* instanceIDs, int count);
    // Reads one object into a fresh queue entry, wakes it threaded and marks the entry completed. With
    // onlyOnce an object already in the loading set is not read again (null).
    Object* ReadObjectThreaded(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                               int instanceID, bool isPersistent, bool onlyOnce = false);
    void ClearLoadingSet();
    // Makes room for `count` more IDs at once, so that a whole file's IDs do not rebuild the set at
    // every doubling.
    void ReserveLoadingSet(int count);
    // Removes the first queued entry of the ID and registers its object (the caller wakes it). queued
    // tells whether there was an entry; a not completed one stays, with an error, and gives null.
    Object* TakeThreadedObject(int instanceID, bool& queued);

    std::vector<StreamNameSpace> m_Streams;         // indexed by path index
    std::vector<IndexMap> m_GlobalToLocalNameSpace; // per path index: global path index -> local file ID
    std::vector<IndexMap> m_LocalToGlobalNameSpace; // per path index: local file ID -> global path index
    Remapper* m_Remapper;                           // owned
    // (source, target), sorted by source ignoring ASCII case.
    std::vector<std::pair<std::string, std::string>> m_PathRemap;
    int m_DefaultOptions;
    int m_CacheBlockCount;
    std::deque<SInt32> m_ActiveNameSpace;      // path indices of the files being read, innermost last
    std::set<std::string> m_MemoryLoadedPaths; // guarded by the memory-path mutex

    Mutex m_LoadingMutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryPathMutex;

    // Signalled by the main thread when it takes the last object out of the activation queue, so that
    // AllowIntegrationAndWait goes on at once instead of at the end of its 0.1 s sleep.
    Semaphore m_ActivationQueueEmptied;

    // ---- guarded by the integration mutex ----
    bool m_AllowIntegration = false;
    MemoryPool* m_ActivationPool; // nodes of the activation queue
    ActivationQueue* m_ActivationQueue;
    LoadingSet* m_LoadingSet; // IDs being read by the current threaded load
};

// ==== global access =====================================================================================
PersistentManager& GetPersistentManager();
// Null before the player creates it and after it is deleted.
PersistentManager* GetPersistentManagerPtr();

// The built-in resources file: registered under this name, redirected into the data folder at start-up.
extern const char* const kResourcePath;            // "library/zelta default resources"
extern const char* const kBuiltinResourceFileName; // "Resources/zelta default resources"
// Whether a registered path names the built-in resources file (ASCII case ignored).
bool IsBuiltinResourcePath(const std::string& path);
