// Usage-link lists: registering and moving links, two-way links and their mirror indices, swap
// removal, clearing, and sending a message while receivers unlink themselves.

#include "Runtime/BaseClasses/UsageLinkList.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"

#include <gtest/gtest.h>

namespace
{
// Every two-way entry of `list` and its mirror point at each other.
void ExpectMirrorsConsistent(const UsageLinkList& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const int back = list.GetBackIndex(i);
        if (back == -1)
        {
            const UsageLink* link = static_cast<const UsageLink*>(list.GetLinkedObject(i));
            EXPECT_EQ(link->GetList(), &list);
            EXPECT_EQ(link->GetIndex(), i);
            continue;
        }
        const UsageLinkList* other = static_cast<const UsageLinkList*>(list.GetLinkedObject(i));
        ASSERT_LT(back, other->GetCount());
        EXPECT_EQ(other->GetLinkedObject(back), &list);
        EXPECT_EQ(other->GetBackIndex(back), i);
    }
}

UsageLink* s_UnlinkOnMessage = nullptr;
void UnlinkDuringMessage(RecorderComponent&)
{
    s_UnlinkOnMessage->Unlink();
}
} // namespace

TEST(UsageLinkList, AddingALinkMovesItFromItsOldList)
{
    UsageLinkList a(nullptr), b(nullptr);
    UsageLink first(nullptr), second(nullptr), third(nullptr);
    a.Add(first);
    a.Add(second);
    a.Add(third);
    EXPECT_EQ(second.GetIndex(), 1);

    b.Add(second);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(third.GetIndex(), 1); // the last entry took the freed index
    EXPECT_EQ(a.GetLinkedObject(1), &third);
    EXPECT_EQ(second.GetList(), &b);
    EXPECT_EQ(second.GetIndex(), 0);
    ExpectMirrorsConsistent(a);
    ExpectMirrorsConsistent(b);

    second.Unlink();
    EXPECT_FALSE(second.IsRegistered());
    EXPECT_EQ(second.GetIndex(), -1);
    EXPECT_EQ(b.GetCount(), 0);
    second.Unlink(); // unregistered: nothing
}

TEST(UsageLinkList, TwoWayLinksKeepTheirMirrorsThroughRemovals)
{
    UsageLinkList a(nullptr), b(nullptr), c(nullptr);
    UsageLink link(nullptr);
    a.Add(link);
    a.AddTwoWay(b); // a[1] <-> b[0]
    c.AddTwoWay(a); // c[0] <-> a[2]
    b.AddTwoWay(a); // b[1] <-> a[3]
    EXPECT_EQ(a.GetBackIndex(1), 0);
    EXPECT_EQ(a.GetBackIndex(2), 0);
    EXPECT_EQ(b.GetBackIndex(1), 3);
    for (const UsageLinkList* list : {&a, &b, &c})
        ExpectMirrorsConsistent(*list);

    a.RemoveAt(0); // the link leaves; a[3] moves to 0 and b[1] learns it
    EXPECT_EQ(b.GetBackIndex(1), 0);
    EXPECT_EQ(a.GetCount(), 3);
    b.RemoveAt(0); // b[1] moves to 0 and a[0] learns it
    EXPECT_EQ(a.GetBackIndex(0), 0);
    ExpectMirrorsConsistent(b);
    ExpectMirrorsConsistent(c);
    a.RemoveAt(7); // out of range: nothing
    EXPECT_EQ(a.GetCount(), 3);
}

TEST(UsageLinkList, ClearUnregistersLinksAndRemovesMirrors)
{
    UsageLinkList a(nullptr), b(nullptr), c(nullptr);
    UsageLink first(nullptr), second(nullptr);
    a.Add(first);
    a.AddTwoWay(b);
    b.AddTwoWay(a);
    a.AddTwoWay(c);
    a.Add(second);
    c.AddTwoWay(b);
    a.Reserve(64);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_FALSE(first.IsRegistered());
    EXPECT_FALSE(second.IsRegistered());
    EXPECT_EQ(b.GetCount(), 1); // only its link with c is left
    EXPECT_EQ(c.GetCount(), 1);
    ExpectMirrorsConsistent(b);
    ExpectMirrorsConsistent(c);

    {
        UsageLinkList scoped(nullptr);
        scoped.AddTwoWay(b);
        scoped.Add(first);
    } // destroyed lists clear themselves
    EXPECT_EQ(b.GetCount(), 1);
    EXPECT_FALSE(first.IsRegistered());
}

TEST(UsageLinkList, MessagesReachEveryOwnerOnceWhileReceiversUnlinkThemselves)
{
    InitializeGameObjectTests();
    GameObject& gameObject = MakeGameObject("users");
    RecorderComponent* recorders[4];
    for (int i = 0; i < 4; ++i)
        recorders[i] = static_cast<RecorderComponent*>(
            AddLabelled(gameObject, ClassID(RecorderComponent), std::to_string(i).c_str()));

    UsageLinkList used(nullptr);
    UsageLink link0(recorders[0]), link1(recorders[1]), link2(recorders[2]);
    UsageLinkList user3(recorders[3]);
    used.Add(link0);
    used.Add(link1);
    used.Add(link2);
    used.AddTwoWay(user3);
    s_UnlinkOnMessage = &link2;
    recorders[2]->m_OnLayersChangedAction = &UnlinkDuringMessage;

    RecordedEvents().clear();
    used.SendMessage(kOnLayersChanged);
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"OnLayersChanged:3", "OnLayersChanged:2",
                                                          "OnLayersChanged:1", "OnLayersChanged:0"}));
    EXPECT_FALSE(link2.IsRegistered());
    EXPECT_EQ(used.GetCount(), 3);

    // The last entry unlinking itself while the walk starts there.
    s_UnlinkOnMessage = &link1;
    recorders[1]->m_OnLayersChangedAction = &UnlinkDuringMessage;
    link0.Unlink(); // the order is now user3, link1
    RecordedEvents().clear();
    used.SendMessage(kOnLayersChanged);
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"OnLayersChanged:1", "OnLayersChanged:3"}));
    used.Clear();
    DestroyObjectHighLevel(&gameObject);
}
