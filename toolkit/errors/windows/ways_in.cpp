// The ways in: every place where a failure that the code does not handle reaches the toolkit,
// and the start-up that installs them. Each claims the handling (claim.cpp), makes its failure's
// record and raises it to the one handler (error_handler.cpp); the stages that follow are in
// failure_path.h.
#include "error_handler.h"

#include "dispatch_guard.h"
#include "exception_guard.h"
#include "failure_kinds.h"
#include "failure_limits.h"
#include "failure_memory.h"
#include "failure_path.h"
#include "failure_state.h"
#include "misuse.h"
#include "spare_stack.h"
#include "stop_message.h"
#include "unhandled_failure.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <float.h>
#include <string>
#include <windows.h>

namespace {

// For the failures that cannot go on: the handler handles them and does not return. The handling
// is claimed before the record is made, whose memory then comes from what was set aside: the
// process heap may be held or broken (docs/failure-path.md).
template <class MakeRecord> [[noreturn]] void raiseFatal(MakeRecord makeRecord) {
    toolkit::claimTheHandling();
    toolkit::theRecordIsBeingMade(true);
    ErrorRecord record = makeRecord();
    toolkit::theRecordIsBeingMade(false);
    raiseError(record);
    toolkit::endAtOnce();
}

ErrorRecord runtimeRecord(std::string_view subSystem, std::int64_t subCode,
                          std::string_view description) {
    return {.Severity = std::int64_t{2},
            .SubSystem = std::string(subSystem),
            .SubCode = subCode,
            // Cut as the failure's message is, before it is copied: a what() of any length
            // fits in the memory set aside.
            .Description = std::string(description.substr(0, toolkit::shownMessageLimit)),
            .OsCode = std::int64_t{0}};
}

ErrorRecord escapedExceptionRecord() {
    try {
        throw;
    } catch (const std::exception& e) {
        return runtimeRecord(runtimeEnd::cxx, runtimeEnd::exception, e.what());
    } catch (...) {
        return runtimeRecord(runtimeEnd::cxx, runtimeEnd::unknownException, "Unknown exception");
    }
}

const char* accessOf(const EXCEPTION_RECORD& e) {
    if (e.NumberParameters < 1)
        return "";
    switch (e.ExceptionInformation[0]) {
    case 0:
        return "read";
    case 1:
        return "write";
    default:
        return "execute";
    }
}

ErrorRecord exceptionRecord(DWORD code) {
    return {.Severity = std::int64_t{2},
            .SubSystem = "WIN32",
            .SubCode = std::int64_t{code},
            .Description = std::string(exceptionDescription(code)),
            .OsCode = std::int64_t{0}};
}

// The exception codes of the C++ runtime's own unwinding: one that reaches the top was not
// caught, and the runtime ends the program through std::terminate once it gets it back.
bool isCxxUnwinding(DWORD code) {
    constexpr DWORD gccThrow = 0x20474343, gccUnwind = 0x21474343, gccForcedUnwind = 0x22474343;
    return code == gccThrow || code == gccUnwind || code == gccForcedUnwind;
}

// Runs before any unwinding, so the call levels are still those of the failure.
[[noreturn]] void handleException(const EXCEPTION_RECORD& e) {
    // The handling runs with the floating-point unit as the program started with it. Before any
    // other floating-point instruction: a trap of the x87 unit is still pending in it, and every
    // instruction that waits for the unit (its reset does not) would raise it again, here.
    _fpreset();
    raiseFatal([&e] {
        ErrorRecord record = exceptionRecord(e.ExceptionCode);
        if (e.ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
            record.Operation = accessOf(e);
        // A machine division cannot be given a result: handled, unlike the runtime's division.
        if (e.ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO)
            record.Operation = "/";
        return record;
    });
}

// The last filter of every thread. A C++ exception that nobody caught comes back to the runtime,
// which ends the program through std::terminate.
LONG WINAPI unhandledFailure(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& e = *info->ExceptionRecord;
    if (isCxxUnwinding(e.ExceptionCode) && !(e.ExceptionFlags & EXCEPTION_NONCONTINUABLE))
        return EXCEPTION_CONTINUE_EXECUTION;
    handleException(e);
}

// The bottom of the spare stack: a failure of the handling there comes to the toolkit's frame, as
// in a window procedure, and nothing unwinds past it onto the stack that ran out.
void handleTheOverflowOnTheSpareStack() {
    toolkit::guarded([] { raiseFatal([] { return exceptionRecord(EXCEPTION_STACK_OVERFLOW); }); });
    toolkit::endAtOnce();
}

// The same thread goes on on the spare stack: its call levels, its windows, its handling. Where
// that stack is taken, it cannot go on here.
[[noreturn]] void stackOverflowed() {
    toolkit::goOnOnTheSpareStack(handleTheOverflowOnTheSpareStack);
    toolkit::overflowedWithTheSpareStackTaken();
}

constexpr DWORD heapCorruption = 0xC0000374; // STATUS_HEAP_CORRUPTION

// First of all handlers, for the two failures that no frame's filter would see. A stack overflow:
// while the most of the stack that the system keeps back for handling it is left. Heap
// corruption: the heap raises it inside a frame of its own that handles it, then ends the process
// itself. Every other exception goes on to the frames: what others raise and handle themselves
// (a memory probe, another runtime's exception, a debug message) is not a failure.
LONG WINAPI firstOfAll(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_STACK_OVERFLOW)
        stackOverflowed();
    if (code == heapCorruption)
        handleException(*info->ExceptionRecord);
    return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void terminated() {
    raiseFatal([] {
        return std::current_exception()
                   ? escapedExceptionRecord()
                   : runtimeRecord(runtimeEnd::cxx, runtimeEnd::terminate, "Terminate called");
    });
}

// The C runtime gives SIGABRT its default handling back before it calls this: a thread that
// raises it meanwhile ends the process with exit code 3, without a stop message or an entry. The
// program's own aborts do not come this way (__wrap_abort); for another's raise it is put back
// first.
std::atomic<bool> abortsHandled{false};

[[noreturn]] void aborted(int) {
    std::signal(SIGABRT, aborted);
    raiseFatal([] {
        return runtimeRecord(runtimeEnd::crt, runtimeEnd::abort, "Abnormal program termination");
    });
}

void __cdecl invalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
    raiseFatal([] {
        return runtimeRecord(runtimeEnd::crt, runtimeEnd::invalidParameter, "Invalid parameter");
    });
}

// Older versions of msvcrt have no handler for an invalid parameter of theirs.
void handleInvalidParameters() {
    using Handler =
        void(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t);
    using SetHandler = Handler(__cdecl*)(Handler);
    HMODULE msvcrt = GetModuleHandleA("msvcrt.dll");
    if (!msvcrt)
        return;
    if (auto set = reinterpret_cast<SetHandler>(
            reinterpret_cast<void*>(GetProcAddress(msvcrt, "_set_invalid_parameter_handler"))))
        set(invalidParameter);
}

// 64-bit Windows 7 SP1 and later swallow an exception that leaves a window procedure entered
// through a callback unless the process asks otherwise. The toolkit's own frames handle such
// failures first; this covers any other callback. Looked up at run time: older Windows, and Wine,
// have neither function.
void letCallbackFailuresThrough() {
    using GetPolicy = BOOL(WINAPI*)(LPDWORD);
    using SetPolicy = BOOL(WINAPI*)(DWORD);
    constexpr DWORD callbackFilterEnabled = 0x1; // PROCESS_CALLBACK_FILTER_ENABLED
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (!kernel32)
        return;
    auto get = reinterpret_cast<GetPolicy>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "GetProcessUserModeExceptionPolicy")));
    auto set = reinterpret_cast<SetPolicy>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "SetProcessUserModeExceptionPolicy")));
    DWORD flags = 0;
    if (get && set && get(&flags))
        set(flags & ~callbackFilterEnabled);
}

