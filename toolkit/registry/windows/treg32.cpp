#include "treg32.h"

#include "call_levels.h"
#include "growing_read.h"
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

// The largest value data any reader has read: the next reader's buffer starts that big, so that
// a report of large values asks once for each of them, not twice for the first one of each key.
std::size_t largestValueRead = 0;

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
    // One object for every outcome, so that it is returned in place: a secret value leaves no
    // stray copy behind. The reader cannot tell a secret here, so it wipes every value it reads.
    std::string text;
    if (!key_) {
        NativeRoutine level("TREG32:GET", from);
        text = defaultText;
        return text;
    }
    Read(
        name, Secrecy::secret, [&](std::string_view value) { text = value; }, from);
    return text;
}

void TReg32::Read(std::string_view name, Secrecy secrecy,
                  const std::function<void(std::string_view)>& use, std::source_location from) {
    NativeRoutine level("TREG32:GET", from);
    if (!key_) {
        use({});
        return;
    }
    const std::string valueName(name);
    // One query per value as a rule: the data goes straight into a buffer the reader keeps, big
    // enough for the largest value read so far. Asking for the size first would double the
    // calls, and under Wine the ANSI size query of a string converts the whole data once more.
    if (buffer_.empty())
        buffer_.resize(std::max(initialBufferSize, largestValueRead));
    // A value that grows faster than it can be read counts as one that cannot be read: empty.
    const std::optional<std::size_t> read =
        readGrowing(buffer_, [&](char* data, std::size_t capacity) {
            DWORD returned = static_cast<DWORD>(capacity);
            const LONG status = RegQueryValueExA(key_.get(), valueName.c_str(), nullptr, nullptr,
                                                 reinterpret_cast<BYTE*>(data), &returned);
            if (status == ERROR_SUCCESS)
                return ReadAnswer{ReadAnswer::done, returned};
            if (status == ERROR_MORE_DATA)
                return ReadAnswer{ReadAnswer::moreData, returned};
            return ReadAnswer{ReadAnswer::failed, 0};
        });
    std::string_view data; // what the query wrote
    if (read)
        data = std::string_view(buffer_.data(), *read);
    largestValueRead = std::max(largestValueRead, data.size());
    use(valueText(data));
    if (secrecy == Secrecy::secret)
        secureWipe(buffer_.data(), data.size());
}

void TReg32::Close(std::source_location from) {
    NativeRoutine level("TREG32:CLOSE", from);
    key_.reset();
    secureWipe(buffer_);
    buffer_.shrink_to_fit();
}
