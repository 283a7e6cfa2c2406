#include "report_window.h"

#include "call_levels.h"
#include "gui.h"

void MODAL_CLICK(std::string_view T1, std::source_location from) {
    Procedure level("MODAL_CLICK", from);
    DEFINEMODALWINDOW({.name = "Form_2",
                       .title = "Fennoria 6 Info",
                       .col = reportWindowPlace.col,
                       .row = reportWindowPlace.row,
                       .width = reportWindowPlace.width,
                       .height = reportWindowPlace.height});
    DEFINEEDITBOX({.name = "Edit_1",
                   .col = reportTextPlace.col,
                   .row = reportTextPlace.row,
                   .width = reportTextPlace.width,
                   .height = reportTextPlace.height,
                   .text = T1,
                   .tooltip = "Markierten Text mit Strg-C kopieren"});
    ENDWINDOW();
    ACTIVATEWINDOW({"Form_2"});
}
