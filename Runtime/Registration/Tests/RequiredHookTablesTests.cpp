// The hook-table lists against the engine's headers: a new setter of a table that a lower layer calls up
// through must be put on a list (the required one, the Direct3D player's, or the optional one saying
// why), or the player's start-up would not notice it left uninstalled.
#include "Runtime/Registration/RequiredHookTables.h"

#include "Runtime/Utilities/HookTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::set<std::string> NamesOf(const HookTableNames& list)
{
    return std::set<std::string>(list.names, list.names + list.count);
}

// The engine's headers (tests' own left out), each as its lines without their comments.
std::vector<std::vector<std::string>> ReadEngineHeaders()
{
    std::vector<std::vector<std::string>> headers;
    for (const char* area : {"Runtime", "Platform", "PlatformDependent", "Player"})
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(ENGINE_SOURCE_FOLDER) + "/" + area))
        {
            const std::string path = entry.path().string();
            if (entry.path().extension() != ".h" || path.find("/Tests/") != std::string::npos)
                continue;
            std::ifstream file(path);
            std::vector<std::string>& lines = headers.emplace_back();
            for (std::string line; std::getline(file, line);)
                lines.push_back(line.substr(0, line.find("//")));
        }
    return headers;
}

// The statement starting at lines[i], up to its semicolon or brace, on one line.
std::string StatementAt(const std::vector<std::string>& lines, size_t i)
{
    std::string statement;
    for (; i < lines.size(); ++i)
    {
        statement += lines[i] + " ";
        if (lines[i].find_first_of(";{") != std::string::npos)
            break;
    }
    return statement;
}

// What a hook table is made of: function pointer types, function types (taken by pointer), the structs
// of function pointers that group them, and interfaces (classes of pure virtual functions alone).
struct HookTypes
{
    std::set<std::string> functionPointers;
    std::set<std::string> functionTypes;
    std::set<std::string> structs;
    std::set<std::string> interfaces;
};

// The type a declaration names, without qualifiers: "const Zelta::Foo& foo" gives "Foo".
std::string TypeNameOf(const std::string& declaration)
{
    static const std::regex kType(R"(^\s*(?:const\s+|struct\s+|class\s+)*(?:\w+::)*(\w+))");
    std::smatch match;
    return std::regex_search(declaration, match, kType) ? match[1].str() : std::string();
}

bool IsFunctionPointer(const std::string& declaration, const HookTypes& types)
{
    static const std::regex kPointer(R"(\(\s*\*\s*\w*\s*\)\s*\()");
    const std::string type = TypeNameOf(declaration);
    return std::regex_search(declaration, kPointer) || types.functionPointers.count(type) ||
           (types.functionTypes.count(type) && declaration.find('*') != std::string::npos);
}

// Whether the member declaration is a constructor or the destructor of the class of that name.
bool IsConstructorOrDestructor(const std::string& statement, const std::string& name)
{
    std::string rest = statement.substr(std::min(statement.size(), statement.find_first_not_of(" \t\n")));
    for (const std::string keyword : {"explicit ", "virtual ", "inline "})
        if (rest.rfind(keyword, 0) == 0)
            rest.erase(0, keyword.size());
    if (!rest.empty() && rest[0] == '~')
        rest.erase(0, 1);
    const size_t next = rest.find_first_not_of(" \t\n", name.size());
    return rest.rfind(name, 0) == 0 && next != std::string::npos && rest[next] == '(';
}

// Sorts the struct or class of that name by its body (its members' statements) into the structs of
// function pointers and the interfaces (virtual functions alone), or neither.
void SortHookTableBody(const std::string& name, std::string body, HookTypes& types)
{
    static const std::regex kInlineBody(R"(\{[^{}]*\})");
    static const std::regex kSkipped(R"(^\s*(?:typedef|using|static|friend|enum|template)\b|^\s*$)");
    for (int nesting = 0; nesting < 2; ++nesting)
        body = std::regex_replace(body, kInlineBody, ";");
    int functionPointers = 0, virtuals = 0;
    std::stringstream statements(body);
    for (std::string statement; std::getline(statements, statement, ';');)
    {
        for (const char* access : {"public:", "protected:", "private:"})
            if (const size_t at = statement.find(access); at != std::string::npos)
                statement.erase(0, at + std::string(access).size());
        if (std::regex_search(statement, kSkipped) || IsConstructorOrDestructor(statement, name))
            continue;
        if (statement.find("virtual") != std::string::npos)
            ++virtuals;
        else if (IsFunctionPointer(statement, types))
            ++functionPointers;
        else
            return; // data or a plain function: neither
    }
    if (functionPointers > 0 && virtuals == 0)
        types.structs.insert(name);
    if (functionPointers == 0 && virtuals > 0)
        types.interfaces.insert(name);
}

