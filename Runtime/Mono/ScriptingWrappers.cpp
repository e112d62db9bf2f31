/*
 * Ties native engine objects to their managed wrappers and converts strings, arrays, exceptions
 * and thread attachments between the two sides. Managed fields are read and written at raw
 * offsets, so SetupScriptingWrapperLayout has to run before wrappers are used. A connection is
 * kept twice: the wrapper holds the native pointer and instance ID, the object holds the wrapper,
 * and both ends change together under the object-creation lock. The raise functions leave through
 * the runtime's unwinding, which is why code that calls them keeps objects with destructors out of
 * its frame.
 */
#include "Runtime/Mono/ScriptingWrappers.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/RuntimeThreadAttachment.h"
#include "Runtime/Mono/ScriptingTypeCodes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/UTF8.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// On this 64-bit runtime an object starts with a 16-byte header (vtable, synchronisation word); a
// string then holds its 32-bit length and its UTF-16 characters, an array its bounds pointer, its
// pointer-sized length and its elements.
const int kStringLengthOffset = 16;
const int kStringCharsOffset = 20;
// Header 16 and bounds pointer 8 put the length at 24; the 8 bytes of the length put the elements
// at 32.
const int kArrayLengthOffset = 24;
const int kArrayElementsOffset = 32;
const int kFastStringLength = 256;
const int kRaiseMessageSize = 5120;

// Found again at every assembly reload while the runtime's finalizer thread may be reading them (a
// coroutine's release), so they are atomic; the values do not change between reloads.
std::atomic<int> s_InstanceIDOffset{-1};
std::atomic<int> s_CachedPtrOffset{-1};
std::atomic<int> s_NativePointerOffset{-1};

// Checks neither type nor bounds: the offset counts from the start of the object, header included,
// and object must not be null. Stores through it carry no garbage collector write barrier. The
// integers and native pointers written here need none, but a managed reference would.
template <typename T> T& FieldAt(MonoObject* object, int offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

int FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    return field != nullptr ? int(mono_field_get_offset(field)) : -1;
}

// Copies a string of at most capacity characters, all below 128, byte by byte; false for any other.
bool NarrowAsciiString(const UInt16* chars, int length, char* narrow, int capacity)
{
    // The output gets no terminator, and after a failure it may hold the characters copied so far,
    // so it is only usable when the answer is true.
    if (length > capacity)
        return false;
    for (int i = 0; i < length; ++i)
    {
        if (chars[i] >= 128)
            return false;
        narrow[i] = char(chars[i]);
    }
    return true;
}

bool IsSurrogate(UInt16 unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

bool IsHighSurrogate(UInt16 unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The runtime's own conversion refuses a string with a lone surrogate and answers nothing; here each lone
// surrogate becomes U+FFFD, as text conversions treat invalid input, and the rest of the text is kept.
std::string ScriptingCharsToUTF8(const UInt16* chars, int length)
{
    std::vector<UInt16> units(chars, chars + length);
    for (size_t i = 0; i < units.size(); ++i)
    {
        if (!IsSurrogate(units[i]))
            continue;
        // A high unit directly followed by a low one is a valid pair; both are kept and the index
        // skips the second. For D800 D83D DE00 the first unit is followed by another high one and
        // becomes FFFD, then D83D DE00 passes as a pair.
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsSurrogate(units[i + 1]) &&
            !IsHighSurrogate(units[i + 1]))
            ++i;
        else
            units[i] = 0xFFFD;
    }
    EngineString utf8;
    ConvertUTF16toUTF8(units.data(), units.size(), utf8);
    return std::string(utf8.data(), utf8.size());
}

// The tag of the name, or -1 with the name copied into the buffer (cut to fit) for the message.
int LookUpTagOrCopyName(MonoString* name, char* undefinedName, size_t capacity)
{
    const std::string text = ScriptingStringToCpp(name);
    const int tag = StringToTag(text);
    if (tag == -1)
        std::snprintf(undefinedName, capacity, "%s", text.c_str());
    return tag;
}

[[noreturn]] void RaiseException(MonoImage* image, const char* nameSpace, const char* name,
                                 const char* format, va_list arguments)
{
    // Nothing with a destructor may live here: the runtime unwinds into the script past this frame,
    // copying the stack near it as it goes, so the text is not kept on the stack either.
    static thread_local char message[kRaiseMessageSize];
    // Longer texts are cut to 5119 bytes and a terminator. One buffer per thread keeps raises on
    // two threads from mixing their messages.
    vsnprintf(message, sizeof(message), format, arguments);
    mono_raise_exception(mono_exception_from_name_msg(image, nameSpace, name, message));
    __builtin_unreachable();
}

// ---- the thread-attachment table -----------------------------------------------------------------------
struct AttachedThread
{
    ThreadID threadID;  // 0: free
    MonoThread* thread; // the runtime's handle
    int count;          // attaches not yet detached
};
const int kAttachedThreadCount = 4;
AttachedThread s_AttachedThreads[kAttachedThreadCount];
Mutex s_AttachedThreadsMutex;
} // namespace

