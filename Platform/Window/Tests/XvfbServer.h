#pragma once
// Test support: an X server of the test's own (Xvfb) on a free display, ended with the object.

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

inline bool HasTestProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server of the test's own on a free display, ended with the test.
class XvfbServer
{
public:
    bool Start()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return false;
        const pid_t parent = getpid();
        m_Server = fork();
        if (m_Server == 0)
        {
            // A test that dies takes its server along (left over, it would hold the test's output open).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(0);
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            // -noreset: the server resets when its last client leaves, and a client connecting during
            // the reset (the next fresh process of a test) can wait for its answer for ever.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The server writes the number and a newline; the pipe stays open while the server runs, as
        // a write to a closed pipe would end it.
        m_Pipe = pipeEnds[0];
        std::string number;
        char character = 0;
        while (m_Server > 0 && read(m_Pipe, &character, 1) == 1 && character != '\n')
            number += character;
        if (number.empty())
            return false;
        m_Display = ":" + number;
        return true;
    }
    ~XvfbServer()
    {
        if (m_Pipe >= 0)
            close(m_Pipe);
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
        }
    }
    const std::string& GetDisplay() const { return m_Display; }

private:
    pid_t m_Server = -1;
    int m_Pipe = -1;
    std::string m_Display;
};
