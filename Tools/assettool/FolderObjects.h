#pragma once
// assettool folder: the objects of each serialized file the data folder will hold, which references
// between its files are checked against. A file the run writes is known from its build; one it copies, or
// one already in the folder that the run leaves in place (the built-in resources a game copies there
// first), is read from disk, as the player will read it.

#include "Tools/assettool/ReferenceCheck.h"

#include <map>
#include <memory>
#include <string>

// A name inside the output folder: relative, no empty, "." or ".." components.
bool IsInsideFolder(const std::string& name);

class FolderObjects
{
public:
    explicit FolderObjects(const std::string& outputFolder) : m_OutputFolder(outputFolder) {}

    // A file the run writes, by its name inside the folder; the objects stay the caller's.
    void AddWritten(const std::string& name, const FileObjects& objects);
    // A file the run copies into the folder from `source`.
    void AddCopied(const std::string& name, const std::string& source);
    // The objects of the file an external names (the built-in resources' name leads to the folder's
    // resources file, where the player maps it), or null when the folder will hold no file of that name
    // that can be read.
    const FileObjects* Find(const std::string& pathName);

private:
    const FileObjects* ReadStored(const std::string& key, const std::string& path);

    std::string m_OutputFolder;
    std::map<std::string, const FileObjects*> m_Written;          // by the name in lower case
    std::map<std::string, std::string> m_CopySources;             // likewise
    std::map<std::string, std::unique_ptr<FileObjects>> m_Stored; // read from disk; null: unreadable
};
