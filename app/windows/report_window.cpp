/*
 * Declares a modal window around one edit box holding the caller's text, and activates it by name
 * once ENDWINDOW has closed the declaration.
 */
#include "report_window.h"

#include "call_levels.h"
#include "gui.h"

void MODAL_CLICK(std::string_view T1, std::source_location from) {
    Procedure level("MODAL_CLICK", from);
    DEFINEMODALWINDOW({.name = "Form_2",
                       .title = "Fennoria 6 Info",
                       .col = 310,
                       .row = 70,
                       .width = 500,
                       .height = 500});
    // The tooltip tells the user that marked text can be copied with Ctrl-C.
    DEFINEEDITBOX({.name = "Edit_1",
                   .col = 10,
                   .row = 10,
                   .width = 480,
                   .height = 460,
                   .text = T1,
                   .tooltip = "Markierten Text mit Strg-C kopieren"});
    ENDWINDOW();
    ACTIVATEWINDOW({"Form_2"});
}
