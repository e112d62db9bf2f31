#pragma once
// The binding names of every engine area, as tables of data: what the census of registered and declared
// internal calls is checked against.

#include <cstddef>
#include <string>
#include <vector>

struct ClassBindingNames
{
    const char* className; // with its namespace where that is not ZeltaEngine
    const char* members;   // the method parts of the names, in declaration order, separated by blanks
};

struct BindingNameTable
{
    const char* area; // what the group binds, for messages
    size_t nameCount; // the number of names the area gives for the group; 0 where it gives none
    std::vector<ClassBindingNames> classes;
};

// The tables in registration order.
const std::vector<BindingNameTable>& GetBindingNameTables();

// "ZeltaEngine.<class>::<member>"; a class name with a point names its namespace itself.
std::string FullBindingName(const char* className, const char* member);
