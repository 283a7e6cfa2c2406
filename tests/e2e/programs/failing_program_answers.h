// The failing program's errors that the handler answers so that the program goes on: a file
// opened by another (NETERR set) and a lock of an append that failed, each shown with the answer
// in a message of the program's own.
#pragma once

#include "failing_program_failure.h"

#include <map>
#include <string>

// Each under its command-line name.
void addHandlerAnswers(std::map<std::string, Failure>& failures);
