#pragma once
// Test support of the particle system's tests: the Python references (run through the build's python3)
// and small curve builders.

#include "Runtime/Animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// The reference script's output lines for one mode, fed input on its standard input.
inline std::vector<std::string> RunParticleReference(const std::string& mode, const std::string& input = "")
{
    char path[] = "/tmp/particle-reference-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << input;
    const std::string command =
        std::string(TEST_PYTHON) + " " + PARTICLE_REFERENCE_SCRIPT + " " + mode + " < " + path + " 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr)
        return lines;
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::remove(path);
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A curve of the given (time, value, slope) keys, the slope serving both sides.
inline AnimationCurve MakeCurve(std::initializer_list<std::array<float, 3>> keys)
{
    AnimationCurve curve;
    for (const auto& k : keys)
        curve.GetKeys().push_back({k[0], k[1], k[2], k[2]});
    curve.InvalidateCache();
    return curve;
}

// One input line of the reference's "integrals" mode: the curve's keys, then the times to integrate to.
inline std::string CurveLine(const AnimationCurve& curve, const std::vector<float>& xs)
{
    std::ostringstream line;
    line.precision(9);
    for (const Keyframe& k : curve.GetKeys())
        line << k.time << " " << k.value << " " << k.outSlope << " ";
    line << "|";
    for (float x : xs)
        line << " " << x;
    line << "\n";
    return line.str();
}

// Deterministic uniform floats for building random cases.
class TestRandom
{
public:
    explicit TestRandom(unsigned seed) : m_State(seed * 2654435761u + 1u) {}
    float Next(float lo, float hi)
    {
        m_State = m_State * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(m_State >> 8) / float(1u << 24);
    }

private:
    unsigned m_State;
};
