// The "EventManager" pool and the per-object event lists.
#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/StartupOrder.h"

namespace
{
EventManager* s_EventManager = nullptr;

void InitializeEventManager()
{
    s_EventManager = ENGINE_NEW(EventManager, kMemManager)();
}

void CleanupEventManager()
{
    ENGINE_DELETE(s_EventManager, kMemManager);
}
} // namespace

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairEventManagerPool, InitializeEventManager,
                                        CleanupEventManager);

EventManager* GetEventManagerPtr()
{
    return s_EventManager;
}

// An entry is three pointers: 24 bytes on 64-bit where the 32-bit layout had 12 (the pool raises it to
// its own minimum block size when that is larger).
EventManager::EventManager()
    : m_Pool(ENGINE_NEW(MemoryPool, kMemPoolAlloc)(true, "EventManager", int(sizeof(ObjectEventEntry)), 4096,
                                                   kMemPoolAlloc))
{
}

EventManager::~EventManager()
{
    ENGINE_DELETE(m_Pool, kMemPoolAlloc);
}

ObjectEventEntry* EventManager::AddEvent(ObjectEventCallback callback, void* userData, ObjectEventEntry* head)
{
    ObjectEventEntry* entry = static_cast<ObjectEventEntry*>(m_Pool->Allocate());
    if (entry == nullptr)
        return head; // the pool has logged why
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    return entry;
}

ObjectEventEntry* EventManager::RemoveEvent(ObjectEventCallback callback, void* userData,
                                            ObjectEventEntry* head)
{
    ObjectEventEntry** link = &head;
    for (ObjectEventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_Pool->Deallocate(entry);
            break;
        }
        link = &entry->next;
    }
    return head;
}

void EventManager::RemoveAllEvents(ObjectEventEntry* head)
{
    while (head != nullptr)
    {
        ObjectEventEntry* next = head->next;
        m_Pool->Deallocate(head);
        head = next;
    }
}

// ==== Object's event list ===============================================================================

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    if (s_EventManager != nullptr)
        m_EventIndex = s_EventManager->AddEvent(callback, userData, m_EventIndex);
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    if (s_EventManager != nullptr)
        m_EventIndex = s_EventManager->RemoveEvent(callback, userData, m_EventIndex);
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const ObjectEventEntry* entry = m_EventIndex; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(int eventCode)
{
    // The next entry is read after the callback returns, so it may remove other entries (not its own)
    // or add new ones in front, which this pass does not reach.
    for (ObjectEventEntry* entry = m_EventIndex; entry != nullptr; entry = entry->next)
        entry->callback(entry->userData, this, eventCode);
}

void Object::FreeEventList()
{
    if (s_EventManager != nullptr)
        s_EventManager->RemoveAllEvents(m_EventIndex);
    m_EventIndex = nullptr;
}
