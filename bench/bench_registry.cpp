#include "bench_registry.h"

#include "report_lines.h"

#include <string>

fuzz::RegistryCase typicalRegistry() {
    fuzz::RegistryCase c;
    auto value = [](const char* name) {
        const std::string path =
            std::string("C:\\Program Files (x86)\\Quarby Software\\Fennoria 6\\") + name;
        return fuzz::Value{name, fuzz::REG_SZ_TYPE,
                           fuzz::storedUnits(std::u16string(path.begin(), path.end()) + u'\0')};
    };
    for (const auto& [name, label] : reportRules::machineLines)
        c.machine.values.push_back(value(name));
    for (const auto& [name, label] : reportRules::userLines)
        c.user.values.push_back(value(name));
    return c;
}

fuzz::RegistryCase registryOfValueSize(std::size_t bytes) {
    fuzz::RegistryCase c = typicalRegistry();
    for (fuzz::Key* key : {&c.machine, &c.user})
        for (fuzz::Value& v : key->values)
            v.data = fuzz::storedUnits(std::u16string(bytes, u'x') + u'\0');
    return c;
}
