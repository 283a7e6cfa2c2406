/*
 * Ends the process through std::terminate in both functions, dropping the message.
 */
#include "dispatch_guard.h"
#include "misuse.h"

#include <exception>

namespace toolkit {

void reportEscapedException() {
    std::terminate();
}

} // namespace toolkit

void MSGMINIGUIERROR(std::string_view) {
    std::terminate();
}