// Once, at start-up: what every handling needs at hand, made while memory, stacks and threads can
// be had: the memory it allocates from, the watch's events, the stacks that a thread
// whose stack ran out goes on on, the stop message's request, and the watch.
void prepareFailureHandling() {
    toolkit::setAsideFailureMemory();
    toolkit::failure.begun = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    toolkit::failure.watchRuns = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    toolkit::setAsideSpareStack();
    toolkit::prepareStopMessage();
    toolkit::startTheFailureWatch();
}

// Stack that the thread keeps back for handling its own overflow on Windows: enough to move to
// the handling's own stack (under Wine the move fits in what is left; Windows' amount cannot be
// seen there). Should the request fail, the system's own amount stays.
constexpr ULONG overflowReserve = 64 * 1024;

} // namespace

// The C++ runtime calls this for a pure virtual function reached through a half-made or
// half-destroyed object.
extern "C" void __cxa_pure_virtual() {
    raiseFatal([] {
        return runtimeRecord(runtimeEnd::cxx, runtimeEnd::pureVirtualCall,
                             "Pure virtual function call");
    });
}

// abort() of the program and of the C++ runtime linked into it, through the linker's
// --wrap=abort: straight to the handling, not through the C runtime's signal table (aborted).
extern "C" [[noreturn]] void __real_abort();

extern "C" [[noreturn]] void __wrap_abort() {
    if (abortsHandled)
        aborted(SIGABRT);
    __real_abort();
}

void installRuntimeErrorHandler() {
    installErrorHandler(DEFERROR);
    prepareFailureHandling();
    AddVectoredExceptionHandler(1, firstOfAll);
    SetUnhandledExceptionFilter(unhandledFailure);
    std::set_terminate(terminated);
    std::signal(SIGABRT, aborted);
    abortsHandled = true;
    handleInvalidParameters();
    letCallbackFailuresThrough();
    ULONG reserve = overflowReserve;
    SetThreadStackGuarantee(&reserve);
    // A program whose stop message waits for its user is not hung: Windows must not put a "not
    // responding" ghost in its place, whose close would end it with another exit code. Wine draws
    // no ghosts.
    DisableProcessWindowsGhosting();
}

void MSGTOOLKITERROR(std::string_view message) {
    toolkit::claimTheHandling();
    toolkit::handleThenEnd(toolkit::ToolkitMisuse(message));
}

namespace toolkit {

void handleEscapedException() {
    raiseFatal(escapedExceptionRecord);
}

LONG filterUnhandledFailure(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& e = *info->ExceptionRecord;
    if (isCxxUnwinding(e.ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    handleException(e);
}

} // namespace toolkit
