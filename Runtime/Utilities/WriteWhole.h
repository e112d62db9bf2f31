#pragma once
// Writes every byte to a file descriptor, going on after short writes and interrupted calls.

#include <cstddef>

// False when a write fails or writes nothing (errno tells why).
bool WriteWhole(int descriptor, const void* data, size_t size);
