// damagefile: damages a serialized file in place the way the damaged-data campaign of the player's tests
// does (Runtime/Serialize/Fuzz/SerializedFileStructureMutation.h), one mutation a run, reproducibly.
//
//   damagefile KIND SEED FILE      KIND: exchange, retarget, truncate, flip, renumber, duplicate,
//                                  typetree, length or cycle
//
// Prints what it changed. Exit code 0 when the file was damaged, 2 when the file holds nothing that KIND
// applies to (the file is left as it was, as it is for any other failure), 1 on a usage or file error.
#include "Runtime/Serialize/Fuzz/SerializedFileStructureMutation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int Fail(const std::string& message)
{
    std::fprintf(stderr, "damagefile: %s\n", message.c_str());
    return 1;
}

bool ParseKind(const char* name, StructureMutationKind& kind)
{
    for (int k = 0; k < int(StructureMutationKind::kCount); ++k)
        if (std::strcmp(name, StructureMutationKindName(StructureMutationKind(k))) == 0)
        {
            kind = StructureMutationKind(k);
            return true;
        }
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    StructureMutationKind kind;
    char* seedEnd = nullptr;
    const unsigned long seed = argc == 4 ? std::strtoul(argv[2], &seedEnd, 10) : 0;
    if (argc != 4 || !ParseKind(argv[1], kind) || seedEnd == argv[2] || *seedEnd != '\0')
        return Fail(
            "usage: damagefile exchange|retarget|truncate|flip|renumber|duplicate|typetree|length|cycle "
            "SEED FILE");
    const std::string path = argv[3];

    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Fail("cannot read '" + path + "'");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string description;
    const size_t size = MutateSerializedFile(bytes.data(), bytes.size(), kind, unsigned(seed), &description);
    if (size == 0)
    {
        std::printf("%s: nothing to %s\n", path.c_str(), argv[1]);
        return 2;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
    out.close();
    if (!out)
        return Fail("cannot write '" + path + "'");
    std::printf("%s: %s\n", path.c_str(), description.c_str());
    return 0;
}
