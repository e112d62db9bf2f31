// The class registry: one record per class, the name map, the derivation bit matrix, the class
// callbacks and Object::Produce.
//
// Sections: storage and its start-up pair / class callbacks / registration and the matrix /
// lookups / Produce
#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StartupOrder.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <map>

// ==== storage and its start-up pair =======================================================================

namespace
{
// Compares the characters, not the addresses, so a caller's own string finds a key that lives
// inside a class record.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Ordered by class ID: the last entry gives InitializeAllClasses the highest ID, and
// FindAllDerivedClasses lists its results in ascending order.
typedef std::map<int, Object::RTTI, std::less<int>,
                 stl_allocator<std::pair<const int, Object::RTTI>, kMemBaseObjectId>>
    RTTIMap;
// Keyed by the record's own name storage (map nodes never move), so no name is copied.
typedef std::map<const char*, int, CStringLess,
                 stl_allocator<std::pair<const char* const, int>, kMemBaseObjectId>>
    NameToClassIDMap;

// The members are destroyed in reverse order, so the name keys go before the record strings they
// point into. Keep records declared ahead of names.
struct ClassTables
{
    RTTIMap records;
    NameToClassIDMap names;
    dynamic_array<UInt32> registered{kMemBaseObject}; // bit per class ID below the maximum
    dynamic_array<UInt32> matrix{kMemBaseObject};     // bit (base + derived * maximum)
    // The records by class ID, for the look-up made for every object produced or listed: sized once
    // for every possible class ID (map nodes never move), so that it never moves either.
    dynamic_array<Object::RTTI*> byClassID{kMemBaseObject};
};

// Null until InitializeClassTables has run; RegisterClass and the lookups test for that and then
// do nothing or answer "not found".
ClassTables* s_Tables = nullptr;
// Kept apart from ClassTables so that callbacks can be recorded whether or not the tables exist
// yet.
dynamic_array<ClassCallbacks>* s_ClassCallbacks = nullptr; // indexed by class ID; made on first use

void InitializeClassTables()
{
    s_Tables = ENGINE_NEW(ClassTables, kMemBaseObject)();
    // One slot for each ID that RegisterClass lets through, so its write to byClassID needs no
    // further range check.
    s_Tables->byClassID.resize(size_t(1) << Object::kCachedClassIDBits, nullptr);
}

void CleanupClassTables()
{
    ENGINE_DELETE(s_Tables, kMemBaseObject);
}

// The upper bits of the index pick the word and the lower five the bit: index 70 is bit 6 of word
// 2. The array must already be large enough.
void SetBit(dynamic_array<UInt32>& bits, unsigned index)
{
    bits[index >> 5] |= 1u << (index & 31);
}

// Has static storage because ClassIDToString hands out a reference to it for unknown classes.
const std::string kEmptyClassName;

// What SetMaximumClassID asked for; InitializeAllClasses turns it into Object::s_MaximumClassID, which
// changes only together with the matrix so that the inline derivation test never reads past it.
unsigned s_PresetMaximumClassID = 0;
} // namespace

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairObjectTables, InitializeClassTables, CleanupClassTables);

// A null matrix goes with a maximum of 0, which makes FindAllDerivedClasses return at once before
// InitializeAllClasses has run.
const UInt32* Object::s_DerivationMatrix = nullptr;
unsigned Object::s_MaximumClassID = 0;

// ==== class callbacks =====================================================================================

