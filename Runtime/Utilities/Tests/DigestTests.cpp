/*
 * Checks the CRC-32 and SHA-1 routines against published check values and zlib. A CRC runs from
 * CRCBegin through any number of CRCFeed calls to CRCDone, while GenerateHash takes its whole
 * input at once.
 */
#include "Runtime/Utilities/Digest.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>

TEST(DigestTests, CRCOfNothingIsZeroAndTheCheckValueIsStandard)
{
    EXPECT_EQ(CRCDone(CRCFeed(CRCBegin(), "", 0)), 0u);
    EXPECT_EQ(CRCDone(CRCFeed(CRCBegin(), "123456789", 9)), 0xCBF43926u);
}

TEST(DigestTests, CRCFedInPiecesEqualsZlib)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round)
    {
        std::vector<unsigned char> data(random() % 5000);
        for (unsigned char& byte : data)
            byte = static_cast<unsigned char>(random());

        UInt32 crc = CRCBegin();
        size_t offset = 0;
        while (offset < data.size())
        {
            // A piece may be 0 bytes long, which must leave the running CRC unchanged; the loop
            // then simply draws again.
            size_t piece = std::min<size_t>(data.size() - offset, random() % 300);
            crc = CRCFeed(crc, data.data() + offset, piece);
            offset += piece;
        }
        EXPECT_EQ(CRCDone(crc), UInt32(crc32(0, data.data(), uInt(data.size())))) << round;
    }
}

TEST(DigestTests, GenerateHashGivesTheStandardSHA1)
{
    EXPECT_EQ(GenerateHash("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(GenerateHash("", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // These 56 bytes leave too little room for the padding and length in one 64-byte block, so a
    // second block is needed.
    const char* twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(GenerateHash(twoBlocks, strlen(twoBlocks)), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // One million bytes fill exactly 15625 blocks, so the padding takes a block to itself.
    std::vector<char> million(1000000, 'a');
    EXPECT_EQ(GenerateHash(million.data(), million.size()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}
