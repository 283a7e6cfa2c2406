// A DLL of others in the failing program's process: when the process ends, its detach routine
// raises an exception, handled there or not, or waits, as it was armed.
#include "failing_program_callbacks.h"

#include <cstdint>
#include <windows.h>

namespace {
int armed = 0;
}

extern "C" __declspec(dllexport) void armEndRoutine(int whatItDoes) {
    armed = whatItDoes;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_DETACH)
        return TRUE;
    if (armed == failing::endRaisesAndHandles) {
        IsBadReadPtr(failing::unmapped, sizeof(int));
    } else if (armed == failing::endFails) {
        volatile std::uintptr_t nowhere = 0; // volatile: the compiler must not see the null pointer
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    } else if (armed == failing::endWaits) {
        Sleep(failing::endWaitMs);
    }
    return TRUE;
}