// ---- wrapper fields ------------------------------------------------------------------------------------

void SetupScriptingWrapperLayout(MonoClass* engineObjectClass)
{
    // The accessors below add these offsets unchecked, so this has to run before they meet a
    // non-null wrapper. Until then, or when a field is not found, the offset is -1.
    s_InstanceIDOffset = FieldOffset(engineObjectClass, "m_InstanceID");
    s_CachedPtrOffset = FieldOffset(engineObjectClass, "m_CachedPtr");
    // The offset is taken from Coroutine but used for every object given to the native-pointer
    // accessors, so their classes must hold that pointer at the same offset.
    s_NativePointerOffset = FieldOffset(GetEngineClass("Coroutine", true), "m_Ptr");
}

int GetNativePointerFieldOffset()
{
    return s_NativePointerOffset;
}

int GetInstanceIDFromScriptingWrapper(MonoObject* wrapper)
{
    return wrapper != nullptr ? FieldAt<SInt32>(wrapper, s_InstanceIDOffset) : 0;
}

Object* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper)
{
    return wrapper != nullptr ? FieldAt<Object*>(wrapper, s_CachedPtrOffset) : nullptr;
}

void InstallScriptingGCHandleFunctions()
{
    ScriptingGCHandleFunctions functions;
    // The 1 asks for a pinned handle, which keeps the object alive and in place. Runtime handles
    // are 32-bit numbers, so widening them to uintptr_t and cutting them back in getTarget loses
    // nothing.
    functions.newPinned = [](MonoObject* object) -> uintptr_t { return mono_gchandle_new(object, 1); };
    // Here the 1 tracks resurrection: the handle still gives the object while its finalizer is
    // pending or running.
    functions.newWeak = [](MonoObject* object) -> uintptr_t { return mono_gchandle_new_weakref(object, 1); };
    functions.getTarget = [](uintptr_t handle) { return mono_gchandle_get_target(uint32_t(handle)); };
    functions.freeHandle = [](uintptr_t handle) { mono_gchandle_free(uint32_t(handle)); };
    functions.clearNativePointer = [](MonoObject* wrapper)
    {
        // Before the engine assembly's layout is known no wrapper was ever connected.
        if (s_CachedPtrOffset >= 0)
            SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
    };
    functions.clearRecordPointer = [](MonoObject* twin) { SetNativePointerOnScriptingObject(twin, nullptr); };
    SetScriptingGCHandleFunctions(functions);
}

void RemoveScriptingGCHandleFunctions()
{
    SetScriptingGCHandleFunctions(ScriptingGCHandleFunctions{});
}

void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, Object* object)
{
    FieldAt<Object*>(wrapper, s_CachedPtrOffset) = object;
}

void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID)
{
    FieldAt<SInt32>(wrapper, s_InstanceIDOffset) = instanceID;
}

bool IsScriptingWrapperAlive(MonoObject* wrapper)
{
    return GetCachedPtrFromScriptingWrapper(wrapper) != nullptr;
}

void* GetNativePointerFromScriptingObject(MonoObject* object)
{
    return object != nullptr ? FieldAt<void*>(object, s_NativePointerOffset) : nullptr;
}

