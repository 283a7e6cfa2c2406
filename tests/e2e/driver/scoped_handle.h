// The driver's owner of a kernel handle (a process, a thread, a snapshot, a file): closed once,
// when it goes out of scope.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace e2e {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ScopedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

} // namespace e2e
