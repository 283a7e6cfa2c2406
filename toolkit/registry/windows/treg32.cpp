#include "treg32.h"

#include "call_levels.h"
#include "growing_read.h"
#include "msgstop.h"
#include "secure_wipe.h"
#include "unicode_text.h"
#include "utf8_from_utf16.h"

#include <algorithm>
#include <windows.h>

namespace {

// RegCreateKeyExA asks for MAXIMUM_ALLOWED; the x86-64 build adds the 32-bit view so that it sees
// the keys the shipped 32-bit program sees.
#ifdef _WIN64
constexpr REGSAM createAccess = MAXIMUM_ALLOWED | KEY_WOW64_32KEY;
#else
constexpr REGSAM createAccess = MAXIMUM_ALLOWED;
#endif

// The data of the value read last, as the query gives it, in room for the largest value any reader
// has read: kept from value to value and from report to report, so that a report of large values
// asks once for each of them and takes no new memory for it. Wiped as soon as each is converted.
std::string valueData;

HKEY predefinedKey(RegistryRoot root) {
    // The predefined keys are sign-extended 32-bit values, on x86-64 too.
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(root)));
}

bool holdsText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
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
    // One object for every outcome, read into where it is returned: a secret value leaves no
    // stray copy behind, and its caller wipes the one there is.
    std::string text;
    if (key_)
        appendValue(name, text);
    else
        text = defaultText;
    return text;
}

void TReg32::Append(std::string_view name, std::string& text, std::source_location from) {
    NativeRoutine level("TREG32:GET", from);
    if (key_)
        appendValue(name, text);
}

void TReg32::appendValue(std::string_view name, std::string& text) {
    const std::wstring valueName = toolkit::utf16(name);
    // One query per value as a rule, with room for the largest value read so far. Asking for
    // the size first would double the calls. The Unicode query: text values come as Windows
    // holds them, where the ANSI one would lose every letter outside the code page.
    valueData.resize(std::max(valueData.size(), initialReadSize));
    DWORD type = REG_NONE;
    // A value that grows faster than it can be read counts as one that cannot be read: empty.
    const std::size_t read = readGrowing(valueData, 0, [&](char* data, std::size_t capacity) {
                                 DWORD returned = static_cast<DWORD>(capacity);
                                 const LONG status =
                                     RegQueryValueExW(key_.get(), valueName.c_str(), nullptr, &type,
                                                      reinterpret_cast<BYTE*>(data), &returned);
                                 if (status == ERROR_SUCCESS)
                                     return ReadAnswer{ReadAnswer::done, returned};
                                 if (status == ERROR_MORE_DATA)
                                     return ReadAnswer{ReadAnswer::moreData, returned};
                                 return ReadAnswer{ReadAnswer::failed, 0};
                             }).value_or(0);
    // What was read may be a secret: wiped as soon as it is converted.
    if (holdsText(type)) {
        toolkit::appendUtf8AndWipe(text, reinterpret_cast<char16_t*>(valueData.data()),
                                   read / sizeof(char16_t));
        secureWipe(valueData.data() + read - read % sizeof(char16_t), read % sizeof(char16_t));
    } else {
        toolkit::appendUtf8FromCodePage(text, valueText(std::string_view(valueData.data(), read)));
        secureWipe(valueData.data(), read);
    }
}

void TReg32::Close(std::source_location from) {
    NativeRoutine level("TREG32:CLOSE", from);
    key_.reset();
}
