/*
 * Checks the pair table that links shader channels to vertex components: its direct-wiring flag,
 * its source and target masks, and equality. Binding sets a bit in both masks, while unbinding
 * clears the target bit alone, so two tables with the same live pairs can still compare unequal.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <gtest/gtest.h>

TEST(ChannelAssigns, DirectPairsKeepTheBindingDirectlyWired)
{
    ChannelAssigns channels;
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_TRUE(channels.IsEmpty());
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 1));
    channels.Bind(kShaderChannelTangent, VertexComponent(kVertexCompTexCoord0 + 2));
    EXPECT_TRUE(channels.IsDirectlyWired());
    // Texture coordinate components start at 5, so the +1 and +2 pairs give bits 6 and 7 beside
    // vertex (1) and normal (3). The four sources are bits 0, 1, 4 and 5, which make 0x33.
    EXPECT_EQ((1u << 1) | (1u << 3) | (1u << 6) | (1u << 7), channels.GetTargetMap());
    EXPECT_EQ(0x33u, channels.GetSourceMap());
    EXPECT_EQ(kShaderChannelNormal, channels.GetSourceForTarget(kVertexCompNormal));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompColor));
}

TEST(ChannelAssigns, UnbindingTheOnlyIndirectPairMakesItDirectAgain)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompAttrib0);
    EXPECT_FALSE(channels.IsDirectlyWired());
    channels.Unbind(kVertexCompAttrib0);
    EXPECT_TRUE(channels.IsDirectlyWired());
    EXPECT_EQ(1u << 1, channels.GetTargetMap());
    // The source mask keeps the channel once used.
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), channels.GetSourceMap());

    ChannelAssigns same;
    same.Bind(kShaderChannelVertex, kVertexCompVertex);
    EXPECT_FALSE(same == channels); // source masks differ
    // Going through the same bind and unbind leaves the same used source bit behind, which makes
    // the tables equal.
    same.Bind(kShaderChannelTexCoord0, kVertexCompAttrib0);
    same.Unbind(kVertexCompAttrib0);
    EXPECT_TRUE(same == channels);
}
