#include "failing_program_world.h"

#include "call_levels.h"
#include "gui.h"
#include "msgstop.h"

#include <string>

namespace failing {

namespace {

WNDPROC toolkitProc = nullptr;

DWORD WINAPI failAtOnce(void*) {
    Procedure level("WORLD_THREAD");
    writeToNowhere();
    return 0;
}

std::string manyLines() {
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += "Zeile " + std::to_string(line) + ": Wert\r\n";
    return text;
}

void OPEN_TEXT() {
    Procedure level("OPEN_TEXT");
    static const std::string text = manyLines();
    DEFINEMODALWINDOW({.name = "Form_Text",
                       .title = textWindowTitle,
                       .col = 420,
                       .row = 80,
                       .width = 300,
                       .height = 400});
    DEFINEEDITBOX({.name = "Edit_Text",
                   .col = 10,
                   .row = 10,
                   .width = 260,
                   .height = 340,
                   .text = text,
                   .tooltip = "Markierten Text mit Strg-C kopieren"});
    ENDWINDOW();
    ACTIVATEWINDOW({"Form_Text"});
}

LRESULT CALLBACK inFrontOfTheToolkit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case threadFailsNow:
        CloseHandle(startThread(failAtOnce));
        return 0;
    case releaseTheMainWindow:
        DOMETHOD("Win_1", "Release");
        return 0;
    case openTheTextWindow:
        OPEN_TEXT();
        return 0;
    case ownBoxNow:
        MSGSTOP("Error creating TReg32 object (-1)", worldOwnBoxTitle);
        return 0;
    case failHereNow:
        writeToNowhere();
        return 0;
    default:
        return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
    }
}

void takeTheWorldsMessages(HWND main) {
    toolkitProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inFrontOfTheToolkit)));
    if (!toolkitProc)
        ExitProcess(3);
}

} // namespace

void addWorldPreparations(std::map<std::string, Prepared>& preparations) {
    preparations.insert({{worldActs, {takeTheWorldsMessages}}});
}

} // namespace failing