void RegisterInitializeClassCallback(int classID, ClassCallbackFunction registerClass,
                                     ClassCallbackFunction initializeClass,
                                     ClassCallbackFunction postInitializeClass,
                                     ClassCallbackFunction cleanupClass)
{
    // The ID becomes an array index below, so a negative or oversized one is reported and dropped
    // first.
    if (classID < 0 || classID >= (1 << Object::kCachedClassIDBits))
    {
        ErrorString(Format("ClassID: %d is outside the range of class IDs", classID));
        return;
    }
    if (s_ClassCallbacks == nullptr)
        s_ClassCallbacks = ENGINE_NEW(dynamic_array<ClassCallbacks>, kMemBaseObject)(kMemBaseObject);
    // Gaps between IDs are filled with four null callbacks. Growing may move the slots, so a
    // pointer from GetClassCallbacks must not be held across another registration.
    if (s_ClassCallbacks->size() < size_t(classID) + 1)
        s_ClassCallbacks->resize(size_t(classID) + 1, ClassCallbacks{});

    ClassCallbacks& slot = (*s_ClassCallbacks)[classID];
    // A slot counts as taken as soon as one of its callbacks is set; an entry recorded with four
    // nulls cannot be told from a gap.
    if (slot.registerClass != nullptr || slot.initializeClass != nullptr ||
        slot.postInitializeClass != nullptr || slot.cleanupClass != nullptr)
        DebugStringToFile(Format("ClassID: %d is already registered. ClassID's have to be unique", classID),
                          0, __FILE__, __LINE__, kFatalError);
    slot = ClassCallbacks{registerClass, initializeClass, postInitializeClass, cleanupClass};
}

const ClassCallbacks* GetClassCallbacks(int classID)
{
    if (s_ClassCallbacks == nullptr || classID < 0 || size_t(classID) >= s_ClassCallbacks->size())
        return nullptr;
    return &(*s_ClassCallbacks)[classID];
}

// Safe to repeat: once the class has a record the call returns early. An ID without a recorded
// callback is left unregistered.
void RegisterClassByIDIfNeeded(int classID)
{
    if (Object::ClassIDToRTTI(classID) != nullptr)
        return;
    const ClassCallbacks* callbacks = GetClassCallbacks(classID);
    if (callbacks != nullptr && callbacks->registerClass != nullptr)
        callbacks->registerClass();
}

namespace
{
// Calls one callback of every slot in ascending class ID. The size is read again after each call:
// a callback may record further classes.
void CallEveryClassCallback(ClassCallbackFunction ClassCallbacks::*which)
{
    // Works by index and copies the callback out before calling it, because a callback that
    // records another class may make the array grow and move.
    for (size_t i = 0; s_ClassCallbacks != nullptr && i < s_ClassCallbacks->size(); ++i)
    {
        ClassCallbackFunction callback = (*s_ClassCallbacks)[i].*which;
        if (callback != nullptr)
            callback();
    }
}
} // namespace

// ==== registration and the matrix =========================================================================

void Object::RegisterClass()
{
    // The base ID -1 matches no record, so Object's base is null and every walk up the ancestors
    // can end here. With no factory, Produce answers null for it.
    RegisterClass(ClassID(Object), -1, "Object", int(sizeof(Object)), nullptr, true);
}

void Object::RegisterClass(int classID, int baseClassID, const std::string& name, int size,
                           FactoryFunction* factory, bool isAbstract)
{
    if (s_Tables == nullptr)
        return;
    if (classID < 0 || classID >= (1 << kCachedClassIDBits))
    {
        ErrorString(Format("ClassID: %d is outside the range of class IDs", classID));
        return;
    }
    std::pair<RTTIMap::iterator, bool> inserted = s_Tables->records.insert(std::make_pair(classID, RTTI()));
    if (!inserted.second)
        return; // the first registration stays
    RTTI& record = inserted.first->second;
    s_Tables->byClassID[size_t(classID)] = &record;
    // The base is resolved once, here, so it has to be registered before its derived classes. A
    // base that is not found leaves null, and the ancestor chain then stops at this class.
    record.base = ClassIDToRTTI(baseClassID);
    record.factory = factory;
    record.classID = classID;
    record.className = name;
    record.size = size;
    record.isAbstract = isAbstract;
    // The key is the record's own character buffer, so className must not change after this. If
    // two classes share a name, the first one keeps the entry.
    s_Tables->names.insert(std::make_pair(record.className.c_str(), classID));
}

