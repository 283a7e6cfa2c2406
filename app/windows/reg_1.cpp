#include "reg_1.h"

#include "call_levels.h"
#include "report.h"
#include "report_window.h"
#include "treg32.h"

void REG_1(std::source_location from) {
    Procedure level("REG_1", from);
    // Kept from press to press, so that each report is built in the memory of the last one.
    static std::string report;
    report = BUILD_REPORT(TReg32::Create, std::move(report));
    MODAL_CLICK(report);
}
