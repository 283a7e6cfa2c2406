/*
 * Seeds, inspects and removes registry keys, opening them by path with productView in the access
 * mask. Writing goes through create, which also makes a missing key, while the reading functions
 * only open. A failed registry call becomes an exception that names the key, but keyExists and
 * deleteTree take a missing key as an ordinary case.
 */
#include "registry_helpers.h"

#include "utf8.h"

#include <winternl.h>

#include <stdexcept>
#include <vector>

// Deletes a key through its open handle instead of by path, which deleteTree relies on for links.
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

namespace e2e {

namespace {

constexpr REGSAM productView = KEY_WOW64_32KEY;

// Owns an open key, so it is closed also when a later check throws. Not copyable, as a second
// owner would close the same handle again.
class Key {
  public:
    explicit Key(HKEY key) : key_(key) {}
    ~Key() { RegCloseKey(key_); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return key_; }

  private:
    HKEY key_;
};

// Registry functions return their error code, so the status is passed in and GetLastError is not
// asked.
void check(LONG status, std::string_view what, const RegistryKey& key) {
    if (status != ERROR_SUCCESS)
        throw std::runtime_error(std::string(what) + " " + key.path + ": error " +
                                 std::to_string(status));
}

// Opens the key where it exists; the options count only for a key that is newly made.
Key create(const RegistryKey& key, DWORD options = REG_OPTION_NON_VOLATILE) {
    HKEY opened = nullptr;
    check(RegCreateKeyExA(key.root, key.path.c_str(), 0, nullptr, options,
                          KEY_ALL_ACCESS | productView, nullptr, &opened, nullptr),
          "RegCreateKeyExA", key);
    return Key(opened);
}

} // namespace

void setValue(const RegistryKey& key, std::string_view name, DWORD type, std::string_view data) {
    Key opened = create(key);
    // The Unicode function stores every type's bytes unconverted.
    check(RegSetValueExW(opened.get(), utf16(name).c_str(), 0, type,
                         reinterpret_cast<const BYTE*>(data.data()),
                         static_cast<DWORD>(data.size())),
          "RegSetValueExW", key);
}

// "AB" becomes the four bytes 41 00 42 00. No terminating zero is added: setString appends its own
// two bytes.
std::string storedText(std::string_view utf8) {
    const std::wstring units = utf16(utf8);
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(wchar_t));
}

void setString(const RegistryKey& key, std::string_view name, std::string_view value) {
    setValue(key, name, REG_SZ, storedText(value) + std::string(sizeof(wchar_t), '\0'));
}

// Only "not found" means absent; another error, such as denied access, throws and is not taken for
// a missing key.
bool keyExists(const RegistryKey& key) {
    HKEY opened = nullptr;
    const LONG status =
        RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_READ | productView, &opened);
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    check(status, "RegOpenKeyExA", key);
    RegCloseKey(opened);
    return true;
}

// Unlike keyExists, this throws for an absent key, so 0 does mean an empty one.
DWORD entryCount(const RegistryKey& key) {
    HKEY opened = nullptr;
    check(RegOpenKeyExA(key.root, key.path.c_str(), 0, KEY_READ | productView, &opened),
          "RegOpenKeyExA", key);
    Key owner(opened);
    DWORD subkeys = 0, values = 0;
    check(RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                           nullptr, nullptr, nullptr, nullptr),
          "RegQueryInfoKeyA", key);
    return subkeys + values;
}

void deleteTree(const RegistryKey& key) {
    // Opened as a link where it is one, so that a link is removed, not followed.
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExA(key.root, key.path.c_str(), REG_OPTION_OPEN_LINK,
                                      KEY_READ | DELETE | productView, &opened);
    if (status == ERROR_FILE_NOT_FOUND)
        return;
    check(status, "RegOpenKeyExA", key);
    Key owner(opened);
    // The names are gathered before anything is deleted: removing a subkey during the enumeration
    // would shift the indexes and skip others.
    std::vector<std::string> subkeys;
    char name[256];
    for (DWORD index = 0;; ++index) {
        // Set anew each round, because the call replaces the buffer's size with the name's length.
        DWORD length = sizeof name;
        const LONG found =
            RegEnumKeyExA(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS)
            break;
        check(found, "RegEnumKeyExA", key);
        subkeys.emplace_back(name, length);
    }
    // Children go first, since a key that still has subkeys cannot be deleted.
    for (const std::string& subkey : subkeys)
        deleteTree({key.root, key.path + "\\" + subkey});
    const NTSTATUS deleted = NtDeleteKey(opened);
    if (deleted != 0)
        throw std::runtime_error("NtDeleteKey " + key.path + ": status " +
                                 std::to_string(static_cast<unsigned long>(deleted)));
}

void makeLinkKey(const RegistryKey& key, std::wstring_view target) {
    // The keys above are ordinary ones; only the link is volatile.
    const auto parentEnd = key.path.find_last_of('\\');
    if (parentEnd != std::string::npos)
        create({key.root, key.path.substr(0, parentEnd)});
    Key link = create(key, REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK);
    // The target without a terminating zero: the link resolves the bytes exactly.
    check(RegSetValueExW(link.get(), L"SymbolicLinkValue", 0, REG_LINK,
                         reinterpret_cast<const BYTE*>(target.data()),
                         static_cast<DWORD>(target.size() * sizeof(wchar_t))),
          "RegSetValueExW SymbolicLinkValue", key);
}

} // namespace e2e