// Takes effect only when InitializeAllClasses runs next; until then GetMaximumClassID still
// answers the old value.
void Object::SetMaximumClassID(unsigned maximum)
{
    s_PresetMaximumClassID = maximum;
}

unsigned Object::GetMaximumClassID()
{
    return s_MaximumClassID;
}

namespace
{
// Generated type trees record byte offsets only inside the object's registered size.
int RegisteredObjectSize(int classID)
{
    // An unregistered class answers size 0.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr ? rtti->size : 0;
}
} // namespace

// The steps depend on each other: the callbacks must have filled the records before the highest ID
// is known, and the matrix is sized from that ID. Classes registered later get a record but no
// matrix row until this runs again.
void Object::InitializeAllClasses()
{
    SetTypeTreeObjectSizeFunction(&RegisteredObjectSize);
    CreateInstanceIDTableIfNeeded();
    CallEveryClassCallback(&ClassCallbacks::registerClass);
    if (s_Tables == nullptr)
        return;

    // The map is ordered, so its last key is the highest ID: with 220 as the highest, 221 is
    // needed.
    const unsigned needed = s_Tables->records.empty() ? 0u : unsigned(s_Tables->records.rbegin()->first) + 1;
    // A preset of 0 means none was given. A preset above the need is kept and only leaves empty
    // rows.
    if (s_PresetMaximumClassID == 0)
        s_PresetMaximumClassID = needed;
    else if (s_PresetMaximumClassID < needed)
        DebugStringToFile("Predefined maximum classID is too low. Please change RegisterMaximumClassID in "
                          "RegisterAllClasses.cpp to the highest possible classID used in a player + 1.",
                          0, __FILE__, __LINE__, kFatalError);

    const unsigned maximum = s_PresetMaximumClassID;
    // Widened before multiplying so the square cannot overflow 32 bits. A maximum of 221 gives
    // 48841 bits, rounded up to 1527 words.
    const size_t matrixWords = (size_t(maximum) * maximum + 31) / 32;
    // Emptied first so that the resize writes zeros to every word; otherwise bits from an earlier
    // run would survive.
    s_Tables->matrix.clear();
    s_Tables->matrix.resize(matrixWords, 0u);
    s_Tables->registered.clear();
    s_Tables->registered.resize((maximum + 31) / 32, 0u);

    for (unsigned i = 0; i < maximum; ++i)
    {
        const RTTI* derived = ClassIDToRTTI(int(i));
        if (derived == nullptr)
            continue;
        SetBit(s_Tables->registered, i);
        // The walk starts at the class itself, so a class counts as derived from itself. With a
        // maximum of 221, class 4 with base 2 sets bit 4 + 4 * 221 = 888 and bit 2 + 4 * 221 =
        // 886, the latter being bit 22 of word 27.
        for (const RTTI* ancestor = derived; ancestor != nullptr; ancestor = ancestor->base)
            if (unsigned(ancestor->classID) < maximum)
                SetBit(s_Tables->matrix, unsigned(ancestor->classID) + i * maximum);
    }
    // Published only after all rows are filled, the pointer and the maximum together, since the
    // maximum is the row length used to index the matrix.
    s_DerivationMatrix = s_Tables->matrix.data();
    s_MaximumClassID = maximum;
}

void Object::CallInitializeClass()
{
    CallEveryClassCallback(&ClassCallbacks::initializeClass);
}

// A separate pass, so a class's post-initialize callback can count on the initialize callbacks of
// all classes having run, once CallInitializeClass has been called.
void Object::CallPostInitializeClass()
{
    CallEveryClassCallback(&ClassCallbacks::postInitializeClass);
}

// The cleanup callbacks run while the callback table and the instance-ID table still exist. The
// class records stay until CleanupClassTables.
void Object::CleanupAllClasses()
{
    CallEveryClassCallback(&ClassCallbacks::cleanupClass);
    ENGINE_DELETE(s_ClassCallbacks, kMemBaseObject);
    DestroyInstanceIDTable();
}

