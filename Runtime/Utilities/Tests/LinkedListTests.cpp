/*
 * Exercises an intrusive list, whose links live inside the items and not in separate allocations.
 * Pushing a node links it into a list and takes it out of the one it was in, and destroying either
 * the node or the list unlinks it. Contents turns a list into plain values, so each test can
 * compare the order after every few steps.
 */
#include "Runtime/Utilities/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Item
{
    explicit Item(int v) : value(v), node(this) {}
    int value;
    // Built with the address of its own item, which is how GetData leads from a link back to the
    // value.
    ListNode<Item> node;
};

// Walks forward and backward, so a broken back link shows as well as a broken forward link.
std::vector<int> Contents(const List<Item>& list)
{
    std::vector<int> forward, backward;
    // The end node is not an item: it closes the ring, so walking back starts at its predecessor
    // and stops on reaching it again.
    for (ListNode<Item>* node = list.begin(); node != list.end(); node = node->GetNext())
        forward.push_back(node->GetData()->value);
    for (ListNode<Item>* node = list.end()->GetPrev(); node != list.end(); node = node->GetPrev())
        backward.insert(backward.begin(), node->GetData()->value);
    EXPECT_EQ(forward, backward);
    return forward;
}
} // namespace

TEST(LinkedListTests, PushFrontAndBackKeepOrderAndRelinkingMovesTheNode)
{
    List<Item> list, other;
    Item a(1), b(2), c(3);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(a.node.IsInList());

    list.push_back(a.node);
    list.push_back(b.node);
    list.push_front(c.node);
    EXPECT_EQ(Contents(list), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(a.node.IsInList());

    // Relinking a node where it already stands must neither lose it nor tie it to itself.
    list.push_front(c.node); // already the front
    list.push_back(b.node);  // already the back
    EXPECT_EQ(Contents(list), (std::vector<int>{3, 1, 2}));

    list.push_back(c.node);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));

    // A node can be in one list at a time, so this push turns {1, 2, 3} into {2, 3} without an
    // explicit removal.
    other.push_back(a.node); // leaves the first list
    EXPECT_EQ(Contents(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(Contents(other), (std::vector<int>{1}));
}

TEST(LinkedListTests, RemoveIsIdempotentAndNodesAndListsUnlinkWhenDestroyed)
{
    List<Item> list;
    Item a(1);
    {
        // Declared inside the block so that these nodes are destroyed while the list is still
        // alive.
        Item b(2), c(3);
        list.push_back(a.node);
        list.push_back(b.node);
        list.push_back(c.node);
        b.node.RemoveFromList();
        // The second removal finds the node unlinked and does nothing.
        b.node.RemoveFromList();
        EXPECT_FALSE(b.node.IsInList());
        EXPECT_EQ(Contents(list), (std::vector<int>{1, 3}));
    } // c unlinks itself
    EXPECT_EQ(Contents(list), (std::vector<int>{1}));

    {
        // The reverse case: the list dies first, and must not leave the surviving node pointing
        // into it.
        List<Item> scoped;
        scoped.push_back(a.node);
        EXPECT_TRUE(list.empty());
    } // the list unlinks a
    EXPECT_FALSE(a.node.IsInList());
    a.node.RemoveFromList();
}

TEST(LinkedListTests, SpliceBackAppendsInOrderAndEmptiesTheSource)
{
    List<Item> list, other;
    Item a(1), b(2), c(3);
    // Splicing an empty source must not disturb the target's links.
    list.splice_back(other);
    EXPECT_TRUE(list.empty());

    other.push_back(a.node);
    other.push_back(b.node);
    list.splice_back(other); // into an empty list
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2}));

    other.push_back(c.node);
    list.splice_back(other);
    list.splice_back(list); // onto itself: nothing happens
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));

    // Unlinks the nodes without destroying the items, which belong to the test.
    list.UnlinkAll();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(a.node.IsInList() || b.node.IsInList() || c.node.IsInList());
}
