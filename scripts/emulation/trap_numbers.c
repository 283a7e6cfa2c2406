/* Preloaded into 32-bit processes that run under qemu's user-mode emulator. qemu leaves the trap
 * number of the i386 signal context at -1, and Wine decides on it which exception a fault is:
 * without this every access violation would arrive as an illegal instruction. The wrapper sets
 * the number the kernel would have set, from the signal and its si_code, then calls the handler
 * that was installed. It runs inside a signal handler on Wine's signal stack, perhaps with
 * Windows' segment registers: it touches no thread-local state (so no errno) and has no stack
 * protector (built with -fno-stack-protector). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <ucontext.h>

typedef void (*info_handler)(int, siginfo_t*, void*);
typedef int (*sigaction_function)(int, const struct sigaction*, struct sigaction*);

enum { SIGNALS = 65 };
static info_handler installed[SIGNALS];

static int trap_number(int signal, int code) {
    switch (signal) {
    case SIGSEGV:
        return code == SEGV_MAPERR || code == SEGV_ACCERR ? 14 : 13;
    case SIGFPE:
        return code == FPE_INTDIV ? 0 : code == FPE_INTOVF ? 4 : 16;
    case SIGILL:
        return 6;
    case SIGTRAP:
        return code == TRAP_TRACE ? 1 : 3;
    case SIGBUS:
        return code == BUS_ADRALN ? 17 : 14;
    }
    return -1;
}

static void set_trap_number(int signal, siginfo_t* info, void* context) {
    ucontext_t* uc = context;
    if (uc->uc_mcontext.gregs[REG_TRAPNO] == -1)
        uc->uc_mcontext.gregs[REG_TRAPNO] = trap_number(signal, info->si_code);
    installed[signal](signal, info, context);
}

static int wrapped(int signal) {
    return signal == SIGSEGV || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP ||
           signal == SIGBUS;
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    static sigaction_function real;
    if (!real)
        real = (sigaction_function)dlsym(RTLD_NEXT, "sigaction");
    if (!wrapped(signal) || !action || !(action->sa_flags & SA_SIGINFO) ||
        action->sa_sigaction == set_trap_number) {
        int result = real(signal, action, previous);
        if (result == 0 && previous && wrapped(signal) && previous->sa_sigaction == set_trap_number)
            previous->sa_sigaction = installed[signal];
        return result;
    }
    struct sigaction instead = *action;
    info_handler before = installed[signal];
    installed[signal] = action->sa_sigaction;
    instead.sa_sigaction = set_trap_number;
    int result = real(signal, &instead, previous);
    if (result != 0)
        installed[signal] = before;
    else if (previous && previous->sa_sigaction == set_trap_number)
        previous->sa_sigaction = before;
    return result;
}
