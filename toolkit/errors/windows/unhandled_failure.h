// What the toolkit's exception frames and the process's last filter do with an exception that
// nothing handled: the runtime error handling, with the call levels of the failure.
#pragma once

#include <windows.h>

namespace toolkit {

// Handles the exception and does not return; the C++ runtime's own unwinding passes on
// (EXCEPTION_CONTINUE_SEARCH).
LONG filterUnhandledFailure(EXCEPTION_POINTERS* info);

} // namespace toolkit
