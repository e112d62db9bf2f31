// Parsing and building the built-in shaders (scanner, grammar, runtime shader on the null device), as
// bytes per second beside the floor of reading the same bytes once: scanning them for line breaks.

#include "Benchmarks/QuietStandardOutput.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/Asset/ShaderParser.h"
#include "Runtime/Shaders/IntShader.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The texts are loaded on the first call and kept for the process, and both benchmarks fetch them
// before their timed loops, so file reading is never measured. A folder that can't be opened gives
// an empty list.
const std::vector<std::string>& BuiltinShaderTexts()
{
    static const std::vector<std::string> s_Texts = [] {
        std::vector<std::string> texts;
        const std::string folder = ENGINE_RESOURCES_FOLDER;
        if (DIR* directory = opendir(folder.c_str()))
        {
            while (dirent* entry = readdir(directory))
            {
                std::string name = entry->d_name;
                // The length test must come first: for a shorter name, size() - 7 would wrap
                // around. It also leaves out a file called just ".shader", which has exactly 7
                // characters.
                if (name.size() > 7 && name.compare(name.size() - 7, 7, ".shader") == 0)
                {
                    std::ifstream stream(folder + "/" + name, std::ios::binary);
                    std::ostringstream text;
                    text << stream.rdbuf();
                    texts.push_back(text.str());
                }
            }
            closedir(directory);
        }
        return texts;
    }();
    return s_Texts;
}

size_t TotalBytes(const std::vector<std::string>& texts)
{
    size_t bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    return bytes;
}

void BM_ParseAndBuildBuiltinShaders(benchmark::State& state)
{
    const std::vector<std::string>& texts = BuiltinShaderTexts();
    NullGfxDevice device;
    SetGfxDevice(&device);
    // No shader is registered here, so a fallback named by one is reported missing at every parse.
    QuietStandardOutput quiet;
    for (auto _ : state)
    {
        for (const std::string& text : texts)
        {
            // Errors and shader are new for each text and destroyed at the end of its turn, so the
            // timing includes tearing the shader down, while the device is still set.
            ShaderErrorList errors;
            std::unique_ptr<IntShader> shader(
                ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererNull, errors));
            benchmark::DoNotOptimize(shader.get());
        }
    }
    // The device lives on this function's stack, so the global pointer to it is cleared before
    // returning.
    SetGfxDevice(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes(texts)));
    state.counters["shaders"] = double(texts.size());
}
BENCHMARK(BM_ParseAndBuildBuiltinShaders);

void BM_ScanBuiltinShadersForLineBreaks(benchmark::State& state)
{
    const std::vector<std::string>& texts = BuiltinShaderTexts();
    for (auto _ : state)
    {
        size_t lines = 0;
        for (const std::string& text : texts)
        {
            const char* at = text.data();
            const char* end = at + text.size();
            // The search resumes one past each break found. For "a\nb\n" it restarts at offsets 2
            // and 4; at 4 the remaining length is 0, so memchr returns null with 2 lines counted.
            while ((at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))) != nullptr)
            {
                ++lines;
                ++at;
            }
        }
        // Using the count keeps the compiler from dropping the scan as dead code.
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes(texts)));
}
BENCHMARK(BM_ScanBuiltinShadersForLineBreaks);
} // namespace
