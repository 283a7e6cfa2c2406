#include "reg_1.h"

#include "call_levels.h"
#include "report.h"
#include "report_window.h"
#include "treg32.h"

void REG_1(std::source_location from) {
    Procedure level("REG_1", from);
    const std::string report = BUILD_REPORT(TReg32::Create);
    MODAL_CLICK(report);
}
