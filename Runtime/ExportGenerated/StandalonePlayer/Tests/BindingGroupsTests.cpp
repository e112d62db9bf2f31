// The census of the names scripts reach the engine under, against the areas' tables
// (BindingCensusTables): every name of a table is registered at start-up and every registered name is in
// a table, each group holds the number of names its area gives, the groups register in the tables' order
// and each class its names in its table's order, and the engine assembly declares as internal calls
// exactly the registered names.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingCensusTables.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Mono/ScriptBindings.h"
#include "Runtime/NavMesh/NavigationModule.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace
{
struct RecordedCall
{
    std::string name;
    const void* function;
};
std::vector<RecordedCall> s_RecordedCalls;

void RecordInternalCall(const char* name, const void* function)
{
    s_RecordedCalls.push_back({name, function});
}

// The names one registration function registers, with the runtime's entry replaced by the recorder.
std::vector<RecordedCall> RecordRegistration(void (*registerNames)())
{
    auto* const runtimeEntry = mono_add_internal_call;
    mono_add_internal_call = &RecordInternalCall;
    s_RecordedCalls.clear();
    registerNames();
    mono_add_internal_call = runtimeEntry;
    return s_RecordedCalls;
}

// Every name the start of the managed runtime registers, in registration order.
std::vector<RecordedCall> RecordStartUpRegistration()
{
    return RecordRegistration(&RegisterAllInternalCalls);
}

// The full names of a class's entry in a table, in the table's order.
std::vector<std::string> TableNames(const ClassBindingNames& entry)
{
    std::vector<std::string> names;
    std::istringstream members(entry.members);
    for (std::string member; members >> member;)
        names.push_back(FullBindingName(entry.className, member.c_str()));
    return names;
}

// "ZeltaEngine.Transform" of "ZeltaEngine.Transform::GetChild".
std::string ClassOf(const std::string& name)
{
    return name.substr(0, name.find("::"));
}

TEST(BindingCensus, EveryTableNameIsRegisteredAndEveryRegisteredNameIsInATable)
{
    std::set<std::string> registered, tabled;
    for (const RecordedCall& call : RecordStartUpRegistration())
        registered.insert(call.name);
    for (const BindingNameTable& table : GetBindingNameTables())
        for (const ClassBindingNames& entry : table.classes)
            for (const std::string& name : TableNames(entry))
            {
                tabled.insert(name);
                EXPECT_EQ(registered.count(name), 1u) << name << " (" << table.area << ") is not registered";
            }
    for (const std::string& name : registered)
        EXPECT_EQ(tabled.count(name), 1u) << name << " is registered but in no area's table";
}

// The counts the areas give: physics 346, GUI 35, GUI utility with clip 33, style 70, event 28, graphics
// 574 and the rest; together with the census above, what each group registers.
TEST(BindingCensus, EachGroupHoldsTheNumberOfNamesItsAreaGives)
{
    std::map<std::string, size_t> counts;
    for (const BindingNameTable& table : GetBindingNameTables())
    {
        size_t count = 0;
        for (const ClassBindingNames& entry : table.classes)
            count += TableNames(entry).size();
        counts[table.area] = count;
        if (table.nameCount != 0)
        {
            EXPECT_EQ(count, table.nameCount) << table.area;
        }
    }
    EXPECT_EQ(counts["physics"], 346u);
    EXPECT_EQ(counts["GUI"], 35u);
    EXPECT_EQ(counts["GUI utility and clip"], 33u);
    EXPECT_EQ(counts["GUI style"], 70u);
    EXPECT_EQ(counts["GUI event"], 28u);
}

TEST(BindingCensus, EachClassRegistersItsNamesInItsTablesOrder)
{
    std::map<std::string, std::vector<std::string>> registeredByClass;
    for (const RecordedCall& call : RecordStartUpRegistration())
        registeredByClass[ClassOf(call.name)].push_back(call.name);
    for (const BindingNameTable& table : GetBindingNameTables())
        for (const ClassBindingNames& entry : table.classes)
        {
            const std::vector<std::string> names = TableNames(entry);
            ASSERT_FALSE(names.empty()) << entry.className;
            EXPECT_EQ(registeredByClass[ClassOf(names.front())], names)
                << table.area << ": " << entry.className;
        }
}

// The groups register one after the other in their tables' order: every name of a group after every name
// of the group before it.
TEST(BindingCensus, TheGroupsRegisterInTheirTablesOrder)
{
    std::map<std::string, size_t> positions;
    const std::vector<RecordedCall> calls = RecordStartUpRegistration();
    for (size_t i = 0; i < calls.size(); ++i)
        positions.emplace(calls[i].name, i);
    const char* previousArea = "the start";
    size_t previousLast = 0;
    for (const BindingNameTable& table : GetBindingNameTables())
    {
        size_t first = calls.size(), last = 0;
        for (const ClassBindingNames& entry : table.classes)
            for (const std::string& name : TableNames(entry))
            {
                const auto found = positions.find(name);
                ASSERT_NE(found, positions.end()) << name;
                first = std::min(first, found->second);
                last = std::max(last, found->second);
            }
        if (previousLast != 0)
        {
            EXPECT_GT(first, previousLast) << table.area << " registers before the end of " << previousArea;
        }
        previousArea = table.area;
        previousLast = last;
    }
}

TEST(BindingCensus, NoNameTwiceEveryNameHasAFunctionAndNoneIsAndroid)
{
    std::set<std::string> seen;
    for (const RecordedCall& call : RecordStartUpRegistration())
    {
        EXPECT_TRUE(seen.insert(call.name).second) << call.name;
        EXPECT_NE(call.function, nullptr) << call.name;
        EXPECT_TRUE(call.name.rfind("ZeltaEngine.", 0) == 0 ||
                    call.name == "ZeltaEngineInternal.Reproduction::CaptureScreenshot")
            << call.name;
        EXPECT_EQ(call.name.find("AndroidJNI"), std::string::npos) << call.name;
    }
}

// The navigation module registers its groups itself, after the engine's: the link data, mesh and link
// group, the path group, the agent group, then the obstacle group.
TEST(BindingCensus, TheNavigationModuleRegistersItsGroupsInOrder)
{
    SetNavigationBindingsRegistration(&RegisterNavigationBindingGroups);
    size_t count = 0;
    const BindingGroup* list = GetNavigationBindingGroups(count);
    std::vector<std::string> groupNames, moduleNames;
    for (size_t i = 0; i < count; ++i)
    {
        groupNames.push_back(list[i].name);
        for (const RecordedCall& call : RecordRegistration(list[i].exportFunction))
            moduleNames.push_back(call.name);
    }
    EXPECT_EQ(groupNames,
              (std::vector<std::string>{"ZeltaEngineNavMesh", "ZeltaEngineNavMeshPath",
                                        "ZeltaEngineNavMeshAgent", "ZeltaEngineNavMeshObstacle"}));
    std::vector<std::string> registered;
    for (const RecordedCall& call : RecordRegistration(&RegisterAllModuleInternalCalls))
        registered.push_back(call.name);
    EXPECT_EQ(registered, moduleNames);
    ASSERT_GE(moduleNames.size(), 2u);
    EXPECT_EQ(moduleNames.front(), "ZeltaEngine.OffMeshLinkData::GetOffMeshLinkInternal");
    EXPECT_EQ(moduleNames.back(), "ZeltaEngine.NavMeshObstacle::INTERNAL_set_velocity");
    const std::vector<RecordedCall> startUp = RecordStartUpRegistration();
    ASSERT_GE(startUp.size(), moduleNames.size());
    EXPECT_EQ(startUp.back().name, moduleNames.back()) << "the module's groups come last";
}

// What the engine assembly declares as internal calls is what the engine registers: a declared name
// without a registration fails in the script that calls it, a registration without a declaration is
// never called.
class BindingAssemblyCensus : public BindingTest
{
};

TEST_F(BindingAssemblyCensus, TheAssemblyDeclaresEveryRegisteredNameAndNoOther)
{
    std::set<std::string> declared, registered;
    for (const std::string& name : CallStrings("CensusFixture", "InternalCallNames"))
        EXPECT_TRUE(declared.insert(name).second) << name << " is declared twice";
    for (const RecordedCall& call : RecordStartUpRegistration())
        registered.insert(call.name);
    for (const std::string& name : declared)
        EXPECT_EQ(registered.count(name), 1u) << name << " is declared but not registered";
    for (const std::string& name : registered)
        EXPECT_EQ(declared.count(name), 1u) << name << " is registered but the assembly does not declare it";
}
} // namespace
