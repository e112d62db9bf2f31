#include "Tools/assettool/ReferenceCheck.h"

#include <cstdio>

namespace
{
bool s_AllowDangling = false;

std::string ReferenceText(const DescriptionReference& reference)
{
    return "@" + (reference.fileID != 0 ? std::to_string(reference.fileID) + ":" : std::string()) +
           std::to_string(reference.pathID);
}

bool Refuse(const std::string& sourceName, const DescriptionReference& reference, const std::string& why)
{
    std::fprintf(stderr, "%s:%d: %s: %s\n", sourceName.c_str(), reference.line,
                 ReferenceText(reference).c_str(), why.c_str());
    return false;
}
} // namespace

void AllowDanglingReferences()
{
    s_AllowDangling = true;
}

bool CheckReferences(const FileReferences& file, const std::string& sourceName,
                     const ExternalObjects& externalObjects)
{
    if (s_AllowDangling)
        return true;
    bool allFound = true;
    for (const DescriptionReference& reference : file.references)
    {
        if (reference.pathID == 0)
            continue;
        if (reference.fileID == 0)
        {
            if (file.pathIDs.count(reference.pathID) == 0)
                allFound = Refuse(sourceName, reference,
                                  "this file has no object " + std::to_string(reference.pathID));
            continue;
        }
        if (reference.fileID < 0 || size_t(reference.fileID) > file.externals.size())
        {
            allFound = Refuse(sourceName, reference,
                              "this file has " + std::to_string(file.externals.size()) +
                                  " external reference(s), no file " + std::to_string(reference.fileID));
            continue;
        }
        const std::string& target = file.externals[size_t(reference.fileID - 1)];
        const std::set<SInt64>* objects = externalObjects(target);
        if (objects != nullptr && objects->count(reference.pathID) == 0)
            allFound = Refuse(sourceName, reference,
                              "'" + target + "' has no object " + std::to_string(reference.pathID));
    }
    return allFound;
}
