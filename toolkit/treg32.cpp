#include "treg32.h"

#include "call_levels.h"
#include "msgstop.h"
#include "secure_wipe.h"

#include <algorithm>
#include <windows.h>

namespace {

// RegCreateKeyA asks for MAXIMUM_ALLOWED; the x86-64 build adds the 32-bit view so that it sees
// the keys the shipped 32-bit program sees.
#ifdef _WIN64
constexpr REGSAM createAccess = MAXIMUM_ALLOWED | KEY_WOW64_32KEY;
#else
constexpr REGSAM createAccess = MAXIMUM_ALLOWED;
#endif

HKEY predefinedKey(RegistryRoot root) {
    // The predefined keys are sign-extended 32-bit values, on x86-64 too.
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(root)));
}

} // namespace

std::unique_ptr<TReg32> TReg32::Create(RegistryRoot root, std::string_view path,
                                       std::source_location from) {
    NativeRoutine level("TREG32:CREATE", from);
    HKEY opened = nullptr;
    const LONG status =
        RegCreateKeyExA(predefinedKey(root), std::string(path).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, createAccess, nullptr, &opened, nullptr);
    toolkit::ScopedKey key(status == ERROR_SUCCESS ? opened : nullptr);
    if (!key)
        MSGSTOP("Error creating TReg32 object (-1)", "", {}); // a native routine keeps line 0
    return std::make_unique<TReg32>(std::move(key));
}

std::string TReg32::Get(std::string_view name, std::string_view defaultText,
                        std::source_location from) {
    NativeRoutine level("TREG32:GET", from);
    // One object for every outcome, so that it is returned in place: a secret value leaves no
    // stray copy behind.
    std::string text;
    if (!key_) {
        text = defaultText;
        return text;
    }
    const std::string valueName(name);
    DWORD size = 0;
    LONG status = RegQueryValueExA(key_.get(), valueName.c_str(), nullptr, nullptr, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        // On a retry the value grew after its size was asked: what was read of it goes first.
        secureWipe(text);
        text.resize(size);
        DWORD returned = size;
        status = RegQueryValueExA(key_.get(), valueName.c_str(), nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(text.data()), &returned);
        if (status == ERROR_SUCCESS) {
            text.resize(std::min(returned, size));
            text.resize(std::min(text.find('\0'), text.size()));
            return text;
        }
        // The needed size; growing regardless guards against asking twice with the same size.
        size = std::max(returned, size * 2 + 1);
    }
    secureWipe(text);
    return text;
}

void TReg32::Close(std::source_location from) {
    NativeRoutine level("TREG32:CLOSE", from);
    key_.reset();
}
