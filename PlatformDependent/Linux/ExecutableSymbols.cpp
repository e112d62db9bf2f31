/*
 * Finds the function that contains a run-time address by searching the symbol table in the
 * executable's own file. MapExecutableSymbols must run first: it records the load bias, maps the
 * table and its names read-only, and publishes the result through an atomic state.
 * FindExecutableFunction then scans the mapping without locking or allocating, and reports nothing
 * until that state says the table is ready.
 */
#include "PlatformDependent/Linux/ExecutableSymbols.h"

#include <atomic>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Views into the file mapping, which is not unmapped once made. Names handed out by the look-up
// therefore stay valid without being copied.
struct SymbolTable
{
    const Elf64_Sym* symbols;
    size_t count;
    const char* names;
    size_t namesSize;
    UInt64 loadBias; // run-time address = symbol value + bias (position-independent executables)
};

SymbolTable s_Table;
// 0: not tried, 1: being mapped, 2: mapped, 3: no table. The table is read only once it is 2.
std::atomic<int> s_State{0};

int ReadLoadBias(dl_phdr_info* info, size_t, void* bias)
{
    // The first object listed is the executable itself.
    *static_cast<UInt64*>(bias) = (UInt64)info->dlpi_addr;
    // A nonzero result stops dl_iterate_phdr, so later libraries do not overwrite the bias.
    return 1;
}

bool ReadAt(int file, UInt64 offset, void* data, size_t size)
{
    // A short read counts as a failure, so a truncated file cannot yield a half-filled header.
    return pread(file, data, size, (off_t)offset) == (ssize_t)size;
}

bool ReadSectionHeader(int file, const Elf64_Ehdr& header, unsigned index, Elf64_Shdr& section)
{
    return index < header.e_shnum &&
           ReadAt(file, header.e_shoff + (UInt64)index * header.e_shentsize, &section, sizeof(section));
}

// Maps the ".symtab" section and its string table; false when the file has none (a stripped build).
bool MapSymbolTable(int file, SymbolTable& table)
{
    Elf64_Ehdr header;
    if (!ReadAt(file, 0, &header, sizeof(header)) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize < sizeof(Elf64_Shdr))
        return false;
    Elf64_Shdr symbols = {}, names = {};
    bool found = false;
    for (unsigned i = 0; i < header.e_shnum && !found; ++i)
        found = ReadSectionHeader(file, header, i, symbols) && symbols.sh_type == SHT_SYMTAB;
    // The table is indexed as an array of Elf64_Sym, so the entry size must match exactly. The
    // section's sh_link gives the index of its string table.
    if (!found || symbols.sh_entsize != sizeof(Elf64_Sym) ||
        !ReadSectionHeader(file, header, symbols.sh_link, names) || names.sh_type != SHT_STRTAB)
        return false;

    const UInt64 page = (UInt64)sysconf(_SC_PAGESIZE);
    // mmap needs a page-aligned offset. With 4096-byte pages, a lower section at 0x5234 is mapped
    // from 0x5000 and found 0x234 bytes in. One mapping spans both sections, whichever comes
    // first.
    const UInt64 first =
        (symbols.sh_offset < names.sh_offset ? symbols.sh_offset : names.sh_offset) & ~(page - 1);
    const UInt64 symbolsEnd = symbols.sh_offset + symbols.sh_size;
    const UInt64 namesEnd = names.sh_offset + names.sh_size;
    const UInt64 end = symbolsEnd > namesEnd ? symbolsEnd : namesEnd;
    void* mapped = mmap(nullptr, end - first, PROT_READ, MAP_PRIVATE, file, (off_t)first);
    if (mapped == MAP_FAILED)
        return false;
    const char* bytes = static_cast<const char*>(mapped);
    table.symbols = reinterpret_cast<const Elf64_Sym*>(bytes + (symbols.sh_offset - first));
    table.count = symbols.sh_size / sizeof(Elf64_Sym);
    table.names = bytes + (names.sh_offset - first);
    table.namesSize = names.sh_size;
    return true;
}
} // namespace

bool MapExecutableSymbols()
{
    int expected = 0;
    // On failure, expected receives the current state. A caller arriving while another thread is
    // still mapping gets false rather than waiting.
    if (!s_State.compare_exchange_strong(expected, 1))
        return expected == 2;
    SymbolTable table = {};
    dl_iterate_phdr(ReadLoadBias, &table.loadBias);
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const bool mapped = file >= 0 && MapSymbolTable(file, table);
    if (file >= 0)
        close(file);
    if (mapped)
        s_Table = table;
    // Stored after s_Table is filled, so a reader that sees 2 also sees the complete table.
    s_State = mapped ? 2 : 3;
    return mapped;
}

bool FindExecutableFunction(UInt64 address, const char*& name, UInt64& start)
{
    if (s_State.load() != 2)
        return false;
    const SymbolTable& table = s_Table;
    for (size_t i = 0; i < table.count; ++i)
    {
        const Elf64_Sym& symbol = table.symbols[i];
        const int type = ELF64_ST_TYPE(symbol.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
            symbol.st_size == 0 || symbol.st_name >= table.namesSize)
            continue;
        const UInt64 symbolStart = symbol.st_value + table.loadBias;
        // Comparing the difference avoids overflow in start + size. A function at 0x1000 of size
        // 0x20 holds 0x101F but not 0x1020.
        if (address >= symbolStart && address - symbolStart < symbol.st_size)
        {
            name = table.names + symbol.st_name;
            start = symbolStart;
            return true;
        }
    }
    return false;
}
