#pragma once
// Test support: a helper program a test runs beside itself (a local server, a source of traffic),
// started with its arguments and ended (SIGTERM, by its process ID) with the object. A test that dies
// (a sanitizer's abort) takes it along: left over, it would hold the test's output open and CTest
// would wait for it until the timeout.

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class TestChildProcess
{
public:
    // arguments[0] is the program, looked up on PATH. With output, *output receives the read end of a
    // pipe on the program's standard output (the caller closes it), -1 when none could be made.
    explicit TestChildProcess(std::vector<std::string> arguments, int* output = nullptr)
    {
        int pipeEnds[2] = {-1, -1};
        if (output != nullptr && pipe(pipeEnds) != 0)
        {
            *output = -1;
            return;
        }
        // Made before the fork: the child of a threaded test calls nothing that may allocate.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        m_Pid = fork();
        if (m_Pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(0);
            if (output != nullptr)
            {
                dup2(pipeEnds[1], STDOUT_FILENO);
                close(pipeEnds[0]);
                close(pipeEnds[1]);
            }
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (output != nullptr)
        {
            close(pipeEnds[1]);
            *output = pipeEnds[0];
        }
    }
    ~TestChildProcess()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    TestChildProcess(const TestChildProcess&) = delete;
    TestChildProcess& operator=(const TestChildProcess&) = delete;

private:
    pid_t m_Pid = -1;
};
