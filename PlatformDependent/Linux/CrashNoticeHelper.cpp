#include "PlatformDependent/Linux/CrashNoticeHelper.h"

#include "Platform/Window/MessageBox.h"
#include "PlatformDependent/Linux/CrashSignals.h"
#include "PlatformDependent/Linux/SignalSafeFormat.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// One notice: caption and text, each zero-terminated, sent in a single write (below the pipe's
// atomic size).
const size_t kMaxNotice = 3072;

[[noreturn]] void RunHelper(int request, int reply)
{
    UInt32 size = 0;
    char notice[kMaxNotice + 1];
    if (!SafeReadAll(request, &size, sizeof(size)) || size > kMaxNotice ||
        !SafeReadAll(request, notice, size))
        _exit(0); // the player ended without a crash
    notice[size] = '\0';
    const char* caption = notice;
    const char* text = notice + SafeLength(notice) + 1;
    const char shown = text < notice + size && ShowErrorMessageBox(caption, text) ? 1 : 0;
    SafeWriteAll(reply, &shown, 1);
    _exit(0);
}
} // namespace

bool CrashNoticeHelper::Start()
{
    if (IsRunning())
        return true;
    int request[2], reply[2];
    if (pipe2(request, O_CLOEXEC) != 0)
        return false;
    if (pipe2(reply, O_CLOEXEC) != 0)
    {
        close(request[0]);
        close(request[1]);
        return false;
    }
    const pid_t process = fork();
    if (process == 0)
    {
        // A crash of the helper itself is not the player's to report.
        SetProcessCrashFilter(nullptr);
        close(request[1]);
        close(reply[0]);
        RunHelper(request[0], reply[1]);
    }
    close(request[0]);
    close(reply[1]);
    if (process < 0)
    {
        close(request[1]);
        close(reply[0]);
        return false;
    }
    m_Process = process;
    m_Request = request[1];
    m_Reply = reply[0];
    return true;
}

void CrashNoticeHelper::Stop()
{
    if (!IsRunning())
        return;
    close(m_Request); // the helper reads the end of the pipe and leaves
    close(m_Reply);
    while (waitpid(m_Process, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    m_Process = -1;
    m_Request = m_Reply = -1;
}

bool CrashNoticeHelper::Show(const char* caption, const char* text) const
{
    if (!IsRunning())
        return false;
    char notice[sizeof(UInt32) + kMaxNotice];
    const size_t captionLength = SafeCopy(notice + 4, kMaxNotice, caption) + 1;
    const size_t textLength = SafeCopy(notice + 4 + captionLength, kMaxNotice - captionLength, text) + 1;
    const UInt32 size = (UInt32)(captionLength + textLength);
    for (int i = 0; i < 4; ++i)
        notice[i] = reinterpret_cast<const char*>(&size)[i];

    // A helper that has gone away must not end the crashed process with SIGPIPE before its report.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const bool sent = SafeWriteAll(m_Request, notice, 4 + size);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    char shown = 0;
    return sent && SafeReadAll(m_Reply, &shown, 1) && shown == 1;
}
