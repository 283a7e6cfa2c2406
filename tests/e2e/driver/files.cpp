/*
 * Reads a whole file into a string and replaces a whole file from one, in binary mode so that line
 * ends pass untranslated.
 */
#include "files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushed here because the stream's destructor would drop a failed write silently.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace e2e
