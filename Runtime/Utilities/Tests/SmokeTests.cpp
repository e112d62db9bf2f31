#include "Runtime/Utilities/EngineString.h"

#include <gtest/gtest.h>

TEST(EngineStringTests, HoldsText)
{
    EngineString text("engine");
    text += " string";
    EXPECT_EQ(text, "engine string");
}
