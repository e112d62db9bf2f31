#pragma once
// Test helpers that catch what the log channel says: the listener texts and the bytes written to
// standard output. Header-only so that every area's tests can use them.

#include "Runtime/Utilities/LogAssert.h"

#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

struct CapturedLogEntry
{
    LogType type;
    std::string text;
};

// Records every listener call from the moment it is constructed (listeners cannot be removed, so one
// recorder per process is installed and shared).
class LogListenerCapture
{
public:
    LogListenerCapture()
    {
        static bool s_Installed = false;
        if (!s_Installed)
        {
            AddLogListener(Record);
            s_Installed = true;
        }
        Entries().clear();
    }

    std::vector<CapturedLogEntry> GetEntries()
    {
        std::lock_guard<std::mutex> lock(Lock());
        return Entries();
    }

    bool Contains(const std::string& text)
    {
        for (const CapturedLogEntry& entry : GetEntries())
        {
            if (entry.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    static std::vector<CapturedLogEntry>& Entries()
    {
        static std::vector<CapturedLogEntry> s_Entries;
        return s_Entries;
    }
    static std::mutex& Lock()
    {
        static std::mutex s_Lock;
        return s_Lock;
    }
    static void Record(LogType type, const char* format, va_list arguments)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, arguments);
        std::lock_guard<std::mutex> lock(Lock());
        Entries().push_back({type, buffer});
    }
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::string content;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return content;
    char buffer[4096];
    size_t size;
    while ((size = fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, size);
    fclose(file);
    return content;
}

// A path in the test's temporary folder, unique to this process.
inline std::string MakeTestFilePath(const char* name)
{
    return testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

// Points descriptor 1 at a file while it lives; Stop returns what was written.
class StdoutCapture
{
public:
    StdoutCapture() : m_Path(MakeTestFilePath("stdout.txt"))
    {
        fflush(stdout);
        m_Saved = dup(STDOUT_FILENO);
        const int file = open(m_Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        close(file);
    }
    ~StdoutCapture() { Restore(); }

    std::string Stop()
    {
        Restore();
        std::string content = ReadWholeFile(m_Path);
        unlink(m_Path.c_str());
        return content;
    }

private:
    void Restore()
    {
        if (m_Saved < 0)
            return;
        fflush(stdout);
        dup2(m_Saved, STDOUT_FILENO);
        close(m_Saved);
        m_Saved = -1;
    }

    std::string m_Path;
    int m_Saved;
};
