/*
 * Keeps the entries of a list and the indices stored on the far side of each link in step, so that
 * a link can be removed without a search. Adding appends an entry and records its index in the
 * link or the mirror entry; removal moves the last entry and rewrites that record. Sending walks
 * backwards because receivers may remove entries during the walk.
 */
#include "Runtime/BaseClasses/UsageLinkList.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>

void UsageLink::Unlink()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UsageLinkList::Append(void* linked, int backIndex)
{
    // Capacity doubles when full (1 from 0).
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(m_Entries.empty() ? 1 : m_Entries.capacity() * 2);
    m_Entries.push_back(Entry{linked, backIndex});
}

void UsageLinkList::Add(UsageLink& link)
{
    link.Unlink();
    link.m_List = this;
    link.m_Index = GetCount();
    Append(&link, -1);
}

void UsageLinkList::AddTwoWay(UsageLinkList& other)
{
    const int thisIndex = GetCount();
    // Linking a list to itself appends two entries here, so the mirror lies one further: from 2
    // entries, the new ones are 2 and 3, pointing at each other.
    Append(&other, other.GetCount() + (&other == this ? 1 : 0));
    other.Append(this, thisIndex);
}

void UsageLinkList::RemoveAt(int index)
{
    const int last = GetCount() - 1;
    if (index < 0 || index > last)
        return;
    if (index != last)
    {
        Entry& moved = m_Entries[index];
        moved = m_Entries[last];
        if (moved.backIndex == -1)
            static_cast<UsageLink*>(moved.linked)->m_Index = index;
        else
            static_cast<UsageLinkList*>(moved.linked)->m_Entries[moved.backIndex].backIndex = index;
    }
    m_Entries.pop_back();
}

void UsageLinkList::Clear()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        // Removing a mirror can move an entry in the other list whose own mirror is still here;
        // RemoveAt then corrects our back index before the loop reaches it.
        if (entry.backIndex == -1)
        {
            UsageLink* link = static_cast<UsageLink*>(entry.linked);
            link->m_List = nullptr;
            link->m_Index = -1;
        }
        else if (entry.linked != this)
            static_cast<UsageLinkList*>(entry.linked)->RemoveAt(entry.backIndex);
    }
    // Swapping with an empty vector also frees the capacity, which clear() would keep.
    std::vector<Entry>().swap(m_Entries);
}

Object* UsageLinkList::OwnerOf(const Entry& entry) const
{
    if (entry.backIndex == -1)
        return static_cast<UsageLink*>(entry.linked)->GetOwner();
    return static_cast<UsageLinkList*>(entry.linked)->GetOwner();
}

void UsageLinkList::SendMessage(const MessageIdentifier& message)
{
    for (int i = GetCount() - 1; i >= 0;)
    {
        Object* receiver = OwnerOf(m_Entries[i]);
        if (receiver != nullptr)
        {
            MessageData data;
            SendMessageDirect(*receiver, message, data);
        }
        // The receiver may have removed entries: continue below the lower of where we were and the end.
        i = std::min(GetCount(), i) - 1;
    }
}

void UsageLinkList::Reserve(int count)
{
    if (count > 0)
        m_Entries.reserve(size_t(count));
}
