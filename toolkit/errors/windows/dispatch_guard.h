// No C++ exception may cross a Win32 frame: code run from a window procedure goes through here.
#pragma once

namespace toolkit {

// Hands the exception being handled to the runtime error report; does not return.
[[noreturn]] void reportEscapedException();

template <class F> void atDispatchBoundary(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        reportEscapedException();
    }
}

} // namespace toolkit