void SetNativePointerOnScriptingObject(MonoObject* object, void* pointer)
{
    FieldAt<void*>(object, s_NativePointerOffset) = pointer;
}

namespace
{
bool IsNullWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return true;
    // A wrapper without a native pointer still counts as an object when its instance ID leads to
    // one; both ways must fail before it is null.
    return !IsScriptingWrapperAlive(wrapper) &&
           PPtrToObject(GetInstanceIDFromScriptingWrapper(wrapper)) == nullptr;
}
} // namespace

bool ScriptingWrappersEqual(MonoObject* a, MonoObject* b)
{
    const bool aNull = IsNullWrapper(a);
    const bool bNull = IsNullWrapper(b);
    // A null reference therefore equals a wrapper whose object is gone, and neither equals a
    // wrapper with an object. When both sides have one, the IDs decide, so two distinct wrappers
    // with the same ID are equal.
    if (aNull || bNull)
        return aNull && bNull;
    return GetInstanceIDFromScriptingWrapper(a) == GetInstanceIDFromScriptingWrapper(b);
}

// ---- engine object to wrapper ---------------------------------------------------------------------------

MonoObject* CreateScriptingWrapperForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoVTable* vtable = manager != nullptr ? manager->ClassIDToVTable(classID) : nullptr;
    // No managed constructor runs for the new object. Its fields start zeroed, so it counts as not
    // alive until ConnectScriptingWrapperToObject fills in the pointer and ID.
    return vtable != nullptr ? mono_object_new_alloc_specific(vtable) : nullptr;
}

void RequireWrapperToConnect(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        RaiseNullException("%s", "");
}

MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object)
{
    LockObjectCreation();
    // Read again under the lock, because another thread may have connected a wrapper since the
    // caller looked. The first one wins; the wrapper passed in then stays unconnected, so callers
    // must go on with the returned one.
    MonoObject* connected = object->GetCachedScriptingObject();
    if (connected == nullptr)
    {
        SetCachedPtrOnScriptingWrapper(wrapper, object);
        SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
        object->SetCachedScriptingObject(wrapper);
        connected = wrapper;
    }
    UnlockObjectCreation();
    return connected;
}

void DisconnectScriptingWrapperFromObject(Object& object)
{
    LockObjectCreation();
    if (MonoObject* wrapper = object.GetCachedScriptingObject())
    {
        // A script may hold the wrapper longer than the native object exists. Clearing the pointer
        // and the ID makes IsScriptingWrapperAlive answer false instead of leaving a dangling
        // address behind.
        SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
        SetInstanceIDOnScriptingWrapper(wrapper, 0);
        object.SetCachedScriptingObject(nullptr);
    }
    UnlockObjectCreation();
}

MonoObject* ObjectToScriptingObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* cached = object->GetCachedScriptingObject())
        return cached;
    const int classID = object->GetClassID();
    // The managed object of a MonoBehaviour is of the script's own class, which the class ID does
    // not tell, so none is made here. Without a cached one the answer is null.
    if (classID == ClassID(MonoBehaviour))
        return nullptr;
    MonoObject* wrapper = CreateScriptingWrapperForClassID(classID);
    return wrapper != nullptr ? ConnectScriptingWrapperToObject(wrapper, object) : nullptr;
}

MonoObject* PPtrToScriptingObject(int instanceID)
{
    return instanceID != 0 ? ObjectToScriptingObject(PPtrToObject(instanceID)) : nullptr;
}

MonoObject* InstanceIDToScriptingObject(int instanceID, bool threadSafe)
{
    if (!threadSafe)
        return PPtrToScriptingObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    // The lock is held from finding the object until its wrapper is ready. ObjectToScriptingObject
    // may take it again through ConnectScriptingWrapperToObject, so the same thread must be able
    // to lock twice.
    LockObjectCreation();
    if (Object* object = Object::IDToPointer(instanceID))
    {
        MonoObject* wrapper = ObjectToScriptingObject(object);
        UnlockObjectCreation();
        return wrapper;
    }
    UnlockObjectCreation();
    return ObjectToScriptingObject(InstanceIDToObjectThreadSafe(instanceID));
}

