#pragma once
// The ordered messages of one shader parse and build: ordered by line, then by text; a message equal
// in line and text to one already present is not added again. Also the name of the shader being built,
// which the messages of its build (the device's program compilers' among them) name.

#include <set>
#include <string>

struct ShaderError
{
    std::string message;
    std::string platform; // empty unless a program compiler names its platform
    int line;             // 0 or -1 for messages without a line
    bool warning;         // false: an error
    bool keep;

    bool operator<(const ShaderError& other) const
    {
        if (line != other.line)
            return line < other.line;
        return message < other.message;
    }
};

class ShaderErrorList
{
public:
    typedef std::set<ShaderError> Errors;

    void Add(const std::string& message, int line, bool warning, bool keep = false);
    bool HasErrors() const;
    const Errors& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }
    void Clear() { m_Errors.clear(); }
    // Removes the messages not marked keep, so that the list holds one parse's messages.
    void RemoveUnkept();

private:
    Errors m_Errors;
};

// The shader name the parse in progress declared; the messages of the shader build name it.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);
