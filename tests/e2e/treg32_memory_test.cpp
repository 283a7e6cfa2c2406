// What the toolkit's registry reader leaves of a password in this process's memory, searched
// through the whole address space: a value read as a secret, or through Get, is gone from it at
// once; a plain value stays in the reader's buffer until Close.
#include "registry_helpers.h"
#include "secure_wipe.h"
#include "treg32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace e2e;

namespace {

const RegistryKey testKey{HKEY_CURRENT_USER, "Software\\Quarby Software\\Reader Memory Test"};

// The password's bytes come from a seed read at run time, one at a time: the test never keeps
// the password whole, so that the search finds only the copies of the registry and the reader.
volatile std::uint32_t seed = 0x2545F491;
char passwordByte(std::size_t i) {
    const std::uint32_t mixed = (seed ^ static_cast<std::uint32_t>(i)) * 0x9E3779B1u;
    return static_cast<char>('A' + (mixed >> 24) % 26);
}
constexpr std::size_t searched = 24; // the bytes of the password that the search looks for

bool passwordAt(const char* bytes) {
    for (std::size_t i = 0; i < searched; ++i)
        if (bytes[i] != passwordByte(i))
            return false;
    return true;
}

// Whether the password's first bytes stand anywhere in the committed, readable memory of this
// process. Memory is copied out in chunks that overlap by the length looked for.
bool passwordInMemory() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::vector<char> chunk(1 << 16);
    const char first = passwordByte(0);
    auto at = static_cast<const char*>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (at < system.lpMaximumApplicationAddress &&
           VirtualQuery(at, &region, sizeof region) == sizeof region) {
        const auto base = static_cast<const char*>(region.BaseAddress);
        const bool readable = region.State == MEM_COMMIT &&
                              !(region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) &&
                              region.Protect != 0;
        for (std::size_t offset = 0; readable && offset + searched <= region.RegionSize;
             offset += chunk.size() - searched) {
            const std::size_t size = std::min(chunk.size(), region.RegionSize - offset);
            SIZE_T copied = 0;
            if (!ReadProcessMemory(GetCurrentProcess(), base + offset, chunk.data(), size, &copied))
                break;
            for (std::size_t i = 0; i + searched <= copied; ++i)
                if (chunk[i] == first && passwordAt(chunk.data() + i))
                    return true;
            if (size < chunk.size())
                break;
        }
        at = base + region.RegionSize;
    }
    return false;
}

struct MemoryCase {
    const char* name;
    std::size_t passwordSize;
    // Reads the password through the reader; the size of the value text it saw.
    std::function<std::size_t(TReg32&)> read;
    bool stays;
};

void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.name;
}

std::size_t readAs(TReg32& reader, RegistryReader::Secrecy secrecy) {
    std::size_t seen = 0;
    reader.Read("Database Password", secrecy, [&](std::string_view value) { seen = value.size(); });
    return seen;
}

const MemoryCase memoryCases[] = {
    {"ReadAsSecret", 40, [](TReg32& r) { return readAs(r, RegistryReader::Secrecy::secret); },
     false},
    {"LongReadAsSecret", 10000,
     [](TReg32& r) { return readAs(r, RegistryReader::Secrecy::secret); }, false},
    {"Get", 40,
     [](TReg32& r) {
         std::string value = r.Get("Database Password", "");
         const std::size_t seen = value.size();
         secureWipe(value);
         return seen;
     },
     false},
    {"ReadPlain", 40, [](TReg32& r) { return readAs(r, RegistryReader::Secrecy::plain); }, true},
    {"ReadPlainThenClose", 40,
     [](TReg32& r) {
         const std::size_t seen = readAs(r, RegistryReader::Secrecy::plain);
         r.Close();
         return seen;
     },
     false},
};

class ReaderMemory : public testing::TestWithParam<MemoryCase> {
  protected:
    TemporaryTree tree{testKey};
};

TEST_P(ReaderMemory, PasswordStaysOnlyWhileAPlainValueIsHeld) {
    const MemoryCase& c = GetParam();
    {
        std::string data(c.passwordSize + 1, '\0');
        for (std::size_t i = 0; i < c.passwordSize; ++i)
            data[i] = passwordByte(i);
        setValue(testKey, "Database Password", REG_SZ, data);
        secureWipe(data);
    }
    ASSERT_FALSE(passwordInMemory()) << "the password is in memory before it is read";

    auto reader = TReg32::Create(HKEY_CURRENT_USER_ROOT, testKey.path);
    ASSERT_FALSE(reader->lError());
    ASSERT_EQ(c.read(*reader), c.passwordSize);
    EXPECT_EQ(passwordInMemory(), c.stays);
}

INSTANTIATE_TEST_SUITE_P(TReg32, ReaderMemory, testing::ValuesIn(memoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
