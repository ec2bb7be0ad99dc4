/*
 * Makes four functions of a loaded library callable although the dynamic loader does not know
 * their names. The loader first turns the address of an exported operation into the library's file
 * name and load address. The file is then read from disk and its symbol table gives each
 * function's offset, and load address plus offset is the pointer handed back. The result is
 * complete or absent: one missing name makes the whole call return none.
 */
#include "ShippedPathControl.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kestrune::ct {
namespace {

// The mangled names of the functions of cpu_paths.h.
constexpr const char* kNamed = "_ZN3tqv3cpu10path_namedEPKcRNS0_4PathE";
constexpr const char* kSelect = "_ZN3tqv3cpu6selectENS0_4PathE";
constexpr const char* kActive = "_ZN3tqv3cpu6activeEv";
constexpr const char* kName = "_ZN3tqv3cpu9path_nameENS0_4PathE";

// The offsets of the wanted functions in an ELF64 file's symbol table
// (.symtab, which the dynamic loader does not read).
std::map<std::string, ElfW(Addr)> FunctionOffsets(const char* file, const std::vector<std::string>& wanted) {
    std::map<std::string, ElfW(Addr)> found;
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the image empty, so it ends here with no offsets and the
    // caller reports the first wanted name as missing.
    if (image.size() < sizeof(ElfW(Ehdr))) return found;
    ElfW(Ehdr) header;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_shentsize != sizeof(ElfW(Shdr)) ||
        header.e_shoff + std::size_t{header.e_shnum} * sizeof(ElfW(Shdr)) > image.size())
        return found;
    // Headers and symbols are copied out with memcpy, because the bytes of a char image need not
    // be aligned for the ELF structures.
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    std::memcpy(sections.data(), image.data() + header.e_shoff, sections.size() * sizeof(ElfW(Shdr)));
    for (const ElfW(Shdr) & table : sections) {
        // For a symbol table, sh_link is the index of the section that holds its names.
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
        const ElfW(Shdr)& names = sections[table.sh_link];
        if (table.sh_offset + table.sh_size > image.size() || names.sh_offset + names.sh_size > image.size()) continue;
        for (std::size_t at = 0; at + sizeof(ElfW(Sym)) <= table.sh_size; at += sizeof(ElfW(Sym))) {
            ElfW(Sym) symbol;
            std::memcpy(&symbol, image.data() + table.sh_offset + at, sizeof symbol);
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_name >= names.sh_size) continue;
            const char* name = image.data() + names.sh_offset + symbol.st_name;
            // A match needs room for the name and its terminating zero. Comparing size() + 1
            // characters includes that zero, so a longer symbol that merely starts with a wanted
            // name is not taken.
            const std::size_t room = names.sh_size - symbol.st_name;
            for (const std::string& w : wanted)
                if (w.size() < room && std::strncmp(name, w.c_str(), w.size() + 1) == 0) found[w] = symbol.st_value;
        }
    }
    return found;
}

} // namespace

std::optional<testing::PathControl> ShippedPathControl(const void* exported) {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(exported, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) {
        std::fprintf(stderr, "The library's file is not known to the dynamic loader\n");
        return std::nullopt;
    }
    std::printf("Library: %s\n", info.dli_fname);
    const std::vector<std::string> wanted = {kNamed, kSelect, kActive, kName};
    const auto offsets = FunctionOffsets(info.dli_fname, wanted);
    // This check must come before the addresses are formed, since offsets.at() throws for a name
    // that is not there.
    for (const std::string& w : wanted)
        if (offsets.count(w) == 0) {
            std::fprintf(stderr, "%s has no function %s in its symbol table\n", info.dli_fname, w.c_str());
            return std::nullopt;
        }
    // Each function where the loader put the library's code.
    const auto at = [&](const char* name) { return static_cast<std::uintptr_t>(map->l_addr + offsets.at(name)); };
    // The casts take their types from the fields of PathControl. A changed parameter list alters
    // the mangled name and fails the lookup above, but a changed return type does not, so it must
    // be kept in step by hand.
    testing::PathControl control{};
    control.named = reinterpret_cast<decltype(control.named)>(at(kNamed));
    control.select = reinterpret_cast<decltype(control.select)>(at(kSelect));
    control.active = reinterpret_cast<decltype(control.active)>(at(kActive));
    control.name = reinterpret_cast<decltype(control.name)>(at(kName));
    return control;
}

} // namespace kestrune::ct