MonoObject* GetOrCreateCachedScriptingWrapper(uintptr_t* slot, MonoClass* klass)
{
    if (slot == nullptr)
        return nullptr;
    if (*slot != 0)
    {
        if (MonoObject* target = mono_gchandle_get_target(uint32_t(*slot)))
            return target;
        // The handle outlived its target. It is released before a new one takes the slot, or its
        // entry in the runtime's handle table would leak.
        mono_gchandle_free(uint32_t(*slot));
        *slot = 0;
    }
    MonoObject* twin = ScriptingObjectNew(klass);
    *slot = mono_gchandle_new(twin, 1);
    // The twin stores the address of the slot, not the handle in it, so the slot must not move
    // while the twin can use it. The pinned handle keeps the twin alive until it is freed, and
    // clearRecordPointer is the way to cut the twin off from its record.
    SetNativePointerOnScriptingObject(twin, slot);
    return twin;
}

// ---- strings --------------------------------------------------------------------------------------------

int GetScriptingStringLength(MonoString* string)
{
    if (string == nullptr)
        return 0;
    return FieldAt<SInt32>(reinterpret_cast<MonoObject*>(string), kStringLengthOffset);
}

const UInt16* GetScriptingStringChars(MonoString* string)
{
    // Points into the managed object, so the string must not be null and must stay referenced
    // while the characters are read. Their number, in UTF-16 units, comes from
    // GetScriptingStringLength.
    return &FieldAt<UInt16>(reinterpret_cast<MonoObject*>(string), kStringCharsOffset);
}

std::string ScriptingStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    const int length = GetScriptingStringLength(string);
    const UInt16* chars = GetScriptingStringChars(string);
    char narrow[kFastStringLength];
    // ASCII text of up to 256 characters is copied through the stack buffer; the explicit length
    // makes a terminator unnecessary. A 257th character, or one of 128 and above, leads to the
    // full conversion.
    if (NarrowAsciiString(chars, length, narrow, kFastStringLength))
        return std::string(narrow, size_t(length));
    return ScriptingCharsToUTF8(chars, length);
}

bool ScriptingStringEqualsAscii(MonoString* string, const std::string& text)
{
    // One UTF-16 unit is compared with one byte, which works only for ASCII: a byte from 0x80 up
    // gives false even when both sides spell the same text. A null string equals nothing, not even
    // an empty text.
    if (string == nullptr || size_t(GetScriptingStringLength(string)) != text.size())
        return false;
    const UInt16* chars = GetScriptingStringChars(string);
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 || chars[i] != byte)
            return false;
    }
    return true;
}

char* ScriptingStringToUTF8Copy(MonoString* string)
{
    if (string == nullptr)
        return nullptr;
    // A lone surrogate makes the runtime's conversion fail. The second attempt starts from
    // ScriptingStringToCpp, whose text has U+FFFD in that place and converts. Either way the
    // runtime allocates the copy, and the caller releases it with mono_free.
    if (char* copy = mono_string_to_utf8(string))
        return copy;
    return mono_string_to_utf8(ScriptingStringNew(ScriptingStringToCpp(string).c_str()));
}

namespace
{
MonoString* EmptyStringWhenNull(MonoString* string)
{
    return string != nullptr ? string : mono_string_new_len(mono_domain_get(), "", 0);
}
} // namespace

MonoString* ScriptingStringNew(const char* text)
{
    return EmptyStringWhenNull(mono_string_new_wrapper(text));
}

MonoString* ScriptingStringNewWithLength(const char* text, int length)
{
    return EmptyStringWhenNull(mono_string_new_len(mono_domain_get(), text, unsigned(length)));
}

MonoString* ScriptingStringNewUTF16(const UInt16* text)
{
    return EmptyStringWhenNull(mono_string_from_utf16(const_cast<mono_unichar2*>(text)));
}

