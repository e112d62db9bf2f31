#pragma once
// Test support of the network service tools run as processes of their own: a tool started with its
// options, the port it prints read from its output, its standard error kept in a file, and the local
// addresses the system shows its UDP socket bound to.

#include "Runtime/Utilities/BaseTypes.h"

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class ServiceToolProcess
{
public:
    // Starts the program with the arguments and waits up to 30 seconds for its "NAME port N" line.
    ServiceToolProcess(const std::string& program, const std::vector<std::string>& arguments)
    {
        char errorPath[] = "/tmp/servicetoolXXXXXX";
        const int errorFile = mkstemp(errorPath);
        m_ErrorPath = errorPath;
        int output[2];
        if (errorFile < 0 || pipe(output) != 0)
            return;
        m_Process = fork();
        if (m_Process == 0)
        {
            dup2(output[1], STDOUT_FILENO);
            dup2(errorFile, STDERR_FILENO);
            close(output[0]);
            std::vector<char*> argv = {const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(output[1]);
        close(errorFile);
        m_Output = output[0];
        m_Port = ReadPort();
    }
    ~ServiceToolProcess()
    {
        Stop();
        if (m_Output >= 0)
            close(m_Output);
        std::remove(m_ErrorPath.c_str());
    }
    ServiceToolProcess(const ServiceToolProcess&) = delete;
    ServiceToolProcess& operator=(const ServiceToolProcess&) = delete;

    // The port the tool printed; 0 when it printed none.
    UInt16 GetPort() const { return m_Port; }

    // Ends the tool with SIGTERM (unless it ended already); its exit code, -1 when it did not exit.
    int Stop()
    {
        if (m_Process > 0)
            kill(m_Process, SIGTERM);
        return Wait();
    }
    // Waits for the tool to end; its exit code, -1 when it did not exit.
    int Wait()
    {
        if (m_Process <= 0)
            return m_ExitCode;
        int status = 0;
        if (waitpid(m_Process, &status, 0) == m_Process && WIFEXITED(status))
            m_ExitCode = WEXITSTATUS(status);
        m_Process = -1;
        return m_ExitCode;
    }

    std::string ErrorOutput() const
    {
        std::ifstream file(m_ErrorPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    UInt16 ReadPort()
    {
        std::string line;
        pollfd waiting = {m_Output, POLLIN, 0};
        char c = 0;
        while (poll(&waiting, 1, 30000) == 1 && read(m_Output, &c, 1) == 1 && c != '\n')
            line += c;
        const size_t port = line.find(" port ");
        return port == std::string::npos ? 0 : UInt16(std::atoi(line.c_str() + port + 6));
    }

    pid_t m_Process = -1;
    int m_Output = -1;
    int m_ExitCode = -1;
    UInt16 m_Port = 0;
    std::string m_ErrorPath;
};

// The local addresses of the UDP sockets on the port, as the system lists them ("0.0.0.0" for every
// interface).
inline std::vector<std::string> UdpSocketAddresses(UInt16 port)
{
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line); // the column names
    std::vector<std::string> addresses;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        unsigned address = 0, localPort = 0;
        if (std::sscanf(local.c_str(), "%X:%X", &address, &localPort) != 2 || localPort != port)
            continue;
        in_addr shown;
        shown.s_addr = address; // the table shows the address as the socket holds it, in network order
        addresses.push_back(inet_ntoa(shown));
    }
    return addresses;
}
