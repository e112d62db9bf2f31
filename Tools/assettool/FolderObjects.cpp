/*
 * Answers which objects a file named in the output folder will hold, as a map from path ID to
 * class ID. A lookup tries the files the run writes, then those it copies, then what already lies
 * in the folder; the last two are parsed from disk once and kept. Copies must be registered before
 * the first lookup of their name, since a kept result is not read again.
 */
#include "Tools/assettool/FolderObjects.h"

#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <cctype>
#include <sstream>
#include <sys/stat.h>

namespace
{
// The reader's block cache while the object table is read; the objects' bytes are never read.
constexpr unsigned kCacheBlockSize = 7168;
constexpr unsigned kCacheBlockCount = 4;

// The cast matters: tolower is undefined for a negative char, which a UTF-8 byte can be.
std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

bool IsInsideFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    std::stringstream components(name);
    std::string component;
    while (std::getline(components, component, '/'))
        if (component.empty() || component == "." || component == "..")
            return false;
    // getline yields no empty component after a final slash, so "a/" passes the loop and is
    // refused here.
    return name.back() != '/';
}

void FolderObjects::AddWritten(const std::string& name, const FileObjects& objects)
{
    m_Written[LowerCase(name)] = &objects;
}

void FolderObjects::AddCopied(const std::string& name, const std::string& source)
{
    m_CopySources[LowerCase(name)] = source;
}

const FileObjects* FolderObjects::Find(const std::string& pathName)
{
    const std::string name = LowerCase(pathName) == LowerCase(kResourcePath) ? kBuiltinResourceFileName : pathName;
    const std::string key = LowerCase(name);
    auto written = m_Written.find(key);
    if (written != m_Written.end())
        return written->second;
    auto copied = m_CopySources.find(key);
    if (copied != m_CopySources.end())
        return ReadStored(key, copied->second);
    // Checked only now, because a registered name is found by its key and never joined to the
    // folder's path.
    if (!IsInsideFolder(name))
        return nullptr;
    return ReadStored(key, m_OutputFolder + "/" + name);
}

const FileObjects* FolderObjects::ReadStored(const std::string& key, const std::string& path)
{
    auto stored = m_Stored.find(key);
    if (stored != m_Stored.end())
        return stored->second.get();
    // The entry exists before the read, so a file that fails stays as null and is not tried again.
    std::unique_ptr<FileObjects>& objects = m_Stored[key];
    SerializedFile file;
    if (IsRegularFile(path) &&
        file.InitializeRead(path, ResourceImageGroup(), kCacheBlockSize, kCacheBlockCount, 0))
    {
        objects.reset(new FileObjects);
        for (const SerializedObjectInfo& info : file.GetObjects())
            if (info.isDestroyed == 0)
                (*objects)[info.pathID] = info.classID;
    }
    return objects.get();
}
