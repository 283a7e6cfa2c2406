// The runtime's last resort when an exception finds no handler. The standard library's own
// version prints the exception's demangled type name to stderr, which a window program does not
// have, and brings the whole name demangler and printf into the executable (about 70 KB).
// This one ends the process the same way, without the message nobody can see.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx
