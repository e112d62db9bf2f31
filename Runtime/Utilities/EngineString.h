#pragma once
// The engine's string: a standard string whose storage is labelled kMemString.

#include "Runtime/Allocator/STLAllocator.h"

#include <string>

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStringId, 4>> EngineString;
