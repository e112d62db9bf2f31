#pragma once
// A mutation of a serialized file's structure for the fuzzers: byte-level mutations almost never make
// a file that still opens but whose objects contradict each other, as damaged data does. Parses the
// header and the metadata of a version-9 file and either exchanges two object-table entries' data
// ranges (and with them what each object's data says: the swap of two game objects' entries), or
// retargets one reference in an object's data to another object of the file.

#include <cstddef>
#include <cstdint>

// Mutates the file of `size` bytes in place (it never grows); answers its new size, or 0 when the bytes
// are no version-9 file with two objects, and then leaves them as they were. `seed` picks the mutation.
size_t MutateSerializedFileStructure(uint8_t* data, size_t size, unsigned seed);
