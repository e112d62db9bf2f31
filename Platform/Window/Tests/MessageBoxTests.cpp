/*
 * Checks that an empty WAYLAND_DISPLAY counts as no display, so the box call returns false without
 * waiting.
 */
#include "Platform/Window/MessageBox.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(MessageBox, WithoutDisplayNothingIsShown)
{
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "", 1);
    EXPECT_FALSE(IsDisplayAvailable());
    EXPECT_FALSE(ShowErrorMessageBox("Error", "text"));
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(IsDisplayAvailable());
}
