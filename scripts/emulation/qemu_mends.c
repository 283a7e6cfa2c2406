/* Preloaded into 32-bit processes that run under qemu's user-mode emulator (qemu-i386), it mends
 * two faults of the emulator that Wine's exception handling trips over. Each signal handler that
 * the process installs with SA_SIGINFO is called through a wrapper that first:
 *
 * 1. Sets the trap number of a fault. qemu leaves it at -1 in the signal context, and Wine
 *    decides on it which exception a fault is: without it every access violation would arrive as
 *    an illegal instruction. The number is the one the kernel would set, from the signal and its
 *    si_code.
 * 2. Writes the thread's own segment bases back into the thread-local descriptors. The kernel
 *    keeps those descriptors (GDT entries 6 to 8, which glibc takes for %gs and Wine for the TEB
 *    in %fs) for each thread; qemu keeps one table for all threads of the process. A thread that
 *    reloads %fs or %gs, as Wine's handler and every return from a signal do, then gets the bases
 *    of the thread that wrote the table last: its exception is dispatched along another thread's
 *    chain at fs:0, and its C library works on another thread's data. The bases still cached in
 *    the segment registers when the signal arrives are the thread's own, and are written back.
 *    What this cannot mend: two threads that reload in the same instant.
 *
 * The wrapper runs on Wine's signal stack: it touches no thread-local state (so no errno, and no
 * C library call that may set it) and has no stack protector (built with -fno-stack-protector).
 */
#define _GNU_SOURCE
#include <asm/ldt.h>
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/syscall.h>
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

static int is_fault(int signal) {
    return signal == SIGSEGV || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP ||
           signal == SIGBUS;
}

/* The system call without the C library's wrapper, which would set errno. */
static long thread_area_call(long number, struct user_desc* descriptor) {
    long result;
    __asm__ volatile("pushl %%ebx\n\tmovl %2, %%ebx\n\tint $0x80\n\tpopl %%ebx"
                     : "=a"(result)
                     : "0"(number), "r"(descriptor)
                     : "memory");
    return result;
}

/* Writes the base into the thread-local GDT entry that the selector names, keeping the rest of
 * the descriptor as it stands. */
static void write_back(unsigned selector, uint32_t base) {
    const unsigned entry = selector >> 3;
    if ((selector & 4) || entry < 6 || entry > 8)
        return; /* not a thread-local GDT entry: the LDT's entries are each thread's own */
    struct user_desc descriptor = {.entry_number = entry};
    if (thread_area_call(SYS_get_thread_area, &descriptor) != 0 || descriptor.base_addr == base)
        return;
    descriptor.base_addr = base;
    thread_area_call(SYS_set_thread_area, &descriptor);
}

static void own_segment_bases(void) {
    unsigned fs, gs;
    __asm__ volatile("movl %%fs, %0" : "=r"(fs));
    __asm__ volatile("movl %%gs, %0" : "=r"(gs));
    uint32_t base;
    if (fs & ~3u) {
        /* Wine's TEB: its NT_TIB points to itself at 0x18. */
        __asm__ volatile("movl %%fs:0x18, %0" : "=r"(base));
        write_back(fs, base);
    }
    if (gs & ~3u) {
        /* glibc's thread control block: it points to itself at 0. */
        __asm__ volatile("movl %%gs:0, %0" : "=r"(base));
        write_back(gs, base);
    }
}

static void mend_then_handle(int signal, siginfo_t* info, void* context) {
    own_segment_bases();
    ucontext_t* uc = context;
    if (is_fault(signal) && uc->uc_mcontext.gregs[REG_TRAPNO] == -1)
        uc->uc_mcontext.gregs[REG_TRAPNO] = trap_number(signal, info->si_code);
    installed[signal](signal, info, context);
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    static sigaction_function real;
    if (!real)
        real = (sigaction_function)dlsym(RTLD_NEXT, "sigaction");
    const int wrap = signal > 0 && signal < SIGNALS && action && (action->sa_flags & SA_SIGINFO) &&
                     action->sa_sigaction != mend_then_handle;
    info_handler before = signal > 0 && signal < SIGNALS ? installed[signal] : NULL;
    struct sigaction instead;
    if (wrap) {
        instead = *action;
        instead.sa_sigaction = mend_then_handle;
        installed[signal] = action->sa_sigaction;
        action = &instead;
    }
    const int result = real(signal, action, previous);
    if (result != 0 && wrap)
        installed[signal] = before;
    else if (result == 0 && previous && previous->sa_sigaction == mend_then_handle)
        previous->sa_sigaction = before;
    return result;
}
