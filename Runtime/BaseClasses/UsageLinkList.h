#pragma once
// Usage links: an object that other objects use keeps a UsageLinkList; each user registers a UsageLink
// in it (or, for two objects that use each other, the two lists link both ways). A changed asset then
// notifies everything that uses it with one SendMessage.
//
// Removal is swap-remove: the last entry moves into the freed index and its back reference is fixed,
// so indices are stable only until the next removal.

#include <vector>

class Object;
class MessageIdentifier;
class UsageLinkList;

class UsageLink
{
public:
    explicit UsageLink(Object* owner) : m_Owner(owner) {}
    ~UsageLink() { Unlink(); }
    UsageLink(const UsageLink&) = delete;
    UsageLink& operator=(const UsageLink&) = delete;

    // Leaves the list it is registered in, if any.
    void Unlink();

    Object* GetOwner() const { return m_Owner; }
    UsageLinkList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; } // -1 when unregistered
    bool IsRegistered() const { return m_List != nullptr; }

private:
    friend class UsageLinkList;
    Object* m_Owner;
    UsageLinkList* m_List = nullptr;
    int m_Index = -1;
};

class UsageLinkList
{
public:
    explicit UsageLinkList(Object* owner) : m_Owner(owner) {}
    ~UsageLinkList() { Clear(); }
    UsageLinkList(const UsageLinkList&) = delete;
    UsageLinkList& operator=(const UsageLinkList&) = delete;

    // Registers the link here, taking it out of the list it was in first.
    void Add(UsageLink& link);
    // Links the two lists both ways; each entry knows the index of its mirror.
    void AddTwoWay(UsageLinkList& other);
    // Swap-removes the entry and fixes the back reference of the entry moved into its place.
    void RemoveAt(int index);
    // Unregisters every link, removes every two-way mirror from its list, and empties this one.
    void Clear();
    // Sends the message, with empty data, to the owner of every linked object, from the last entry to
    // the first. Receivers may unlink themselves or others meanwhile: no entry is skipped or visited twice
    // because of it.
    void SendMessage(const MessageIdentifier& message);
    void Reserve(int count);

    Object* GetOwner() const { return m_Owner; }
    int GetCount() const { return int(m_Entries.size()); }
    // The entry's object: a UsageLink when its back index is -1, else the other UsageLinkList.
    void* GetLinkedObject(int index) const { return m_Entries[index].linked; }
    int GetBackIndex(int index) const { return m_Entries[index].backIndex; }

private:
    struct Entry
    {
        void* linked;  // a UsageLink, or the other UsageLinkList of a two-way link
        int backIndex; // -1 for a UsageLink, else the index of the mirror entry in the other list
    };
    void Append(void* linked, int backIndex);
    Object* OwnerOf(const Entry& entry) const;

    Object* m_Owner;
    std::vector<Entry> m_Entries;
};
