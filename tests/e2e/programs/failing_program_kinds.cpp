#include "failing_program_kinds.h"

#include "call_levels.h"
#include "failing_program_callbacks.h"

#include <cfloat>
#include <exception>
#include <stdexcept>
#include <windows.h>

// Outside the anonymous namespace, and called through a routine the optimizer may not look
// into: the compiler must not know every class that overrides the call.
struct PureBase {
    PureBase();
    virtual ~PureBase() = default;
    virtual void overridden() = 0;
};

struct PureDerived : PureBase {
    void overridden() override {}
};

__attribute__((noipa)) void callOverridden(PureBase* object) {
    object->overridden();
}

PureBase::PureBase() {
    callOverridden(this); // in the base's constructor: still the pure one
}

namespace {

using failing::startThread;

void ILLEGAL_INSTRUCTION(std::source_location from) {
    Procedure level("ILLEGAL_INSTRUCTION", from);
    asm volatile("ud2");
}

void PRIVILEGED_INSTRUCTION(std::source_location from) {
    Procedure level("PRIVILEGED_INSTRUCTION", from);
    asm volatile("hlt");
}

void BREAKPOINT(std::source_location from) {
    Procedure level("BREAKPOINT", from);
    asm volatile("int3");
}

void FLOAT_DIVISION(std::source_location from) {
    Procedure level("FLOAT_DIVISION", from);
    _clearfp();
    _controlfp(_controlfp(0, 0) & ~_EM_ZERODIVIDE, _MCW_EM);
    volatile double zero = 0;
    volatile double quotient = 1 / zero;
    (void)quotient;
}

void UNKNOWN_EXCEPTION(std::source_location from) {
    Procedure level("UNKNOWN_EXCEPTION", from);
    RaiseException(0xE0C0FFEE, 0, 0, nullptr);
}

void STACK_OVERFLOW(std::source_location from) {
    Procedure level("STACK_OVERFLOW", from);
    failing::overflowTheStack();
}

// Simulated as Windows' heap does it: raised inside a frame that handles it, then the process
// ends itself with another exit code.
void HEAP_CORRUPTION(std::source_location from) {
    Procedure level("HEAP_CORRUPTION", from);
    constexpr DWORD heapCorruption = 0xC0000374;
    failing::raiseAndHandle(heapCorruption);
    TerminateProcess(GetCurrentProcess(), 1);
}

[[noreturn]] DWORD WINAPI throwUncaught(void*) {
    throw std::runtime_error("Nobody catches this");
}

void THREAD_EXCEPTION(std::source_location from) {
    Procedure level("THREAD_EXCEPTION", from);
    WaitForSingleObject(startThread(throwUncaught), INFINITE);
}

void TERMINATE(std::source_location from) {
    Procedure level("TERMINATE", from);
    std::terminate();
}

void ABORT(std::source_location from) {
    Procedure level("ABORT", from);
    std::abort();
}

void PURE_VIRTUAL_CALL(std::source_location from) {
    Procedure level("PURE_VIRTUAL_CALL", from);
    PureDerived derived;
}

} // namespace

void addFailureKinds(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"illegal", ILLEGAL_INSTRUCTION},
        {"privileged", PRIVILEGED_INSTRUCTION},
        {"breakpoint", BREAKPOINT},
        {"floatdivide", FLOAT_DIVISION},
        {"unknown", UNKNOWN_EXCEPTION},
        {"stackoverflow", STACK_OVERFLOW},
        {"heapcorrupt", HEAP_CORRUPTION},
        {"threadexception", THREAD_EXCEPTION},
        {"terminate", TERMINATE},
        {"abort", ABORT},
        {"purevirtual", PURE_VIRTUAL_CALL},
    });
}
