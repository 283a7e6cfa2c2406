// The controls' font, set by INIT: "Arial", 9 points, normal weight.
#pragma once

#include "scoped_win.h"

namespace toolkit {

void setDefaultFont(const char* face, int points);
ScopedFont createControlFont();

} // namespace toolkit
