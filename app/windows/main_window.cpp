/*
 * Declares the main window with its two buttons, then activates it: the first button runs REG_1,
 * the second releases the window by its name.
 */
#include "main_window.h"

#include "call_levels.h"
#include "gui.h"
#include "reg_1.h"

void MAIN() {
    Procedure level("MAIN");
    DEFINEWINDOW({.name = "Win_1",
                  .title = "Fennoria 6 Diagnose Tool",
                  .col = 50,
                  .row = 70,
                  .width = 260,
                  .height = 140});
    DEFINEBUTTON({.name = "Button_D2",
                  .col = 30,
                  .row = 10,
                  .caption = "Fennoria 6 Infos holen",
                  .action =
                      [] {
                          Procedure action("(b)MAIN");
                          REG_1();
                      },
                  .width = 200,
                  .height = 28});
    // The caption is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the e of "en" is one.
    DEFINEBUTTON({.name = "Button_D4",
                  .col = 30,
                  .row = 50,
                  .caption = "Schlie\xDF"
                             "en",
                  .action = [] {
                      Procedure action("(b)MAIN");
                      DOMETHOD("Win_1", "Release");
                  }});
    ENDWINDOW();
    ACTIVATEWINDOW({"Win_1"});
}
