// Whole files read and written from the driver, byte for byte: the logs the programs leave, the
// set-up a test gives them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace e2e {

// Nothing when the file cannot be read.
std::optional<std::string> readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);

} // namespace e2e
