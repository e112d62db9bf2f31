#pragma once
// Test support for the persistent manager and its users (header only, so the resource-manager tests
// can use it too): a persistent manager with the player's case-insensitive path registry, a scratch
// folder for fixture files and a catcher of log messages from every thread.

#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// The player's registry: paths keep the letters of their first registration, identity ignores ASCII case.
class TestPersistentManager : public PersistentManager
{
public:
    TestPersistentManager() : PersistentManager(0, 2) {}

    int FindOrInsertFileIdentifier(const FileIdentifier& identifier, bool create) override
    {
        return FindOrInsertPath(identifier.pathName, create);
    }
    int FindOrInsertPath(const std::string& path, bool create) override
    {
        const EngineString lower = ToLower(path);
        const std::string key(lower.begin(), lower.end());
        auto found = m_Indices.find(key);
        if (found != m_Indices.end())
            return found->second;
        if (!create)
            return -1;
        m_Paths.push_back(path);
        m_Indices[key] = int(m_Paths.size()) - 1;
        AddStreamSlot();
        return int(m_Paths.size()) - 1;
    }
    std::string GetPathAtIndex(int index) override
    {
        return index >= 0 && size_t(index) < m_Paths.size() ? m_Paths[index] : std::string();
    }
    FileIdentifier GetFileIdentifierAtIndex(int index) override
    {
        FileIdentifier identifier;
        identifier.pathName = GetPathAtIndex(index);
        return identifier;
    }

private:
    std::vector<std::string> m_Paths;
    std::map<std::string, int> m_Indices;
};

// A fresh folder under the temporary folder, removed with its files at the end.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/persistent-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made != nullptr ? made : "/tmp";
    }
    ~ScratchFolder()
    {
        const std::string command = "rm -rf '" + m_Path + "'";
        if (m_Path != "/tmp")
            (void)std::system(command.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// Collects the log channel's messages from every thread while it lives.
class LogCatcher
{
public:
    LogCatcher()
    {
        Lines().clear();
        RegisterLogCallback(&Catch, true);
    }
    ~LogCatcher() { RegisterLogCallback(nullptr, true); }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    std::vector<std::string> All() const
    {
        Mutex::AutoLock lock(LinesMutex());
        return Lines();
    }
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : All())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
    static Mutex& LinesMutex()
    {
        static Mutex s_Mutex;
        return s_Mutex;
    }
    static void Catch(const char* message, const char*, LogType)
    {
        Mutex::AutoLock lock(LinesMutex());
        Lines().push_back(message);
    }
};
