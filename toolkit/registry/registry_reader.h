// What the report needs of a registry reader, free of any Windows header: a reader is made for
// a root and a key path, read value by value, and closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

using RegistryRoot = std::uint32_t;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE_ROOT = 0x80000002;
inline constexpr RegistryRoot HKEY_CURRENT_USER_ROOT = 0x80000001;

class RegistryReader {
  public:
    virtual ~RegistryReader() = default;
    // The value's data up to its first zero byte; the default on a reader whose key failed.
    virtual std::string Get(std::string_view name, std::string_view defaultText,
                            std::source_location from = std::source_location::current()) = 0;
    virtual void Close(std::source_location from = std::source_location::current()) = 0;
};

// Makes the reader of the key at path under root; the location is that of the call.
using CreateReader = std::function<std::unique_ptr<RegistryReader>(
    RegistryRoot root, std::string_view path, std::source_location from)>;
