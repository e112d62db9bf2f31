#pragma once
// Containers checked by vkd3d-compiler (checksum and program translation): each is written to one
// temporary folder and a single shell runs the compiler over all of them, which keeps the process
// count, and so the cost, low.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class Vkd3dCompilerFolder
{
public:
    Vkd3dCompilerFolder()
    {
        char folder[] = "/tmp/dxbc-vkd3d-XXXXXX";
        if (mkdtemp(folder) != nullptr)
            m_Folder = folder;
    }
    ~Vkd3dCompilerFolder()
    {
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder);
    }
    Vkd3dCompilerFolder(const Vkd3dCompilerFolder&) = delete;
    Vkd3dCompilerFolder& operator=(const Vkd3dCompilerFolder&) = delete;

    static bool IsInstalled() { return std::system("command -v vkd3d-compiler >/dev/null") == 0; }
    bool IsReady() const { return !m_Folder.empty(); }

    void Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::ofstream(m_Folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_Names += " " + name;
    }

    // The names vkd3d-compiler rejected, one a line, in the order written.
    std::string Rejected() const
    {
        const std::string command = "cd " + m_Folder + " && for f in" + m_Names +
                                    "; do vkd3d-compiler -x dxbc-tpf -b spirv-binary -o /dev/null \"$f\" "
                                    ">/dev/null 2>&1 || echo \"$f\"; done";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        char line[256];
        while (pipe != nullptr && std::fgets(line, sizeof(line), pipe) != nullptr)
            output += line;
        if (pipe != nullptr)
            pclose(pipe);
        return output;
    }

private:
    std::string m_Folder;
    std::string m_Names;
};
