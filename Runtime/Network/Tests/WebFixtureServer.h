#pragma once
// The web request tests' servers: python3's http.server with the scripted handlers of
// Fixtures/web_fixture_server.py on 127.0.0.1, started per test and stopped (by its process id) at
// the end; and a certificate authority with a server certificate for 127.0.0.1, made by openssl.

#include "Runtime/Testing/TestChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class WebFixtureServer
{
public:
    // extraArguments: "--tls CERT KEY" or "--proxy".
    WebFixtureServer(const std::string& folder, const std::vector<std::string>& extraArguments = {})
    {
        std::vector<std::string> arguments = {TEST_PYTHON, WEB_FIXTURE_SERVER, folder};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        int output = -1;
        m_Process = std::make_unique<TestChildProcess>(arguments, &output);
        FILE* stream = output >= 0 ? fdopen(output, "r") : nullptr;
        if (stream == nullptr || std::fscanf(stream, "%d", &m_Port) != 1)
            m_Port = 0;
        if (stream != nullptr)
            std::fclose(stream);
    }
    WebFixtureServer(const WebFixtureServer&) = delete;
    WebFixtureServer& operator=(const WebFixtureServer&) = delete;

    int GetPort() const { return m_Port; }
    std::string Url(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }

private:
    std::unique_ptr<TestChildProcess> m_Process;
    int m_Port = 0;
};

// ca.pem (the authority), server.pem and server.key (for IP 127.0.0.1, signed by it) in folder.
inline bool MakeTestCertificates(const std::string& folder)
{
    const std::string commands =
        "cd '" + folder +
        "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=WebTestCA "
        "2>/dev/null && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 "
        "2>/dev/null && "
        "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile server.ext 2>/dev/null";
    return std::system(commands.c_str()) == 0;
}