HookTypes FindHookTypes(const std::vector<std::vector<std::string>>& headers)
{
    static const std::regex kPointerType(
        R"(^\s*(?:typedef[^;(]*\(\s*\*\s*(\w+)\s*\)|using\s+(\w+)\s*=[^;]*\(\s*\*\s*\))\s*\()");
    static const std::regex kFunctionType(
        R"(^\s*(?:typedef[^;(*]*\b(\w+)|using\s+(\w+)\s*=\s*[\w:<>\s*&]*)\s*\((?!\s*\*))");
    static const std::regex kStruct(R"(^(\s*)(?:struct|class)\s+(\w+)[^;]*$)");
    HookTypes types;
    for (const std::vector<std::string>& lines : headers)
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].find("typedef") == std::string::npos && lines[i].find("using") == std::string::npos)
                continue;
            const std::string statement = StatementAt(lines, i);
            std::smatch match;
            if (std::regex_search(statement, match, kPointerType))
                types.functionPointers.insert(match[1].matched ? match[1] : match[2]);
            else if (std::regex_search(statement, match, kFunctionType))
                types.functionTypes.insert(match[1].matched ? match[1] : match[2]);
        }
    // A calling convention between the result and the name is read as a function type's name.
    for (const char* word : {"void", "bool", "int", "char", "float", "double", "long", "unsigned", "short"})
        types.functionTypes.erase(word);
    for (const std::vector<std::string>& lines : headers)
        for (size_t i = 0; i < lines.size(); ++i)
        {
            std::smatch match;
            if ((lines[i].find("struct") == std::string::npos &&
                 lines[i].find("class") == std::string::npos) ||
                !std::regex_search(lines[i], match, kStruct))
                continue;
            // The body runs to the closing brace at the opening line's indentation.
            const std::string close = match[1].str() + "};";
            std::string body;
            size_t end = i + 1;
            for (; end < lines.size() && lines[end].rfind(close, 0) != 0; ++end)
                body += lines[end] + "\n";
            if (end < lines.size())
                SortHookTableBody(match[2], body.substr(body.find('{') + 1), types);
        }
    return types;
}

// Whether the setter's parameter list takes a function pointer, a struct of them by constant pointer or
// reference, or an interface by pointer.
bool TakesAHookTable(const std::string& parameters, const HookTypes& types)
{
    int depth = 0;
    std::string parameter;
    for (const char c : parameters + ",")
    {
        if (c == ',' && depth == 0)
        {
            static const std::regex kOwned(R"(unique_ptr<\s*(?:\w+::)*(\w+)\s*>)");
            std::smatch owned;
            const bool isOwned = std::regex_search(parameter, owned, kOwned);
            const std::string type = isOwned ? owned[1].str() : TypeNameOf(parameter);
            const bool constant = parameter.find("const") != std::string::npos;
            if (IsFunctionPointer(parameter, types) ||
                (constant && parameter.find_first_of("*&") != std::string::npos &&
                 types.structs.count(type)) ||
                ((isOwned || parameter.find('*') != std::string::npos) && types.interfaces.count(type)))
                return true;
            parameter.clear();
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        parameter += c;
    }
    return false;
}

// The setters declared in the engine's headers, as their tables' names: "Set" or "Register" and a name,
// at namespace scope or as a class's static function (then qualified by the class). Member setters of
// one object are not start-up tables.
struct Setters
{
    std::set<std::string> all;
    std::set<std::string> tables; // those taking a function pointer or a table
};

Setters FindSettersInHeaders()
{
    static const std::regex kSetter(R"(^(\s*)(static\s+)?void\s+(?:Set|Register)(\w+)\s*\((.*)\)\s*[;{])");
    static const std::regex kClass(R"(^(?:class|struct)\s+(\w+))");
    const std::vector<std::vector<std::string>> headers = ReadEngineHeaders();
    const HookTypes types = FindHookTypes(headers);
    Setters setters;
    for (const std::vector<std::string>& lines : headers)
    {
        std::string className;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            std::smatch match;
            if (std::regex_search(lines[i], match, kClass))
                className = match[1];
            else if (lines[i].find("void Set") == std::string::npos &&
                     lines[i].find("void Register") == std::string::npos)
                continue;
            const std::string declaration = StatementAt(lines, i);
            if (!std::regex_search(declaration, match, kSetter) ||
                (match[1].length() != 0 && !match[2].matched))
                continue;
            const std::string table =
                match[1].length() == 0 ? match[3].str() : className + "::" + match[3].str();
            setters.all.insert(table);
            if (TakesAHookTable(match[4], types))
                setters.tables.insert(table);
        }
    }
    return setters;
}
} // namespace

TEST(RequiredHookTablesTest, EverySetterInTheHeadersIsOnOneList)
{
    const std::set<std::string> required = NamesOf(GetRequiredHookTables());
    const std::set<std::string> direct3D = NamesOf(GetDirect3DPlayerHookTables());
    const std::set<std::string> optional = NamesOf(GetOptionalHookTables());
    const Setters setters = FindSettersInHeaders();
    // One of each kind the search must find: a struct of function pointers by pointer and by reference,
    // a function pointer type, and a class's own setter.
    for (const char* table : {"UnloadUnusedAssetsScriptingFunctions", "ScriptingPlayerServices",
                              "Direct3DScreenModeSwitch", "Camera::RenderLoopHooks"})
        ASSERT_TRUE(setters.tables.count(table)) << "the header search did not find " << table;
    for (const std::string& table : setters.tables)
        EXPECT_TRUE(required.count(table) + direct3D.count(table) + optional.count(table) == 1)
            << table << " is on no list (or on two) of Runtime/Registration/RequiredHookTables.cpp";
    for (const std::set<std::string>* list : {&required, &direct3D, &optional})
        for (const std::string& table : *list)
            EXPECT_TRUE(setters.all.count(table)) << table << " has no setter in the headers";
}

// The Direct3D screen mode switch is asked for in a player with the Direct3D devices only.
TEST(RequiredHookTablesTest, TheDirect3DPlayersTablesAreRequiredWithItsDevicesOnly)
{
    RecordHookTableInstalled("Direct3DScreenModeSwitch", false);
    EXPECT_EQ(ListRequiredHookTablesNotInstalled(false).find("Direct3DScreenModeSwitch"), std::string::npos);
    EXPECT_NE(ListRequiredHookTablesNotInstalled(true).find("Direct3DScreenModeSwitch"), std::string::npos);
    RecordHookTableInstalled("Direct3DScreenModeSwitch", true);
    EXPECT_EQ(ListRequiredHookTablesNotInstalled(true), ListRequiredHookTablesNotInstalled(false));
}
