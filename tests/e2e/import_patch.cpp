/*
 * Swaps one pointer in the import address table of the running executable, so that later calls
 * through that entry land in the replacement. importEntry walks the headers of the loaded image to
 * the entry; replaceImport makes it writable, exchanges it and puts the old protection back. Calls
 * made from other modules, or through GetProcAddress, do not pass through this entry and still
 * reach the system's routine.
 */
#include "import_patch.h"

#include <cstring>
#include <windows.h>

namespace {

template <class T> T* at(BYTE* image, DWORD offset) {
    return reinterpret_cast<T*>(image + offset);
}

// The address table entry by which the executable calls the routine, or null.
void** importEntry(const char* dll, const char* routine) {
    auto* image = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = at<IMAGE_NT_HEADERS>(image, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    for (auto* d = at<IMAGE_IMPORT_DESCRIPTOR>(image, imports.VirtualAddress); d->Name; ++d) {
        // The loader overwrites FirstThunk with addresses, so the names survive only in the
        // parallel OriginalFirstThunk table; a descriptor without one cannot be searched by name.
        if (_stricmp(at<const char>(image, d->Name), dll) != 0 || !d->OriginalFirstThunk)
            continue;
        auto* names = at<IMAGE_THUNK_DATA>(image, d->OriginalFirstThunk);
        auto* entries = at<IMAGE_THUNK_DATA>(image, d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++entries) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName =
                at<IMAGE_IMPORT_BY_NAME>(image, static_cast<DWORD>(names->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), routine) == 0)
                return reinterpret_cast<void**>(&entries->u1.Function);
        }
    }
    return nullptr;
}

} // namespace

void* replaceImport(const char* dll, const char* routine, void* replacement) {
    void** entry = importEntry(dll, routine);
    DWORD was = 0;
    if (!entry || !VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &was))
        ExitProcess(3);
    void* before = *entry;
    *entry = replacement;
    // VirtualProtect fails when given no place for the old protection, so one is passed though
    // nobody reads it.
    DWORD unused = 0;
    if (!VirtualProtect(entry, sizeof *entry, was, &unused))
        ExitProcess(3);
    return before;
}
