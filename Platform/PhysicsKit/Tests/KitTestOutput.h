#pragma once
// An output stream for the kit's tests that keeps every reported error.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <string>
#include <vector>

class CollectingOutput final : public KitOutputStream
{
public:
    void ReportError(int, const char* message, const char*, int) override { m_Errors.push_back(message); }
    void Print(const char*) override {}
    std::vector<std::string> m_Errors;
};
