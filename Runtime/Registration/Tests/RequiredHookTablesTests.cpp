// The hook-table lists against the engine's headers: a new setter of a table that a lower layer calls up
// through must be put on the required list (or on the optional one, saying why), or the player's
// start-up would not notice it left uninstalled.
#include "Runtime/Registration/RequiredHookTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace
{
std::set<std::string> NamesOf(const HookTableNames& list)
{
    return std::set<std::string>(list.names, list.names + list.count);
}

// Every table setter declared in the engine's headers, as its table's name: "Set" or "Register" and a
// name ending like a table's, at namespace scope or as a class's static function (then qualified by the
// class). Member setters of one object are not start-up tables.
std::set<std::string> FindTableSettersInHeaders()
{
    static const std::regex kSetter(
        R"(^(\s*)(static\s+)?void\s+(?:Set|Register)(\w*(?:Hooks|Hook|Functions|Function|Callbacks|Callback|)"
        R"(Query|Registration|Services|Creator|Resolver|Validator|Queue|Dispatch|ScriptCalls|Serializer|)"
        R"(Remapper|Setter|ToScripting|Feed|Drawing|Describer|Func|Setup|Receivers|Clock|Batcher|Work|)"
        R"(Observer|Preprocessor|Lookup|Backend|Source|Manager|SDK|Test))\s*\()");
    static const std::regex kClass(R"(^(?:class|struct)\s+(\w+))");
    std::set<std::string> tables;
    for (const char* area : {"Runtime", "Platform", "PlatformDependent", "Player"})
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(ENGINE_SOURCE_FOLDER) + "/" + area))
        {
            const std::string path = entry.path().string();
            if (entry.path().extension() != ".h" || path.find("/Tests/") != std::string::npos)
                continue;
            std::ifstream header(path);
            std::string line, className;
            std::smatch match;
            while (std::getline(header, line))
            {
                if (std::regex_search(line, match, kClass))
                    className = match[1];
                else if (std::regex_search(line, match, kSetter) &&
                         (match[1].length() == 0 || match[2].matched))
                    tables.insert(match[1].length() == 0 ? match[3].str()
                                                         : className + "::" + match[3].str());
            }
        }
    return tables;
}
} // namespace

TEST(RequiredHookTablesTest, EverySetterInTheHeadersIsOnOneList)
{
    const std::set<std::string> required = NamesOf(GetRequiredHookTables());
    const std::set<std::string> optional = NamesOf(GetOptionalHookTables());
    const std::set<std::string> setters = FindTableSettersInHeaders();
    ASSERT_TRUE(setters.count("UnloadUnusedAssetsScriptingFunctions"))
        << "the header search found no setters";
    for (const std::string& table : setters)
        EXPECT_TRUE(required.count(table) + optional.count(table) == 1)
            << table << " is on neither list of Runtime/Registration/RequiredHookTables.cpp";
    for (const std::string& table : required)
        EXPECT_TRUE(setters.count(table)) << "required " << table << " has no setter in the headers";
    for (const std::string& table : optional)
        EXPECT_TRUE(setters.count(table)) << "optional " << table << " has no setter in the headers";
}
