#pragma once
// assettool: a reference that leads nowhere is refused before anything is written. The player would
// quietly take such a reference for another object (a built-in one) or for none at all.

#include "Tools/assettool/Description.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// What a built serialized file holds and refers to.
struct FileReferences
{
    std::set<SInt64> pathIDs;           // the objects the file holds, those its builders add included
    std::vector<std::string> externals; // external file i (of @i:P) at index i - 1
    std::vector<DescriptionReference> references;
};

// The path IDs of the file an external names, or null when the build does not know that file.
using ExternalObjects = std::function<const std::set<SInt64>*(const std::string& pathName)>;

// Path ID 0 is null; any other reference must name an external the file lists and, where the target
// is known (the file itself, or a file `externalObjects` answers for), one of its objects. Each
// reference that does not is reported as "<sourceName>:<line>: ...".
bool CheckReferences(const FileReferences& file, const std::string& sourceName,
                     const ExternalObjects& externalObjects);

// "--allow-dangling-references": the check is skipped (tests that want a dangling reference).
void AllowDanglingReferences();
