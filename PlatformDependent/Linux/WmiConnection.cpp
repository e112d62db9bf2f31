/*
 * Answers management queries from a fixed table. EnumerateInstances looks the class name up in
 * kWmiClasses and runs that row's read function, which appends objects holding text properties;
 * Connect has to succeed first. Values are stored as read, and GetWmiPropertyString trims them on
 * the way out.
 */
#include "PlatformDependent/Linux/WmiConnection.h"

#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/Utilities/Word.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <cstring>
#include <unistd.h>

namespace
{
void ReadProcessors(std::vector<WmiObject>& instances)
{
    WmiObject processor;
    processor.SetProperty("Name", GetProcessorName());
    processor.SetProperty("NumberOfLogicalProcessors", IntToString(GetProcessorCount()));
    // Present but empty: FindProperty returns a pointer to empty text here and null for a missing
    // property, while GetWmiPropertyString gives "" for both.
    processor.SetProperty("UniqueId", EngineString());
    instances.push_back(processor);
}

void ReadComputerSystems(std::vector<WmiObject>& instances)
{
    WmiObject system;
    system.SetProperty("Name", GetDeviceName());
    system.SetProperty("TotalPhysicalMemory", Format("%llu", (unsigned long long)GetPhysicalMemoryBytes()));
    instances.push_back(system);
}

void ReadOperatingSystems(std::vector<WmiObject>& instances)
{
    WmiObject system;
    system.SetProperty("Caption", GetOperatingSystemName());
    instances.push_back(system);
}

EngineString GLText(GLenum name)
{
    // glGetString returns null on an error, which must not reach the string constructor.
    const GLubyte* text = glGetString(name);
    return EngineString(text != nullptr ? reinterpret_cast<const char*>(text) : "");
}

// The adapter is the one the calling thread's OpenGL context draws on; reading its strings needs the
// context, so without one there is no adapter to list.
void ReadVideoControllers(std::vector<WmiObject>& instances)
{
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return;
    WmiObject adapter;
    adapter.SetProperty("Name", GLText(GL_RENDERER));
    adapter.SetProperty("AdapterCompatibility", GLText(GL_VENDOR));
    adapter.SetProperty("DriverVersion", GLText(GL_VERSION));
    instances.push_back(adapter);
}

struct WmiClass
{
    const char* name;
    void (*read)(std::vector<WmiObject>& instances);
};

// A new class needs a read function and a row here; names are matched exactly, including case.
const WmiClass kWmiClasses[] = {
    {"Win32_Processor", ReadProcessors},
    {"Win32_ComputerSystem", ReadComputerSystems},
    {"Win32_OperatingSystem", ReadOperatingSystems},
    {"Win32_VideoController", ReadVideoControllers},
};
} // namespace

void WmiObject::SetProperty(const char* name, EngineString value)
{
    // Only the name's pointer is stored, so the name must outlive the object, as the string
    // literals used here do.
    m_Properties.emplace_back(name, std::move(value));
}

const EngineString* WmiObject::FindProperty(const char* name) const
{
    // The first match wins. The returned pointer leads into m_Properties, so a later SetProperty
    // can invalidate it.
    for (const auto& property : m_Properties)
        if (name != nullptr && strcmp(property.first, name) == 0)
            return &property.second;
    return nullptr;
}

bool WmiConnection::Connect()
{
    m_Connected = access("/proc/self", R_OK) == 0;
    return m_Connected;
}

bool WmiConnection::EnumerateInstances(const char* className, std::vector<WmiObject>& instances) const
{
    // Cleared before the checks, so a failed call cannot leave an earlier query's instances
    // behind.
    instances.clear();
    if (!m_Connected || className == nullptr)
        return false;
    for (const WmiClass& wmiClass : kWmiClasses)
    {
        if (strcmp(wmiClass.name, className) != 0)
            continue;
        // The read function may add nothing, as for an adapter without a context; the class is
        // still known, so the result is true.
        wmiClass.read(instances);
        return true;
    }
    return false;
}

EngineString GetWmiPropertyString(const WmiObject& object, const char* property)
{
    const EngineString* value = object.FindProperty(property);
    return value != nullptr ? Trim(*value, " \t") : EngineString();
}
