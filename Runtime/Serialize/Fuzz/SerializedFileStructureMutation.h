#pragma once
// A mutation of a serialized file's structure for the fuzzers and for the damaged-data campaign that
// plays damaged copies of a game's data folder: byte-level mutations almost never make a file that
// still opens but whose objects contradict each other, as damaged data does. Parses the header and the
// metadata of a version-9 file and then, by kind:
//   exchange entries:    two object-table entries trade their data ranges (and with them what each
//                        object's data says: the swap of two game objects' entries);
//   retarget reference:  one reference in an object's data ({file index 0, path ID}) names another
//                        object of the file, of the same class or of any, or another file's object;
//   truncate:            the file is cut at an object's start or end, or inside an object's data, its
//                        header's file size kept (a cut copy) or made to match (a short write);
//   flip bytes:          a few bytes of one object's data, or of the metadata, are inverted in part;
//   renumber entry:      an object-table entry takes a path ID no object has (at times only its low
//                        byte changed, as by one damaged byte);
//   duplicate entry:     an object-table entry takes another entry's path ID;
//   edit type tree:      a field of a stored type tree is renamed (one letter) or resized;
//   change length:       an array's or string's element count in an object's data (found through the
//                        object's type tree) is zeroed, moved by one, made huge or negative;
//   close cycle:         a reference between two objects of one class (a Transform's father, a child)
//                        names its holder, or another object of that class the holder names.

#include <cstddef>
#include <cstdint>
#include <string>

enum class StructureMutationKind
{
    kExchangeEntries,
    kRetargetReference,
    kTruncate,
    kFlipBytes,
    kRenumberEntry,
    kDuplicateEntry,
    kEditTypeTree,
    kChangeLength,
    kCloseCycle,
    kCount
};

// The kind's name as the campaign prints it ("exchange", "retarget", "truncate", "flip", "renumber",
// "duplicate", "typetree", "length", "cycle").
const char* StructureMutationKindName(StructureMutationKind kind);

// Mutates the file of `size` bytes in place (it never grows) with a mutation of `kind` that `seed` picks;
// answers its new size, or 0 when the bytes are no version-9 file with two objects or the file holds
// nothing the kind applies to, and then leaves them as they were. `description`, when given, receives
// what was changed, in words and path IDs.
size_t MutateSerializedFile(uint8_t* data, size_t size, StructureMutationKind kind, unsigned seed,
                            std::string* description = nullptr);

// The fuzzers' mutation: `seed` picks the kind too.
size_t MutateSerializedFileStructure(uint8_t* data, size_t size, unsigned seed);
