/*
 * Clears each of the report's two keys, then makes it a link if the case calls it failing, and
 * writes the values it holds.
 */
#include "registry_seed.h"

#include "registry_helpers.h"

namespace fuzz {

namespace {

void seedKey(const e2e::RegistryKey& where, const Key& key) {
    e2e::deleteTree(where);
    if (key.state == KeyState::failing)
        e2e::makeLinkKey(where, e2e::nowhere);
    // Cases from makeCase give absent and failing keys no values, so nothing is written for them.
    for (const Value& v : key.values)
        e2e::setValue(where, v.name, v.type, v.data);
}

} // namespace

void seedRegistry(const RegistryCase& c) {
    seedKey({HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarby Software\\Fennoria 6"}, c.machine);
    seedKey({HKEY_CURRENT_USER, "Software\\Quarby Software\\Fennoria 6\\Settings"}, c.user);
}

} // namespace fuzz
