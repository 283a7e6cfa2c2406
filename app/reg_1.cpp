#include "reg_1.h"

#include "call_levels.h"

// The registry reading arrives with the report; until then the button shows nothing.
void REG_1(std::source_location from) {
    Procedure level("REG_1", from);
}