// ==== lookups =============================================================================================

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    // The cast turns a negative ID such as -1 into a huge value, so one comparison rejects both
    // ends of the range.
    if (s_Tables == nullptr || unsigned(classID) >= s_Tables->byClassID.size())
        return nullptr;
    return s_Tables->byClassID[size_t(classID)];
}

// The reference points into the record and is valid only as long as the tables live.
const std::string& Object::ClassIDToString(int classID)
{
    const RTTI* record = ClassIDToRTTI(classID);
    return record != nullptr ? record->className : kEmptyClassName;
}

int Object::StringToClassID(const char* name)
{
    if (s_Tables == nullptr || name == nullptr)
        return -1;
    NameToClassIDMap::const_iterator found = s_Tables->names.find(name);
    return found == s_Tables->names.end() ? -1 : found->second;
}

int Object::StringToClassID(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int Object::StringToClassIDCaseInsensitive(const std::string& name)
{
    if (s_Tables == nullptr)
        return -1;
    // The name map is ordered with case, so this has to lower and compare each name in turn, which
    // makes it far slower than StringToClassID. Among names that differ only in case, the first in
    // byte order wins.
    const EngineString wanted = ToLower(name);
    for (NameToClassIDMap::const_iterator it = s_Tables->names.begin(); it != s_Tables->names.end(); ++it)
        if (ToLower(it->first) == wanted)
            return it->second;
    return -1;
}

// Answers 0 both for an unknown class and for one without a base.
int Object::GetSuperClassID(int classID)
{
    const RTTI* record = ClassIDToRTTI(classID);
    return (record != nullptr && record->base != nullptr) ? record->base->classID : 0;
}

// Appends to output without clearing it. The base class itself is included, because its own bit is
// set in the matrix, unless it is abstract and only non-abstract classes are wanted.
void Object::FindAllDerivedClasses(int baseClassID, std::vector<SInt32>* output, bool onlyNonAbstract)
{
    if (s_Tables == nullptr || output == nullptr || unsigned(baseClassID) >= s_MaximumClassID)
        return;
    for (RTTIMap::const_iterator it = s_Tables->records.begin(); it != s_Tables->records.end(); ++it)
    {
        const unsigned classID = unsigned(it->first);
        // An ID at or above the maximum has no matrix row, so it is skipped before the derivation
        // test.
        if (classID >= s_MaximumClassID || !IsDerivedFromClassID(int(classID), baseClassID))
            continue;
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        output->push_back(SInt32(classID));
    }
}

// ==== Produce =============================================================================================

Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    // A missing factory is what stops production here; the isAbstract flag is not consulted.
    const RTTI* record = ClassIDToRTTI(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;
    object->CalculateCachedClassID();

    // A nonzero ID is the caller's choice; 0 asks for a new one. With 0 the object gets its ID
    // through AllocateAndAssignInstanceID in every mode but kCreateObjectDefaultNoLock, the
    // loading-thread mode included.
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        if (mode == kCreateObjectDefault)
            RegisterInstanceID(object);
        else if (mode == kCreateObjectDefaultNoLock)
            InsertObjectInMap(object);
        // Loading thread: entered in the table when the main thread integrates it.
    }
    else if (mode == kCreateObjectDefaultNoLock)
        AllocateAndAssignInstanceIDNoLock(object);
    else
        AllocateAndAssignInstanceID(object);
    return object;
}

// Object's row of the class list (RegisterAllClasses.cpp).
void RegisterClass_Object()
{
    // The cast picks the overload without parameters, since the name RegisterClass alone is
    // ambiguous here.
    RegisterInitializeClassCallback(ClassID(Object), static_cast<void (*)()>(&Object::RegisterClass), nullptr,
                                    nullptr, nullptr);
}
