#include "reg_1.h"

// The registry reading arrives with the report; until then the button shows nothing.
void REG_1() {}
