// No C++ exception may cross a Win32 frame: code run from a window procedure goes through here.
#pragma once

namespace toolkit {

// Hands the exception being handled to the runtime error handling; does not return.
[[noreturn]] void handleEscapedException();

template <class F> void atDispatchBoundary(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        handleEscapedException();
    }
}

} // namespace toolkit
