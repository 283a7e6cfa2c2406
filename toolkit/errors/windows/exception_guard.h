// An exception frame of the toolkit's own around code that the system calls: an exception that
// nothing inside handled goes straight to the runtime error handling, with the call levels of the
// failure. Without it, a failure inside a window procedure that the system entered through one of
// its callbacks (a message sent from another thread or process, activation, WM_CREATE) would be
// swallowed where the callback returns, and the program would run on.
#pragma once

#include <cstdint>
#include <type_traits>

namespace toolkit {

using GuardedBody = std::intptr_t (*)(void* context) noexcept;

// Calls the body inside the frame and gives back what it returned.
std::intptr_t runGuarded(GuardedBody body, void* context);

// The same for any callable that returns nothing or an integer. A C++ exception that escapes it
// ends in std::terminate, which handles it: none may cross the system's frames.
template <class F> std::intptr_t guarded(F&& f) {
    return runGuarded(
        [](void* context) noexcept -> std::intptr_t {
            auto& body = *static_cast<std::remove_reference_t<F>*>(context);
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                return 0;
            } else {
                return static_cast<std::intptr_t>(body());
            }
        },
        &f);
}

} // namespace toolkit
