#pragma once
// Standard output goes to /dev/null while one of these lives, so that what the engine prints inside a
// benchmark (log lines, reports) neither interleaves with the benchmark's own report nor is timed.

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

class QuietStandardOutput
{
public:
    QuietStandardOutput()
    {
        std::fflush(stdout);
        m_Saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStandardOutput()
    {
        std::fflush(stdout);
        dup2(m_Saved, STDOUT_FILENO);
        close(m_Saved);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int m_Saved;
};
