#include "exception_guard.h"

#include "unhandled_failure.h"

#include <excpt.h>
#include <windows.h>

namespace toolkit {

#if defined(__x86_64__)

// The filter of the frame's scope, named in its unwind data below.
extern "C" __attribute__((used)) LONG toolkitGuardFilter(EXCEPTION_POINTERS* info, void*) {
    return filterUnhandledFailure(info);
}

// The scope covers the call of the body and nothing else: the body is called through a pointer,
// so its code cannot be inlined here and moved out of the scope's range.
__attribute__((noinline, noclone)) std::intptr_t runGuarded(GuardedBody body, void* context) {
    std::intptr_t result;
    asm volatile(".l_toolkit_guard_start:\n\t"
                 ".seh_handler __C_specific_handler, @except\n\t"
                 ".seh_handlerdata\n\t"
                 ".long 1\n\t"
                 ".rva .l_toolkit_guard_start, .l_toolkit_guard_end, toolkitGuardFilter, "
                 ".l_toolkit_guard_end\n\t"
                 ".text" ::
                     : "memory");
    result = body(context);
    asm volatile("nop\n.l_toolkit_guard_end:\n\tnop" ::: "memory");
    return result;
}

#elif defined(__i386__)

namespace {

// An exception registration on the stack, linked into the thread's chain at fs:0.
struct Registration {
    Registration* next;
    void* handler;
};

// Also called while frames are unwound, which passes through.
EXCEPTION_DISPOSITION __cdecl guardHandler(EXCEPTION_RECORD* record, void*, CONTEXT* context,
                                           void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    EXCEPTION_POINTERS info{record, context};
    return filterUnhandledFailure(&info) == EXCEPTION_CONTINUE_EXECUTION
               ? ExceptionContinueExecution
               : ExceptionContinueSearch;
}

} // namespace

__attribute__((noinline)) std::intptr_t runGuarded(GuardedBody body, void* context) {
    Registration frame{nullptr, reinterpret_cast<void*>(&guardHandler)};
    asm volatile("movl %%fs:0, %0" : "=r"(frame.next));
    asm volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
    const std::intptr_t result = body(context);
    asm volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
    return result;
}

#else
#error "an exception frame of the toolkit's own is written for x86-64 and i686 only"
#endif

} // namespace toolkit
