/*
 * Compares the runtime's string hash and its table of named constants with zlib's crc32 as an
 * independent reference, over the whole table and over random strings.
 */
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

namespace
{
// The terminator is not hashed. Checksums from 0x80000000 up become negative identifiers through
// the cast.
SInt32 ZlibHash(const char* text)
{
    return SInt32(crc32(0, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}
} // namespace

TEST(NamedConstantIDsTest, StringToHashIsZlibsCrc32AsASignedValue)
{
    EXPECT_EQ(StringToHash(""), 0);
    for (int i = 0; i < kNamedConstantCount; ++i)
    {
        const NamedConstant& entry = GetNamedConstant(i);
        EXPECT_EQ(entry.id, ZlibHash(entry.name)) << entry.name;
        EXPECT_EQ(GetNamedConstantID(i), StringToHash(entry.name));
    }
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i)
    {
        // Lengths run from 0 to 39 and bytes from 1 to 255: a zero byte would end the string
        // early, and bytes above 127 show whether a signed char is handled as zlib does.
        std::string text(random() % 40, ' ');
        for (char& c : text)
            c = char(1 + random() % 255);
        EXPECT_EQ(StringToHash(text.c_str()), ZlibHash(text.c_str()));
    }
}

TEST(NamedConstantIDsTest, PositionsInUse)
{
    EXPECT_EQ(GetNamedConstantID(kNamedConstantGravityWeight), StringToHash("GravityWeight"));
    EXPECT_EQ(GetNamedConstantID(kNamedConstantPositionX), StringToHash("PositionX"));
    EXPECT_EQ(GetNamedConstantID(kNamedConstantScaleZ), StringToHash("ScaleZ"));
    EXPECT_STREQ(GetNamedConstant(67).name, "LeftFoot.WeightT");
    EXPECT_EQ(GetNamedConstantID(67), ZlibHash("LeftFoot.WeightT"));
}
