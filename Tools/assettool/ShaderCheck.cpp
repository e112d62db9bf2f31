#include "Tools/assettool/AssetTool.h"

#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/Asset/ShaderParser.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Utilities/LogPreprocessor.h"

#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace
{
// A shader a fallback or a dependency may name: its source, parsed on first use.
struct KnownShader
{
    std::string path;
    std::string text;
    std::unique_ptr<IntShader> parsed;
    bool parsing = false;
};

// The shaders by the names their sources declare: the player's built-in ones and those the
// description reads, as the player finds both by name.
std::map<std::string, KnownShader> s_KnownShaders;
bool s_BuiltinShadersKnown = false;
// Names asked for while one source is checked that no known shader has.
std::set<std::string> s_NamesNotFound;
// Names that no shader had when their source was checked: (source's path, source's fallback, name).
struct UnresolvedName
{
    std::string path;
    std::string fallback;
    std::string name;
};
std::vector<UnresolvedName> s_Unresolved;
// The source being checked, named in the engine's messages about it.
std::string s_CheckedPath;

// The quoted word after the first `keyword` that starts a line (comments skipped), or "".
std::string DeclaredName(const std::string& text, const std::string& keyword)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, keyword.size(), keyword) != 0)
            continue;
        const size_t open = line.find('"', start + keyword.size());
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos && line.find_first_not_of(" \t", start + keyword.size()) == open)
            return line.substr(open + 1, close - open - 1);
    }
    return "";
}

void AddKnownShader(const std::string& path, const std::string& text)
{
    const std::string name = DeclaredName(text, "Shader");
    if (name.empty() || s_KnownShaders.count(name) != 0)
        return;
    KnownShader& known = s_KnownShaders[name];
    known.path = path;
    known.text = text;
}

void AddBuiltinShaders()
{
    if (s_BuiltinShadersKnown)
        return;
    s_BuiltinShadersKnown = true;
    const std::string folder = ZELTA_BUILTIN_SHADER_FOLDER;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return;
    const std::string kExtension = ".shader";
    while (const dirent* entry = readdir(directory))
    {
        const std::string file = entry->d_name;
        if (file.size() <= kExtension.size() ||
            file.compare(file.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
            continue;
        std::string text;
        if (ReadWholeFile(folder + "/" + file, text))
            AddKnownShader(folder + "/" + file, text);
    }
    closedir(directory);
}

// The parser's lookup of other shaders. A name no known shader has gets an empty shader (nothing to
// copy), so that the engine's own unlabelled message stays out; it is reported once every source of
// the description has been seen.
IntShader* FindKnownShader(const std::string& name, void*, bool)
{
    static IntShader s_Empty;
    const auto found = s_KnownShaders.find(name);
    if (found == s_KnownShaders.end())
    {
        s_NamesNotFound.insert(name);
        return &s_Empty;
    }
    KnownShader& known = found->second;
    if (known.parsed == nullptr && !known.parsing)
    {
        known.parsing = true;
        ShaderErrorList ignored; // the shader's own check reports them
        known.parsed.reset(
            ParseShader(known.text.data(), known.text.size(), nullptr, false, kGfxRendererNull, ignored));
        known.parsing = false;
    }
    return known.parsed != nullptr ? known.parsed.get() : &s_Empty;
}

// The engine's messages while a source is checked name that source.
void NameTheCheckedSource(const char*, EngineString&, EngineString&, int, EngineString& file, int& line, int,
                          int)
{
    file = EngineString(s_CheckedPath.c_str());
    line = 0;
}
} // namespace

void CheckShaderSource(const std::string& path, const std::string& text)
{
    AddBuiltinShaders();
    AddKnownShader(path, text);
    SetFindDependencyShader(&FindKnownShader);
    s_NamesNotFound.clear();
    // Parsed for the null device's kind; the tool has no device, so no device objects are made.
    ShaderErrorList errors;
    std::unique_ptr<IntShader> shader(
        ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererNull, errors));
    for (const ShaderError& error : errors.GetErrors())
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
    // Choosing the subshader checks its queue and its passes' light modes, as loading does.
    if (shader != nullptr)
    {
        s_CheckedPath = path;
        SetLogPreprocessor(&NameTheCheckedSource);
        shader->PostLoad();
        SetLogPreprocessor(nullptr); // the tool has no other
    }
    SetFindDependencyShader(nullptr);
    const std::string fallback = DeclaredName(text, "Fallback");
    for (const std::string& name : s_NamesNotFound)
        s_Unresolved.push_back({path, fallback, name});
}

void ReportUnresolvedShaderNames()
{
    for (const UnresolvedName& unresolved : s_Unresolved)
    {
        if (s_KnownShaders.count(unresolved.name) != 0)
            continue;
        std::fprintf(stderr, "%s: warning: %s shader '%s' not found\n", unresolved.path.c_str(),
                     unresolved.name == unresolved.fallback ? "fallback" : "dependency",
                     unresolved.name.c_str());
    }
    s_Unresolved.clear();
    s_KnownShaders.clear();
}
