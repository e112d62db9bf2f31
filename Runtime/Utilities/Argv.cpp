/*
 * Stores the process arguments as strings, with a C-style pointer array into them. Option queries
 * scan the strings from the front and stop at the first match. SetupArgv has to run first, as it
 * also sets the mode flags.
 */
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Utilities/Word.h"

namespace
{
// Written once on the main thread before any other thread starts; only read afterwards.
std::vector<EngineString> gArguments;
std::vector<const char*> gArgumentPointers;
bool gBatchmode = false;
bool gAutomated = false;

bool IsOption(const EngineString& argument, const char* name)
{
    return argument.size() > 1 && argument[0] == '-' && StrICmp(argument.c_str() + 1, name) == 0;
}
} // namespace

void SetupArgv(int argc, const char* const* argv)
{
    gArguments.clear();
    for (int i = 0; i < argc; ++i)
        gArguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    gArgumentPointers.clear();
    // Taken only once the list is complete, since growing it could move the strings and invalidate
    // earlier pointers.
    for (const EngineString& argument : gArguments)
        gArgumentPointers.push_back(argument.c_str());
    // Ends the array as C's argv does; GetArgc leaves it out.
    gArgumentPointers.push_back(nullptr);
    gBatchmode = HasCommandLineArgument("batchmode");
    gAutomated = HasCommandLineArgument("automated");
}

int GetArgc()
{
    return int(gArguments.size());
}

const char* const* GetArgv()
{
    return gArgumentPointers.data();
}

bool IsBatchmode()
{
    return gBatchmode;
}

bool IsHumanControllingUs()
{
    return !(gBatchmode || gAutomated);
}

bool HasCommandLineArgument(const char* name)
{
    for (const EngineString& argument : gArguments)
        if (IsOption(argument, name))
            return true;
    return false;
}

std::vector<EngineString> GetValuesForARGV(const char* name)
{
    std::vector<EngineString> values;
    size_t i = 0;
    while (i < gArguments.size() && !IsOption(gArguments[i], name))
        ++i;
    // The first increment skips the option itself, or leaves i past the end when none matched.
    // "-size 4 -2" yields only "4", as "-2" starts with '-'.
    for (++i; i < gArguments.size() && (gArguments[i].empty() || gArguments[i][0] != '-'); ++i)
        values.push_back(gArguments[i]);
    return values;
}

EngineString GetFirstValueForARGV(const char* name)
{
    std::vector<EngineString> values = GetValuesForARGV(name);
    return values.empty() ? EngineString() : values.front();
}
