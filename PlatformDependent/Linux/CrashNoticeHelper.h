#pragma once
// Shows the crash notice from a helper process started while the player is healthy. A message box
// needs the heap and a display connection, and after a crash the heap's locks may be held for good
// (a crash inside the allocator is common): shown from the crashed process, or a child forked from
// it, the box could wait on them forever. The helper is forked at installation, waits on a pipe for
// the notice and ends when the player closes the pipe, or dies.

#include <sys/types.h>

class CrashNoticeHelper
{
public:
    CrashNoticeHelper() = default;
    ~CrashNoticeHelper() { Stop(); }
    CrashNoticeHelper(const CrashNoticeHelper&) = delete;
    CrashNoticeHelper& operator=(const CrashNoticeHelper&) = delete;

    // Starts the helper; false when it cannot be started.
    bool Start();
    // Ends the helper and waits for it.
    void Stop();
    bool IsRunning() const { return m_Process > 0; }
    // Signal-safe: hands the text to the helper and waits until its box is closed. False when there
    // is no helper or it could not show the box.
    bool Show(const char* caption, const char* text) const;

private:
    pid_t m_Process = -1;
    int m_Request = -1; // write end: caption and text to show
    int m_Reply = -1;   // read end: one byte, 1 when the box was shown
};