FastPropertyName ScriptingStringToFastPropertyName(MonoString* string)
{
    FastPropertyName property;
    if (string == nullptr)
        return property;
    // Below the buffer's size: the name needs its terminator.
    char narrow[kFastStringLength];
    const int length = GetScriptingStringLength(string);
    if (NarrowAsciiString(GetScriptingStringChars(string), length, narrow, kFastStringLength - 1))
    {
        narrow[length] = '\0';
        property.SetName(narrow);
        return property;
    }
    property.SetName(ScriptingCharsToUTF8(GetScriptingStringChars(string), length).c_str());
    return property;
}

int ScriptingStringToTag(MonoString* name)
{
    // Nothing with a destructor may be alive when the raise unwinds past this frame.
    char undefinedName[kFastStringLength];
    const int tag = LookUpTagOrCopyName(name, undefinedName, sizeof(undefinedName));
    if (tag == -1)
        RaiseZeltaException("Tag: %s is not defined!", undefinedName);
    return tag;
}

// ---- arrays ---------------------------------------------------------------------------------------------

int GetScriptingArraySize(MonoArray* array)
{
    return int(FieldAt<uintptr_t>(reinterpret_cast<MonoObject*>(array), kArrayLengthOffset));
}

int GetScriptingArraySizeOrZero(MonoArray* array)
{
    return array != nullptr ? GetScriptingArraySize(array) : 0;
}

void* GetScriptingArrayStart(MonoArray* array)
{
    return &FieldAt<char>(reinterpret_cast<MonoObject*>(array), kArrayElementsOffset);
}

// The runtime gives null, raising nothing, for an array it cannot make (sizes from a script can ask for
// more than the address space): the script gets the exception it would for the same array of its own.
static MonoArray* RequireArray(MonoArray* array)
{
    if (array == nullptr)
        RaiseOutOfMemoryException("Array dimensions exceeded supported range.");
    return array;
}

MonoArray* ScriptingArrayNew2D(MonoClass* elementClass, int length0, int length1)
{
    // A negative length turns into a huge unsigned one, -1 into 2^64 - 1, which no array can have.
    // The null passed for the lower bounds makes each dimension start at 0.
    uintptr_t lengths[] = {uintptr_t(length0), uintptr_t(length1)};
    return RequireArray(mono_array_new_full(mono_domain_get(), mono_array_class_get(elementClass, 2), lengths, nullptr));
}

MonoArray* ScriptingArrayNew3D(MonoClass* elementClass, int length0, int length1, int length2)
{
    uintptr_t lengths[] = {uintptr_t(length0), uintptr_t(length1), uintptr_t(length2)};
    return RequireArray(mono_array_new_full(mono_domain_get(), mono_array_class_get(elementClass, 3), lengths, nullptr));
}

MonoArray* StringVectorToScriptingArray(const std::vector<std::string>& strings)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), strings.size());
    MonoObject** elements = static_cast<MonoObject**>(GetScriptingArrayStart(array));
    // The array lies on the managed heap, so each reference is stored through the write barrier; a
    // plain store could hide a young string from a generational collection.
    for (size_t i = 0; i < strings.size(); ++i)
        mono_gc_wbarrier_set_arrayref(array, &elements[i],
                                      reinterpret_cast<MonoObject*>(ScriptingStringNew(strings[i].c_str())));
    return array;
}

MonoArray* WrapperVectorToScriptingArray(const std::vector<MonoObject*>& wrappers, MonoClass* elementClass)
{
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, wrappers.size());
    MonoObject** elements = static_cast<MonoObject**>(GetScriptingArrayStart(array));
    for (size_t i = 0; i < wrappers.size(); ++i)
        mono_gc_wbarrier_set_arrayref(array, &elements[i], wrappers[i]);
    return array;
}

MonoArray* ObjectListToScriptingArray(const std::vector<Object*>& objects, MonoClass* elementClass)
{
    std::vector<MonoObject*> wrappers;
    wrappers.reserve(objects.size());
    for (Object* object : objects)
        wrappers.push_back(ObjectToScriptingObject(object));
    return WrapperVectorToScriptingArray(wrappers, elementClass);
}

