/*
 * Makes calls to the toolkit that break its rules, one misuse per procedure, each inside a call
 * level opened with the caller's source location. addMisuses only enters the procedures in the
 * map; a misuse happens when its entry is called. Three of the procedures define the same modal
 * form.
 */
#include "failing_program_misuse.h"

#include "call_levels.h"
#include "gui.h"

namespace {

const WindowDef form{.name = "Form_T", .title = "T", .col = 0, .row = 0, .width = 9, .height = 9};

void CONTROL_TWICE(std::source_location from) {
    Procedure level("CONTROL_TWICE", from);
    DEFINEMODALWINDOW(form);
    const ButtonDef button{.name = "Button_T", .col = 0, .row = 0, .caption = "T", .action = {}};
    DEFINEBUTTON(button);
    DEFINEBUTTON(button);
}

void SECOND_MAIN(std::source_location from) {
    Procedure level("SECOND_MAIN", from);
    DEFINEWINDOW({.name = "Win_2", .title = "2", .col = 0, .row = 0, .width = 9, .height = 9});
}

// The definition that CONTROL_TWICE and ACTIVATE_OPEN also begin with; the misuse here lies in the
// moment, before there is a main window.
void MODAL_FIRST(std::source_location from) {
    Procedure level("MODAL_FIRST", from);
    DEFINEMODALWINDOW(form);
}

void ACTIVE_TWICE(std::source_location from) {
    Procedure level("ACTIVE_TWICE", from);
    ACTIVATEWINDOW({"Win_1"});
}

void ACTIVATE_OPEN(std::source_location from) {
    Procedure level("ACTIVATE_OPEN", from);
    DEFINEMODALWINDOW(form);
    ACTIVATEWINDOW({"Form_T"});
}

void RELEASE_NOWHERE(std::source_location from) {
    Procedure level("RELEASE_NOWHERE", from);
    DOMETHOD("Win_X", "Release");
}

} // namespace

void addMisuses(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"controltwice", CONTROL_TWICE},
        {"secondmain", SECOND_MAIN},
        {misuseBeforeMainWindow, MODAL_FIRST},
        {"activetwice", ACTIVE_TWICE},
        {"activateopen", ACTIVATE_OPEN},
        {"releasenowhere", RELEASE_NOWHERE},
    });
}
