// What a Windows executable file holds: its size and the DLLs it imports.
#pragma once

#include <string>
#include <vector>

struct PeFacts {
    std::size_t bytes = 0;
    std::vector<std::string> imports;
    // Every import is a DLL that comes with Windows itself.
    bool windowsOnly() const;
};

PeFacts peFacts(const std::string& path);
