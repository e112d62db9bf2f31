/*
 * Checks that the random generator and the point functions built on it repeat a reference's output
 * bit for bit. EngineStreams writes the engine's draws as text under keys of name and seed, and
 * the lines from RunParticleReference are split the same way and compared with them. The remaining
 * tests cover the seeding, the salted one-shot functions, the ends of the float range and the
 * integer range. The generator carries state, so a comparison holds only if both sides start from
 * the same seed and take the same number of draws.
 */
#include "Runtime/Particles/ParticleSystem/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Utilities/RandomFunctions.h"

#include <cmath>
#include <cstring>
#include <map>

namespace
{
std::string Hex(UInt32 v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", v);
    return text;
}

// Comparing the bit pattern catches a difference in the last bit, and tells -0 from 0, which a
// float comparison would not. The memcpy reads the bits without breaking the aliasing rules.
std::string Bits(float f)
{
    UInt32 v;
    std::memcpy(&v, &f, sizeof(v));
    return Hex(v);
}

void AppendBits(std::string& line, std::initializer_list<float> values)
{
    for (float v : values)
        line += " " + Bits(v);
}

// The lines the reference prints, computed by the engine's own functions.
std::map<std::string, std::string> EngineStreams()
{
    std::map<std::string, std::string> lines;
    const int kDraws = 1000;
    const Vector3f kExtents(1.5f, 0.25f, 4.0f);
    for (UInt32 seed : {0u, 1u, 0xFFFFFFFFu, 1234u})
    {
        const std::string s = " " + std::to_string(seed);
        Rand r(seed);
        std::string line;
        for (int i = 0; i < kDraws; ++i)
            line += " " + Hex(r.Get());
        lines["Get" + s] = line;
        // Back to the seed, so the floats come from the same outputs as the integers above.
        r.SetSeed(seed);
        line.clear();
        for (int i = 0; i < kDraws; ++i)
            AppendBits(line, {r.GetFloat()});
        lines["GetFloat" + s] = line;

        // Starts a fresh generator for the function it is given. The output after "next" shows the
        // function used as many draws as the reference; a surplus or missing draw at the end would
        // otherwise go unseen.
        const auto stream = [&](const char* name, auto draw)
        {
            Rand rand(seed);
            std::string points;
            for (int i = 0; i < kDraws; ++i)
                draw(rand, points);
            lines[name + s] = points + " next " + Hex(rand.Get());
        };
        stream("OnUnitSphere", [](Rand& rand, std::string& out)
               { const Vector3f p = RandomPointOnUnitSphere(rand); AppendBits(out, {p.x, p.y, p.z}); });
        stream("InsideUnitSphere", [](Rand& rand, std::string& out)
               { const Vector3f p = RandomPointInsideUnitSphere(rand); AppendBits(out, {p.x, p.y, p.z}); });
        stream("OnUnitCircle", [](Rand& rand, std::string& out)
               { const Vector2f p = RandomPointOnUnitCircle(rand); AppendBits(out, {p.x, p.y}); });
        stream("InsideUnitCircle", [](Rand& rand, std::string& out)
               { const Vector2f p = RandomPointInsideUnitCircle(rand); AppendBits(out, {p.x, p.y}); });
        stream("InsideCube", [&](Rand& rand, std::string& out)
               { const Vector3f p = RandomPointInsideCube(rand, kExtents); AppendBits(out, {p.x, p.y, p.z}); });
        stream("Barycentric", [](Rand& rand, std::string& out)
               { const BarycentricWeights w = RandomBarycentric(rand); AppendBits(out, {w.a, w.b, w.c}); });
        stream("BarycentricOnEdge", [](Rand& rand, std::string& out)
               { const BarycentricWeights w = RandomBarycentricOnEdge(rand); AppendBits(out, {w.a, w.b, w.c}); });
    }
    return lines;
}

TEST(ParticleRandom, SeedZeroStateAndClosedForms)
{
    Rand r(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 0x6C078966u);
    EXPECT_EQ(r.w, 0x714ACB3Fu);
    for (UInt32 seed : {0u, 1u, 77u, 0x80000000u, 0xFFFFFFFFu})
    {
        Rand s(seed);
        // Unsigned arithmetic wraps modulo 2^32. For seed 0 the products vanish and leave the
        // addends, 1812433254 = 0x6C078966 and 1900727103 = 0x714ACB3F, the two words checked
        // above.
        EXPECT_EQ(s.z, seed * 88293849u + 1812433254u) << seed;
        EXPECT_EQ(s.w, seed * 1790253981u + 1900727103u) << seed;
    }
}

TEST(ParticleRandom, StreamsAndPointFunctionsEqualTheReferenceBitForBit)
{
    const std::map<std::string, std::string> engine = EngineStreams();
    const std::vector<std::string> reference = RunParticleReference("random");
    // Two integer and float streams plus seven point streams for four seeds make 36 lines.
    ASSERT_EQ(reference.size(), engine.size());
    for (const std::string& line : reference)
    {
        // "<name> <seed> <values...>"
        const size_t second = line.find(' ', line.find(' ') + 1);
        // For "Get 0 ..." the key is "Get 0"; the rest keeps its leading space, as the engine's
        // text has one before its first value.
        const std::string key = line.substr(0, second);
        const auto found = engine.find(key);
        ASSERT_NE(found, engine.end()) << key;
        EXPECT_TRUE(found->second == line.substr(second)) << key;
    }
}

TEST(ParticleRandom, SaltedFormsEqualAFreshGenerator)
{
    const UInt32 salts[] = {kParticleSaltClampVelocity, kParticleSaltColor, kParticleSaltColorBySpeed,
                            kParticleSaltRotation, kParticleSaltRotationBySpeed, kParticleSaltSize,
                            kParticleSaltForce, kParticleSaltSizeBySpeed, kParticleSaltVelocity,
                            kParticleSaltUVFrame, kParticleSaltUVRow, kParticleSaltStartSpeed,
                            kParticleSaltMeshChoice};
    for (UInt32 salt : salts)
        for (UInt32 seed = 0; seed < 10000; ++seed)
        {
            // The multiplier is odd, so the 10000 seeds stay distinct while being scattered over
            // the 32-bit range.
            const UInt32 s = seed * 2654435761u;
            Rand r(s + salt);
            const UInt32 first = r.Get();
            ASSERT_EQ(ParticleRandom(s, salt), first);
            // The byte is bits 15 to 22 of the output, the top eight of the 23 low bits that
            // GetFloat uses: 0x00400000 gives 128.
            ASSERT_EQ(ParticleRandomByte(s, salt), (first >> 15) & 0xFF);
            // A second generator from the same start, because r has already spent its first
            // output.
            Rand f(s + salt);
            ASSERT_EQ(ParticleRandomFloat(s, salt), f.GetFloat());
            // Declarators are evaluated left to right, so y is the second draw and z the third.
            const float y = f.GetFloat(), z = f.GetFloat();
            const Vector3f three = ParticleRandom3(s, salt);
            ASSERT_EQ(three.x, ParticleRandomFloat(s, salt));
            ASSERT_EQ(three.y, y);
            ASSERT_EQ(three.z, z);
        }
    // One particle seed must give unrelated properties different values, which is what the salt is
    // for.
    EXPECT_NE(ParticleRandomFloat(5, kParticleSaltSize), ParticleRandomFloat(5, kParticleSaltRotation));
}

TEST(ParticleRandom, GetFloatReachesBothEnds)
{
    // With x = 0 the next output is w ^ (w >> 19): 0x7FFFF0 gives low 23 bits all set, 0 all clear.
    Rand r(0);
    r.x = 0;
    r.w = 0x7FFFF0u;
    EXPECT_EQ(r.GetFloat(), 1.0f);
    // The draw above stepped the state, so x has to be cleared again. The range includes 1.0, so
    // scaling a draw by n can yield n itself.
    r.x = 0;
    r.w = 0;
    EXPECT_EQ(r.GetFloat(), 0.0f);
}

TEST(ParticleRandom, RangeIntEdges)
{
    Rand r(99);
    const Rand before = r;
    EXPECT_EQ(RandomRangeInt(r, 5, 5), 5);
    // An empty range takes no draw, so the stream that follows is unchanged.
    EXPECT_EQ(r.w, before.w);
    std::map<int, int> seen;
    for (int i = 0; i < 300; ++i)
        ++seen[RandomRangeInt(r, 5, 2)];
    // With the bounds reversed the range runs downwards and still leaves out the second bound: 5,
    // 4 and 3, but not 2.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen.count(5) && seen.count(4) && seen.count(3));
}
} // namespace
