#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

class TemporaryTestFolder
{
public:
    TemporaryTestFolder()
    {
        std::string pattern = testing::TempDir() + "/platformXXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~TemporaryTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TemporaryTestFolder(const TemporaryTestFolder&) = delete;
    TemporaryTestFolder& operator=(const TemporaryTestFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // Creates (or replaces) a file with the given contents; returns its path.
    std::string WriteFile(const std::string& name, const std::string& contents) const
    {
        std::string path = *this / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

private:
    std::string m_Path;
};
