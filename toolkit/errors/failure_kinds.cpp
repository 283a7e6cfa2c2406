/*
 * Maps exception codes to short English texts through a constant table searched from the front.
 * The texts are string literals, so a returned view stays valid for the whole run and a lookup
 * allocates nothing.
 */
#include "failure_kinds.h"

#include <algorithm>
#include <array>

namespace {

// The code is unsigned because values such as 0xC0000005 do not fit a signed 32-bit integer.
struct Known {
    std::uint32_t code;
    std::string_view description;
};

// The array's size is deduced from its entries, so a new one needs no count changed. The search
// does not rely on their order.
constexpr std::array known{
    Known{0x80000001, "Guard page violation"},
    Known{0x80000002, "Datatype misalignment"},
    Known{0x80000003, "Breakpoint"},
    Known{0x80000004, "Single step"},
    Known{0xC0000005, "Access violation"},
    Known{0xC0000006, "In-page error"},
    Known{0xC0000008, "Invalid handle"},
    Known{0xC0000017, "Out of memory"},
    Known{0xC000001D, "Illegal instruction"},
    Known{0xC0000025, "Noncontinuable exception"},
    Known{0xC0000026, "Invalid disposition"},
    Known{0xC000008C, "Array bounds exceeded"},
    Known{0xC000008D, "Floating-point denormal operand"},
    Known{0xC000008E, "Floating-point division by zero"},
    Known{0xC000008F, "Floating-point inexact result"},
    Known{0xC0000090, "Floating-point invalid operation"},
    Known{0xC0000091, "Floating-point overflow"},
    Known{0xC0000092, "Floating-point stack check"},
    Known{0xC0000093, "Floating-point underflow"},
    Known{0xC0000094, "Integer division by zero"},
    Known{0xC0000095, "Integer overflow"},
    Known{0xC0000096, "Privileged instruction"},
    Known{0xC00000FD, "Stack overflow"},
    Known{0xC0000194, "Possible deadlock"},
    Known{0xC00002B4, "Floating-point multiple faults"},
    Known{0xC00002B5, "Floating-point multiple traps"},
    Known{0xC0000374, "Heap corruption"},
    Known{0xC0000409, "Stack buffer overrun"},
    Known{0xC0000417, "Invalid C runtime parameter"},
};

} // namespace

// 0xC0000094 gives "Integer division by zero"; 0 matches no entry, so the search reaches the end
// and the fallback text is returned.
std::string_view exceptionDescription(std::uint32_t code) {
    const auto it =
        std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.code == code; });
    return it == known.end() ? "Unknown exception" : it->description;
}
