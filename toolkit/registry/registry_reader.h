// What the report needs of a registry reader, free of any Windows header: a reader is made for
// a root and a key path, read value by value, and closed.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

using RegistryRoot = std::uint32_t;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE_ROOT = 0x80000002;
inline constexpr RegistryRoot HKEY_CURRENT_USER_ROOT = 0x80000001;

// The text of a value that is not a string (a number, binary data): its data up to the first zero
// byte, or the whole data when it holds none.
// Eight bytes at a time, four words a step: the C runtime's memchr under Wine looks at one byte
// at a time, which on large values costs a tenth of the time of the registry calls themselves.
inline std::string_view valueText(std::string_view data) {
    // Not zero exactly when the word holds a zero byte.
    auto zeroIn = [](std::uint64_t word) {
        return (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    };
    std::size_t length = 0;
    constexpr std::size_t step = 4 * sizeof(std::uint64_t);
    for (; data.size() - length >= step; length += step) {
        std::uint64_t words[4];
        std::memcpy(words, data.data() + length, step);
        if (zeroIn(words[0]) | zeroIn(words[1]) | zeroIn(words[2]) | zeroIn(words[3]))
            break;
    }
    while (length < data.size() && data[length] != '\0')
        ++length;
    return data.substr(0, length);
}

class RegistryReader {
  public:
    virtual ~RegistryReader() = default;
    // The value's text, UTF-8, up to its first zero; the default on a reader whose key failed.
    virtual std::string Get(std::string_view name, std::string_view defaultText,
                            std::source_location from = std::source_location::current()) = 0;
    // Appends what Get gives with the empty default to text. A reader may read the value
    // straight into the text's memory, so that no copy of it is made; what the read brought
    // stays there, so a secret is read through Get and wiped by its caller.
    virtual void Append(std::string_view name, std::string& text,
                        std::source_location from = std::source_location::current()) {
        text += Get(name, "", from);
    }
    virtual void Close(std::source_location from = std::source_location::current()) = 0;
};

// Makes the reader of the key at path under root; the location is that of the call.
using CreateReader = std::function<std::unique_ptr<RegistryReader>(
    RegistryRoot root, std::string_view path, std::source_location from)>;
