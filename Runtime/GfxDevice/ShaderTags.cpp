/*
 * Keeps a map from lower-cased text to id and a vector from id to spelling in step under one
 * mutex, an id being its name's index in the vector.
 */
#include "Runtime/GfxDevice/ShaderTags.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
struct ShaderTagTable
{
    std::mutex mutex; // shaders are parsed on the loading thread too
    std::unordered_map<std::string, int> idByLowerName;
    std::vector<std::string> names;
};

ShaderTagTable& GetShaderTagTable()
{
    static ShaderTagTable table;
    return table;
}

std::string ShaderTagLower(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return lower;
}
} // namespace

int GetShaderTagID(const std::string& name)
{
    ShaderTagTable& table = GetShaderTagTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The vector's size is the candidate id, dropped when the key exists: in an empty table
    // "Queue" gets 0, then "QUEUE" finds 0 and adds no name.
    auto inserted = table.idByLowerName.emplace(ShaderTagLower(name), int(table.names.size()));
    if (inserted.second)
        table.names.push_back(name);
    return inserted.first->second;
}

const std::string& GetShaderTagName(int id)
{
    static const std::string kUnknown = "<unknown tag>";
    ShaderTagTable& table = GetShaderTagTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (id < 0 || id >= int(table.names.size()))
        return kUnknown;
    return table.names[id];
}

void CleanupShaderTags()
{
    ShaderTagTable& table = GetShaderTagTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Emptied together: new ids restart from the vector's size, so entries left in the map would
    // clash with them.
    table.idByLowerName.clear();
    table.names.clear();
    table.names.shrink_to_fit();
}
