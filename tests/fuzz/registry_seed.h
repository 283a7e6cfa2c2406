// Puts a registry case into the real registry of the test prefix, where the program reads it:
// the machine key in the 32-bit view, the user key under HKEY_CURRENT_USER.
#pragma once

#include "registry_case.h"

namespace fuzz {

// Replaces both keys with the case's contents: an absent key is deleted, a failing one becomes
// a link to nowhere, which can be neither opened nor created.
void seedRegistry(const RegistryCase& c);

} // namespace fuzz
