/*
 * Loads an executable into memory and follows its headers to the import table, where it collects
 * the DLL names. Each header is copied out by at, which throws when the file is too short. The
 * table's addresses refer to the loaded image, so fileOffset turns them into places in the file.
 */
#include "pe_imports.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Copies instead of casting a pointer, because a structure in the file may lie at an offset its
// type is not aligned for.
template <class T> T at(const std::string& file, std::size_t offset) {
    if (offset + sizeof(T) > file.size())
        throw std::runtime_error("truncated executable");
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

} // namespace

// Compares in upper case, as import names come in either; an empty import list counts as true.
bool PeFacts::windowsOnly() const {
    static const char* const windows[] = {"KERNEL32.DLL", "USER32.DLL",   "GDI32.DLL",
                                          "COMCTL32.DLL", "ADVAPI32.DLL", "MSVCRT.DLL"};
    return std::all_of(imports.begin(), imports.end(), [](const std::string& dll) {
        return std::any_of(std::begin(windows), std::end(windows),
                           [&](const char* w) { return upper(dll) == w; });
    });
}

PeFacts peFacts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PeFacts facts;
    facts.bytes = file.size();

    const auto dos = at<IMAGE_DOS_HEADER>(file, 0);
    const auto nt = at<IMAGE_NT_HEADERS32>(file, dos.e_lfanew);
    if (nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        throw std::runtime_error(path + " is not a 32-bit Windows executable");
    // The section table starts right after the optional header, whose size the file header gives.
    const std::size_t sections = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    // For example, with a section at address 0x1000 whose data starts at 0x400 in the file,
    // address 0x1234 becomes 0x234 + 0x400 = 0x634.
    auto fileOffset = [&](DWORD rva) -> std::size_t {
        for (int i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            const auto s =
                at<IMAGE_SECTION_HEADER>(file, sections + i * sizeof(IMAGE_SECTION_HEADER));
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.Misc.VirtualSize)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        throw std::runtime_error("import table outside every section");
    };
    const DWORD importRva =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    // The table carries no count; a descriptor without a name ends it.
    for (std::size_t d = fileOffset(importRva);; d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(file, d);
        if (descriptor.Name == 0)
            break;
        const std::size_t name = fileOffset(descriptor.Name);
        facts.imports.emplace_back(file.c_str() + name);
    }
    return facts;
}
