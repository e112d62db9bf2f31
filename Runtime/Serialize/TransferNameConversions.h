#pragma once
// Renames the safe reader accepts: old type names read as current ones, and old field names read
// into the current field of a class. One registry for the process, created and destroyed by a
// start-up pair; every registered name is kept by pointer and must stay valid for the process.

#include "Runtime/Allocator/STLAllocator.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct CompareCStringContents
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct CompareCStringPairContents
{
    bool operator()(const std::pair<const char*, const char*>& a,
                    const std::pair<const char*, const char*>& b) const
    {
        int first = std::strcmp(a.first, b.first);
        if (first != 0)
            return first < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

class TransferNameConversionsClass
{
public:
    typedef std::pair<const char*, const char*> NamePair;
    typedef std::set<const char*, CompareCStringContents, stl_allocator<const char*, kMemSerializationId>>
        NameSet;
    // stored type name -> accepted current type name (several per stored type)
    typedef std::multimap<const char*, const char*, CompareCStringContents,
                          stl_allocator<std::pair<const char* const, const char*>, kMemSerializationId>>
        TypeRenames;
    // (class type name, current field name) -> stored field names accepted for it
    typedef std::map<NamePair, NameSet, CompareCStringPairContents,
                     stl_allocator<std::pair<const NamePair, NameSet>, kMemSerializationId>>
        FieldRenames;

    void AllowTypeNameConversion(const char* storedType, const char* currentType);
    void AllowNameConversion(const char* classType, const char* storedName, const char* currentName);

    bool IsTypeNameConversionAllowed(const char* storedType, const char* currentType) const;
    // The stored names accepted for a current field of a class, or null when none are registered.
    const NameSet* GetAllowedStoredNames(const char* classType, const char* currentName) const;

private:
    TypeRenames m_AllowedTypeRenames;
    FieldRenames m_AllowedFieldRenames;
};

// The process's registry; null outside the start-up pair's lifetime.
TransferNameConversionsClass* GetTransferNameConversions();

void RegisterAllowTypeNameConversion(const char* storedType, const char* currentType);
void RegisterAllowNameConversion(const char* classType, const char* storedName, const char* currentName);
