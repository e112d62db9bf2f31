// The GUI event record: a new event's fields and the command name's ownership through copies.

#include "Runtime/Input/InputEvent.h"

#include <gtest/gtest.h>

#include <cstring>

// Each InputEvent owns the characters its commandName points to: a new event has none, and copying
// or assigning duplicates them, so events can be destroyed in any order.
TEST(InputEvent, NewEventIsTypeElevenAndEmpty)
{
    InputEvent event;
    EXPECT_EQ(event.type, 11);
    EXPECT_EQ(event.mousePosition.x, 0.0f);
    EXPECT_EQ(event.delta.y, 0.0f);
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.modifiers, 0);
    EXPECT_EQ(event.pressure, 0.0f);
    EXPECT_EQ(event.clickCount, 0);
    EXPECT_EQ(event.character, 0);
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.commandName, nullptr);
}

TEST(InputEvent, CopiesOwnIndependentCommandNames)
{
    // On the heap so that the test can destroy it while the copies live on.
    InputEvent* original = new InputEvent();
    original->type = 14;
    original->keyCode = 273;
    original->character = 'x';
    original->mousePosition = Vector2f(3.0f, 4.0f);
    original->SetCommandName("Copy");

    InputEvent copy(*original);
    ASSERT_NE(copy.commandName, nullptr);
    // Equal text is not enough: with a shared pointer, deleting the original would leave the
    // copy's name dangling.
    EXPECT_NE(copy.commandName, original->commandName);
    EXPECT_STREQ(copy.commandName, "Copy");
    EXPECT_EQ(copy.type, 14);
    EXPECT_EQ(copy.keyCode, 273);
    EXPECT_EQ(copy.mousePosition.y, 4.0f);

    InputEvent assigned;
    assigned.SetCommandName("Paste"); // freed by the assignment
    assigned = *original;
    EXPECT_STREQ(assigned.commandName, "Copy");
    EXPECT_EQ(assigned.character, 'x');

    // Freeing the original leaves both copies intact.
    delete original;
    EXPECT_STREQ(copy.commandName, "Copy");
    EXPECT_STREQ(assigned.commandName, "Copy");

    // No name stays no name.
    InputEvent plain;
    // The target still holds "Copy" here, so assigning a nameless event has to clear the old name,
    // not just skip the duplication.
    assigned = plain;
    EXPECT_EQ(assigned.commandName, nullptr);
    InputEvent plainCopy(plain);
    EXPECT_EQ(plainCopy.commandName, nullptr);
}

TEST(InputEvent, AssigningAnEventToItselfKeepsItsName)
{
    InputEvent event;
    event.SetCommandName("SelectAll");
    InputEvent& same = event;
    // An assignment that freed the old name before duplicating the source's would read freed
    // memory here, since both are the same string.
    event = same;
    ASSERT_NE(event.commandName, nullptr);
    EXPECT_STREQ(event.commandName, "SelectAll");
}
