// The runtime error handler: every failure that the code does not handle where it happens ends
// here, is logged, shown in the stop message "Program Error", and ends the process (exit 0).
#pragma once

#include "error_record.h"

#include <string_view>

// Set by the handler's data-file defaults.
extern bool NETERR;

// Makes DEFERROR the handler of every runtime failure, those the system raises included.
void installRuntimeErrorHandler();
// Default handling (answers 0 or false), or the fatal handling, which does not return.
HandlerAnswer DEFERROR(const ErrorRecord& record);
// Shows the stop message and ends the process once it is dismissed.
[[noreturn]] void SHOWERROR(std::string_view text);
