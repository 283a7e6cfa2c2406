// Registry set-up for end-to-end tests: seed keys and values, look at them, break them, remove
// them. Every access goes to the view the 32-bit product sees: HKLM\Software in its 32-bit view
// (HKCU\Software is the same in both views).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace e2e {

struct RegistryKey {
    HKEY root;
    std::string path;
};

// Creates the key as needed and stores the bytes as they are, under the type. Names are UTF-8.
void setValue(const RegistryKey& key, std::string_view name, DWORD type, std::string_view data);
// A REG_SZ value of the UTF-8 text, stored as Windows keeps strings: in UTF-16, with its
// terminating zero.
void setString(const RegistryKey& key, std::string_view name, std::string_view value);
// The bytes that Windows stores for the UTF-8 text: its UTF-16 units, little-endian, its zeros
// included (a REG_MULTI_SZ's separators).
std::string storedText(std::string_view utf8);

bool keyExists(const RegistryKey& key);
// The number of values plus the number of subkeys; 0 for an empty key.
DWORD entryCount(const RegistryKey& key);

// Removes the key and everything below it, link keys included; an absent key is fine.
void deleteTree(const RegistryKey& key);

// Makes the key a volatile link to target, an NT registry path such as
// "\Registry\Nowhere\At\All": pointed at a path that does not exist, the key and every path
// through it can be neither opened nor created. It lasts as long as the wineserver.
void makeLinkKey(const RegistryKey& key, std::wstring_view target);
inline constexpr std::wstring_view nowhere = L"\\Registry\\Nowhere\\At\\All";

// A registry tree that the test owns: gone when the test starts and when it ends.
class TemporaryTree {
  public:
    explicit TemporaryTree(RegistryKey key) : key_(std::move(key)) { deleteTree(key_); }
    ~TemporaryTree() { deleteTree(key_); }
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;

  private:
    RegistryKey key_;
};

} // namespace e2e
