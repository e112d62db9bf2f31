/*
 * Checks that a list can be walked with SafeListIterator while its nodes are unlinked and added,
 * and that the list is complete again afterwards. Items carry their own list node, and Values
 * reads the list through the plain node links, so the order is judged without the iterator under
 * test.
 */
#include "Runtime/Camera/SafeListIterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The node is given its item's address and GetData hands it back, so an item must stay where it
// was built.
struct Item
{
    explicit Item(int v) : value(v), node(this) {}
    int value;
    ListNode<Item> node;
};

std::vector<int> Values(const List<Item>& list)
{
    std::vector<int> values;
    for (ListNode<Item>* node = list.begin(); node != list.end(); node = node->GetNext())
        values.push_back(node->GetData()->value);
    return values;
}
} // namespace

TEST(SafeListIteratorTest, EmptyListEndsAtOnce)
{
    List<Item> list;
    SafeListIterator<Item> walk(list);
    EXPECT_EQ(nullptr, walk.Next());
    EXPECT_EQ(nullptr, walk.GetCurrent());
}

// Visiting 2 unlinks 2 itself, unlinks 4 (not visited yet) and adds 5 (not visited).
TEST(SafeListIteratorTest, ChangesDuringTheWalk)
{
    Item items[] = {Item(1), Item(2), Item(3), Item(4), Item(5)};
    List<Item> list;
    for (int i = 0; i < 4; ++i)
        list.push_back(items[i].node);

    std::vector<int> visited;
    SafeListIterator<Item> walk(list);
    while (Item* item = walk.Next())
    {
        visited.push_back(item->value);
        if (item->value == 2)
        {
            item->node.RemoveFromList();
            items[3].node.RemoveFromList();
            list.push_back(items[4].node);
        }
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), visited);
    // 5 was appended while 3 was still waiting for its visit, so 3 ends up behind it.
    EXPECT_EQ((std::vector<int>{1, 5, 3}), Values(list));
}

TEST(SafeListIteratorTest, UnchangedListKeepsItsOrderAndAnEarlyStopGivesTheRestBack)
{
    Item items[] = {Item(1), Item(2), Item(3)};
    List<Item> list;
    for (Item& item : items)
        list.push_back(item.node);
    {
        // The inner scope destroys the iterator after one step; 2 and 3 must then be back in their
        // places.
        SafeListIterator<Item> walk(list);
        EXPECT_EQ(1, walk.Next()->value);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(list));

    std::vector<int> visited;
    SafeListIterator<Item> walk(list);
    while (Item* item = walk.Next())
        visited.push_back(item->value);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), visited);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(list));
}
