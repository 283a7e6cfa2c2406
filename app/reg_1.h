#pragma once

// The action of the report button: reads the installation settings and shows the report.
void REG_1();