MonoClassField* GetGenericListItemsField(int typeCode, MonoType* type)
{
    if (typeCode != kScriptingTypeGenericInstance)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    // The corlib test keeps out a script's own generic class of the same name. The 1 in the name
    // is the number of type parameters.
    if (klass == nullptr || mono_class_get_image(klass) != mono_get_corlib() ||
        std::strcmp(mono_class_get_name(klass), "List`1") != 0)
        return nullptr;
    // The items are the second field the class declares.
    void* iterator = nullptr;
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

// ---- classes --------------------------------------------------------------------------------------------

MonoObject* ScriptingObjectNew(MonoClass* klass)
{
    return mono_object_new(mono_domain_get(), klass);
}

int IsObjectOrScriptableObjectType(MonoClass* klass)
{
    // The nearest engine class with a known class ID decides. A script class in another namespace
    // that derives from ScriptableObject is skipped first; then its base is looked up under the
    // name MonoBehaviour and gives that ID. Engine classes without an ID are passed over in the
    // same way.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (std::strcmp(mono_class_get_namespace(current), kEngineNamespace) != 0)
            continue;
        const char* name = mono_class_get_name(current);
        if (std::strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        const int classID = Object::StringToClassID(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}

// ---- raising managed exceptions -------------------------------------------------------------------------

#define DEFINE_RAISE(FUNCTION, IMAGE, NAMESPACE, NAME)                                                       \
    void FUNCTION(const char* format, ...)                                                                   \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, format);                                                                         \
        RaiseException(IMAGE, NAMESPACE, NAME, format, arguments);                                           \
    }
// The image expression sits in the function body and is evaluated at each raise, so ZeltaException
// comes from the engine image of that moment. None of these functions returns, so code behind a
// call does not run and no object with a destructor may be alive across it.
DEFINE_RAISE(RaiseNullException, mono_get_corlib(), "System", "NullReferenceException")
DEFINE_RAISE(RaiseArgumentException, mono_get_corlib(), "System", "ArgumentException")
DEFINE_RAISE(RaiseIndexOutOfRangeException, mono_get_corlib(), "System", "IndexOutOfRangeException")
DEFINE_RAISE(RaiseSecurityException, mono_get_corlib(), "System.Security", "SecurityException")
DEFINE_RAISE(RaiseOutOfMemoryException, mono_get_corlib(), "System", "OutOfMemoryException")
DEFINE_RAISE(RaiseZeltaException, GetMonoManager().GetEngineImage(), kEngineNamespace, "ZeltaException")
#undef DEFINE_RAISE

void RaiseNullExceptionObject(MonoObject* /*wrapper*/)
{
    RaiseNullException("%s", "");
}

// ---- threads --------------------------------------------------------------------------------------------

unsigned AttachCurrentThreadToScripting(MonoDomain* domain)
{
    const ThreadID self = Thread::GetCurrentThreadID();
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    AttachedThread* free = nullptr;
    for (AttachedThread& entry : s_AttachedThreads)
    {
        // The search goes on after a free entry was seen, since this thread's own may come later:
        // with entry 0 free and the thread in entry 2, the count of entry 2 rises and no second
        // entry is made. A repeated attach ignores the domain.
        if (entry.threadID == self)
        {
            ++entry.count;
            return self;
        }
        if (entry.threadID == 0 && free == nullptr)
            free = &entry;
    }
    // Four other threads fill the table. The 0 tells the caller that this thread was not attached
    // and has nothing to detach.
    if (free == nullptr)
        return 0;
    free->threadID = self;
    free->thread = AttachThreadToRuntime(domain);
    free->count = 1;
    return self;
}

bool DetachCurrentThreadFromScripting()
{
    const ThreadID self = Thread::GetCurrentThreadID();
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.threadID != self)
            continue;
        // Attaches and detaches must balance: after two attaches the first detach lowers the count
        // from 2 to 1, and only the second leaves the runtime and frees the entry.
        if (--entry.count == 0)
        {
            DetachThreadFromRuntime(entry.thread);
            entry = AttachedThread{};
        }
        return true;
    }
    return false;
}
