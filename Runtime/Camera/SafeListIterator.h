#pragma once
// SafeListIterator: walks an intrusive list while the visited elements may unlink themselves or others,
// or link new elements into it. The walk first takes every element into its own list; each step puts
// the next one back at the end of the walked list and visits it. So an element that unlinks itself
// while visited just leaves the list, an element unlinked before its turn is not visited, and an
// element added meanwhile is not visited (it lands before the elements visited after it). With no
// changes the walked list ends with the same elements in the same order.

#include "Runtime/Utilities/LinkedList.h"

template <class T> class SafeListIterator
{
public:
    explicit SafeListIterator(List<T>& list) : m_List(list) { m_Pending.splice_back(list); }
    // A walk left early gives the elements it has not visited back, in order.
    ~SafeListIterator() { m_List.splice_back(m_Pending); }
    SafeListIterator(const SafeListIterator&) = delete;
    SafeListIterator& operator=(const SafeListIterator&) = delete;

    // The next element's owner; null when the walk is over.
    T* Next()
    {
        if (m_Pending.empty())
        {
            m_Current = nullptr;
            return nullptr;
        }
        m_Current = m_Pending.front();
        m_List.push_back(*m_Current);
        return m_Current->GetData();
    }
    ListNode<T>* GetCurrent() const { return m_Current; }

private:
    List<T>& m_List;
    List<T> m_Pending;                 // not visited yet
    ListNode<T>* m_Current = nullptr;  // null before the first step and after the last
};
