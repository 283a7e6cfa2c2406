/*
 * Walks the import tables of the running executable in memory and overwrites the address slots of
 * a named routine, so that later calls through those slots reach the replacement.
 */
#include "failing_program_imports.h"

#include <cstring>
#include <windows.h>

namespace failing {

namespace {

// Offsets in a loaded image count from its base address, not from the table that holds them.
template <class T> T* at(BYTE* base, DWORD offset) {
    return reinterpret_cast<T*>(base + offset);
}

// Writes one entry of the table, which the loader may have left read-only.
void* swap(ULONG_PTR* entry, void* replacement) {
    DWORD was = 0;
    if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &was))
        ExitProcess(3);
    void* replaced = reinterpret_cast<void*>(*entry);
    *entry = reinterpret_cast<ULONG_PTR>(replacement);
    DWORD unused = 0;
    // Puts the earlier protection back; the call fails without somewhere to store the old value,
    // hence the unused variable.
    VirtualProtect(entry, sizeof *entry, was, &unused);
    return replaced;
}

} // namespace

void* replaceImport(const char* dll, const char* routine, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* headers =
        at<IMAGE_NT_HEADERS>(base, reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    void* replaced = nullptr;
    // A zero Name ends the descriptors; a zero directory address means there are none, and the
    // walk would otherwise start on the image's own headers.
    for (auto* module = at<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress);
         imports.VirtualAddress && module->Name; ++module) {
        if (lstrcmpiA(at<char>(base, module->Name), dll) != 0)
            continue;
        // The names as linked, beside the addresses that the loader filled in.
        auto* name = at<IMAGE_THUNK_DATA>(
            base, module->OriginalFirstThunk ? module->OriginalFirstThunk : module->FirstThunk);
        auto* entry = at<IMAGE_THUNK_DATA>(base, module->FirstThunk);
        // Both arrays advance together, so a name's position gives its slot; imports by ordinal
        // carry no name to compare.
        for (; name->u1.AddressOfData; ++name, ++entry)
            if (!IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal) &&
                std::strcmp(at<IMAGE_IMPORT_BY_NAME>(base, name->u1.AddressOfData)->Name,
                            routine) == 0)
                replaced = swap(&entry->u1.Function, replacement);
    }
    if (!replaced)
        ExitProcess(3);
    return replaced;
}

} // namespace failing
