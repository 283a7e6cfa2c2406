// The toolkit's registry reader: one key, opened (or created) once, read value by value.
#pragma once

#include "registry_reader.h"
#include "scoped_win.h"

#include <memory>
#include <source_location>
#include <string>
#include <string_view>

class TReg32 : public RegistryReader {
  public:
    // Opens the key at path under root, creating it and any missing keys above it where the
    // user may. A key that can be neither opened nor created gives a failed reader, after a stop
    // message. The x86-64 build reads the 32-bit view, as the 32-bit product does.
    static std::unique_ptr<TReg32>
    Create(RegistryRoot root, std::string_view path,
           std::source_location from = std::source_location::current());

    // The value's text as UTF-8: a string's letters up to its first zero character, as Windows
    // holds them; of any other type the bytes up to the first zero byte, read in the system's
    // code page. Empty when the value is absent or cannot be read. A failed reader returns the
    // default and reads nothing.
    std::string Get(std::string_view name, std::string_view defaultText,
                    std::source_location from = std::source_location::current()) override;
    // Reads the value straight onto the end of text; a failed reader appends nothing.
    void Append(std::string_view name, std::string& text,
                std::source_location from = std::source_location::current()) override;
    // Releases the key; a failed or closed reader has nothing to release.
    void Close(std::source_location from = std::source_location::current()) override;

    // A reader over an open key; a failed reader when the key is null.
    explicit TReg32(toolkit::ScopedKey key) : lError_(!key), key_(std::move(key)) {}

    bool lError() const { return lError_; }

  private:
    void appendValue(std::string_view name, std::string& text);

    bool lError_;
    toolkit::ScopedKey key_;
    // More than a path of MAX_PATH characters takes: settings that are paths take one query.
    static constexpr std::size_t initialReadSize = 512;
};
