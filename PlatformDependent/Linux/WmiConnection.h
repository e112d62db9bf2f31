#pragma once
// The machine's management facts as classes of instances with named properties, for the device
// identifier and the graphics adapter queries. Read from /proc, uname and the current OpenGL context:
//   "Win32_Processor": "Name", "NumberOfLogicalProcessors", "UniqueId" (x86 processors carry none: null)
//   "Win32_ComputerSystem": "Name", "TotalPhysicalMemory" (bytes)
//   "Win32_OperatingSystem": "Caption"
//   "Win32_VideoController": "Name", "AdapterCompatibility", "DriverVersion" (the renderer, vendor and
//   version strings of the OpenGL context current on the calling thread; no instance without one)

#include "Runtime/Utilities/EngineString.h"

#include <utility>
#include <vector>

// One instance: its properties' values as text; an empty value stands for a null one.
class WmiObject
{
public:
    void SetProperty(const char* name, EngineString value);
    // Null when the instance has no such property.
    const EngineString* FindProperty(const char* name) const;

private:
    std::vector<std::pair<const char*, EngineString>> m_Properties;
};

class WmiConnection
{
public:
    // False when the facts cannot be read (no /proc).
    bool Connect();
    bool IsConnected() const { return m_Connected; }
    // The class's instances; false (and none) when not connected or the class is unknown.
    bool EnumerateInstances(const char* className, std::vector<WmiObject>& instances) const;

private:
    bool m_Connected = false;
};

// The property's value trimmed of spaces and tabs at both ends; empty for an unknown property or a
// null value.
EngineString GetWmiPropertyString(const WmiObject& object, const char* property);
