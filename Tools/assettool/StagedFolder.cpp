#include "Tools/assettool/StagedFolder.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// ---- stop signals: noted while the stage exists, acted on between files ----------------------------------
// The handler only notes the signal: the files are written by ordinary code, which checks between files
// and takes the stage away itself (removing a tree is nothing a signal handler may do).
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
const size_t kStopSignalCount = sizeof(kStopSignals) / sizeof(kStopSignals[0]);
struct sigaction g_PreviousActions[kStopSignalCount];
bool g_Replaced[kStopSignalCount];
volatile sig_atomic_t g_StopSignal = 0;

void NoteStopSignal(int signal)
{
    g_StopSignal = signal;
}

void InstallStopHandlers()
{
    for (size_t i = 0; i < kStopSignalCount; ++i)
    {
        g_Replaced[i] = false;
        if (sigaction(kStopSignals[i], nullptr, &g_PreviousActions[i]) != 0 ||
            g_PreviousActions[i].sa_handler == SIG_IGN) // ignored (nohup): stays ignored
            continue;
        struct sigaction action = {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // reads and writes go on; the loop checks between files
        g_Replaced[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
}

void RestoreStopHandlers()
{
    for (size_t i = 0; i < kStopSignalCount; ++i)
        if (g_Replaced[i])
            sigaction(kStopSignals[i], &g_PreviousActions[i], nullptr);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

void RemoveTree(const std::string& path)
{
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool Fail(const std::string& what)
{
    std::fprintf(stderr, "assettool: %s\n", what.c_str());
    return false;
}

std::string Reason()
{
    return std::strerror(errno);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

bool CreateParentFolders(const std::string& path, std::vector<std::string>* made)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0777) == 0)
        {
            if (made != nullptr)
                made->push_back(folder);
        }
        else if (errno != EEXIST)
            return Fail("cannot create the folder '" + folder + "': " + Reason());
    }
    return true;
}

StagedFolder::StagedFolder(const std::string& target) : m_Target(target)
{
    while (m_Target.size() > 1 && m_Target.back() == '/')
        m_Target.pop_back();
}

StagedFolder::~StagedFolder()
{
    if (!m_Stage.empty())
        RemoveTree(m_Stage);
    if (!m_Committed)
        for (auto folder = m_MadeParents.rbegin(); folder != m_MadeParents.rend(); ++folder)
            rmdir(folder->c_str());
    if (!m_HandlersInstalled)
        return;
    RestoreStopHandlers();
    if (g_StopSignal != 0)
        std::raise(g_StopSignal);
}

bool StagedFolder::Begin()
{
    struct stat info;
    if (stat(m_Target.c_str(), &info) == 0)
    {
        if (!S_ISDIR(info.st_mode))
            return Fail("'" + m_Target + "' is not a folder");
        // Its real path, so that the stage lies beside it even for "." or "..".
        char real[PATH_MAX];
        if (realpath(m_Target.c_str(), real) == nullptr)
            return Fail("cannot reach '" + m_Target + "': " + Reason());
        m_Target = real;
        m_TargetExisted = true;
    }
    else if (errno != ENOENT)
        return Fail("cannot reach '" + m_Target + "': " + Reason());

    const size_t slash = m_Target.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : m_Target.substr(0, slash == 0 ? 1 : slash);
    const std::string name = m_Target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!m_TargetExisted && (name.empty() || name == "." || name == ".."))
        return Fail("'" + m_Target + "' names no folder");

    InstallStopHandlers();
    m_HandlersInstalled = true;
    if (!CreateParentFolders(m_Target, &m_MadeParents))
        return false;
    std::string stage = parent + (parent.back() == '/' ? "." : "/.") + name + ".assettool-XXXXXX";
    if (mkdtemp(&stage[0]) == nullptr)
        return Fail("cannot create a folder beside '" + m_Target + "': " + Reason());
    m_Stage = stage;
    // mkdtemp keeps the stage to its owner; a new target gets the permissions a new folder gets.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(m_Stage.c_str(), 0777 & ~mask);
    return true;
}

bool StagedFolder::IsInterrupted() const
{
    return g_StopSignal != 0;
}

bool StagedFolder::Commit(const std::vector<std::string>& names)
{
    if (IsInterrupted())
        return false;
    if (!m_TargetExisted)
    {
        if (std::rename(m_Stage.c_str(), m_Target.c_str()) != 0)
            return Fail("cannot move '" + m_Stage + "' to '" + m_Target + "': " + Reason());
        m_Stage.clear();
        m_Committed = true;
        return true;
    }
    if (!CheckNamesFit(names))
        return false;
    m_Committed = true; // from the first move on, the target holds files of this run
    return MoveInto(names);
}

// Every name can take its file: no folder in its place and no file in the place of one of its folders.
bool StagedFolder::CheckNamesFit(const std::vector<std::string>& names) const
{
    for (const std::string& name : names)
    {
        const std::string path = m_Target + "/" + name;
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        {
            const std::string folder = m_Target + "/" + name.substr(0, slash);
            if (access(folder.c_str(), F_OK) == 0 && !IsFolder(folder))
                return Fail("cannot write '" + path + "': '" + folder + "' is not a folder");
        }
        if (IsFolder(path))
            return Fail("cannot write '" + path + "': it is a folder");
    }
    return true;
}

bool StagedFolder::MoveInto(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        const std::string from = m_Stage + "/" + name;
        const std::string to = m_Target + "/" + name;
        if (!CreateParentFolders(to, nullptr))
            return false;
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return Fail("cannot move '" + from + "' to '" + to + "': " + Reason());
    }
    return true;
}
