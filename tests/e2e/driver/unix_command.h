// Unix commands run from the Windows side of a test, as Wine lets a Windows program start them:
// their exit status and their output, through files of this process's own.
#pragma once

#include <string>

namespace e2e {

// Runs a shell command line on the Unix side and waits for it; its exit status.
int unixCommand(const std::string& commandLine);
// What a Unix command line writes to its standard output.
std::string unixOutput(const std::string& commandLine);

} // namespace e2e
