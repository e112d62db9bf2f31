#pragma once
// EventManager: the pool that the entries of every object's event list come from (Object::AddEvent).
// Created by its start-up initialize/cleanup pair and destroyed at shutdown; used on the main thread.

#include "Runtime/BaseClasses/Object.h"

class MemoryPool;

class EventManager
{
public:
    EventManager();
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // A new entry pushed in front of the list; returns the new head.
    ObjectEventEntry* AddEvent(ObjectEventCallback callback, void* userData, ObjectEventEntry* head);
    // Removes the first entry with both equal; returns the new head.
    ObjectEventEntry* RemoveEvent(ObjectEventCallback callback, void* userData, ObjectEventEntry* head);
    // Returns every entry of the list to the pool.
    void RemoveAllEvents(ObjectEventEntry* head);

private:
    MemoryPool* m_Pool; // "EventManager": entry-sized blocks in 4,096-byte bubbles, kMemPoolAlloc
};

// The manager of the start-up pair; null before CallInitializeCallbacks and after cleanup.
EventManager* GetEventManagerPtr();
