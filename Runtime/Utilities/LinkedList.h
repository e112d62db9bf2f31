#pragma once
// An intrusive circular doubly linked list: the nodes live inside their owners, so linking, unlinking
// and walking never allocate. A node is in at most one list; linking it anywhere first unlinks it.
// Neither nodes nor lists are copyable or movable: linked nodes point at their neighbours and at the
// list head.
//
// Iterate: for (ListNode<T>* node = list.begin(); node != list.end(); node = node->GetNext()).
// To remove the current node while walking, fetch GetNext() first.

template <class T> class List;

template <class T> class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Data(owner) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    T* GetData() const { return m_Data; }
    void SetData(T* owner) { m_Data = owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

    // Unlinks the node when linked and nulls both links; a no-op when unlinked.
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }

    // Unlinks this node from wherever it is and links it just before pos, which must be another node
    // that is linked (or a list head).
    void InsertBefore(ListNode& pos)
    {
        RemoveFromList();
        m_Prev = pos.m_Prev;
        m_Next = &pos;
        pos.m_Prev->m_Next = this;
        pos.m_Prev = this;
    }

private:
    friend class List<T>;
    // Both null exactly when the node is in no list; both non-null otherwise. In a head they are never
    // null: they point at the head itself when its list is empty.
    ListNode* m_Prev = nullptr;
    ListNode* m_Next = nullptr;
    T* m_Data; // the owner; null in list heads
};

template <class T> class List
{
public:
    typedef ListNode<T> Node;

    List() { m_Head.m_Prev = m_Head.m_Next = &m_Head; }
    ~List() { UnlinkAll(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Head.m_Next == &m_Head; }
    Node* begin() const { return m_Head.m_Next; }
    const Node* end() const { return &m_Head; }
    // The first node; end() when empty.
    Node* front() const { return m_Head.m_Next; }

    // Unlink node from whatever list it is in and link it first / last here.
    void push_front(Node& node)
    {
        node.RemoveFromList(); // first: the node may be the current front
        node.InsertBefore(*m_Head.m_Next);
    }
    void push_back(Node& node) { node.InsertBefore(m_Head); }

    // Moves every node of other to the end of this list in order; other becomes empty.
    void splice_back(List& other)
    {
        if (other.empty() || &other == this)
            return;
        Node* first = other.m_Head.m_Next;
        Node* last = other.m_Head.m_Prev;
        other.m_Head.m_Prev = other.m_Head.m_Next = &other.m_Head;

        Node* tail = m_Head.m_Prev;
        tail->m_Next = first;
        first->m_Prev = tail;
        last->m_Next = &m_Head;
        m_Head.m_Prev = last;
    }

    // Unlinks every node (their links become null); the owners are not told.
    void UnlinkAll()
    {
        Node* node = m_Head.m_Next;
        while (node != &m_Head)
        {
            Node* next = node->m_Next;
            node->m_Prev = node->m_Next = nullptr;
            node = next;
        }
        m_Head.m_Prev = m_Head.m_Next = &m_Head;
    }

private:
    // Self-referential: a head without owner, linked to itself when the list is empty. The list must
    // therefore never move.
    Node m_Head;
};
