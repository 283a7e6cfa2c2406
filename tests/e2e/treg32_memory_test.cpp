// What the toolkit's registry reader leaves of a password in this process's memory, searched
// through the whole address space in its bytes and in its UTF-16 units: only the text the caller
// holds has it, and once the caller has wiped that text it is gone, also after the reader had to
// grow its read. The registry holds the password in UTF-16, as Windows keeps strings.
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
constexpr std::size_t searched = 24; // the letters of the password that the search looks for

// The password's first letters at bytes, one byte each, or one UTF-16 unit each when wide.
bool passwordAt(const char* bytes, bool wide) {
    const std::size_t step = wide ? 2 : 1;
    for (std::size_t i = 0; i < searched; ++i)
        if (bytes[i * step] != passwordByte(i) || (wide && bytes[i * step + 1] != '\0'))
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
    constexpr std::size_t overlap = 2 * searched;
    auto at = static_cast<const char*>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (at < system.lpMaximumApplicationAddress &&
           VirtualQuery(at, &region, sizeof region) == sizeof region) {
        const auto base = static_cast<const char*>(region.BaseAddress);
        const bool readable = region.State == MEM_COMMIT &&
                              !(region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) &&
                              region.Protect != 0;
        for (std::size_t offset = 0; readable && offset + searched <= region.RegionSize;
             offset += chunk.size() - overlap) {
            const std::size_t size = std::min(chunk.size(), region.RegionSize - offset);
            SIZE_T copied = 0;
            if (!ReadProcessMemory(GetCurrentProcess(), base + offset, chunk.data(), size, &copied))
                break;
            for (std::size_t i = 0; i + searched <= copied; ++i) {
                if (chunk[i] != first)
                    continue;
                if (passwordAt(chunk.data() + i, false) ||
                    (i + overlap <= copied && passwordAt(chunk.data() + i, true)))
                    return true;
            }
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
    // Reads the password through the reader into held, which the case may wipe; the size of the
    // value text read.
    std::function<std::size_t(TReg32&, std::string& held)> read;
    bool stays;
};

void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr const char* password = "Database Password";
constexpr std::string_view label = "Database Password: ";

std::size_t get(TReg32& reader, std::string& held) {
    held = reader.Get(password, "");
    return held.size();
}
std::size_t append(TReg32& reader, std::string& held) {
    held = label;
    reader.Append(password, held);
    return held.size() - label.size();
}
template <std::size_t (*read)(TReg32&, std::string&)>
std::size_t thenWipe(TReg32& reader, std::string& held) {
    const std::size_t seen = read(reader, held);
    secureWipe(held);
    return seen;
}

// The first case reads a value larger than the reader's first read takes, so that it grows.
const MemoryCase memoryCases[] = {
    {"LongGetThenWipe", 10000, thenWipe<get>, false},
    {"GetThenWipe", 40, thenWipe<get>, false},
    {"GetHeld", 40, get, true},
    {"LongAppendThenWipe", 10000, thenWipe<append>, false},
    {"AppendHeld", 40, append, true},
};

class ReaderMemory : public testing::TestWithParam<MemoryCase> {
  protected:
    TemporaryTree tree{testKey};
};

TEST_P(ReaderMemory, PasswordStaysOnlyWhereTheCallerHoldsIt) {
    const MemoryCase& c = GetParam();
    {
        // Its UTF-16 units, made here one by one: no conversion leaves a copy behind.
        std::string data(2 * (c.passwordSize + 1), '\0');
        for (std::size_t i = 0; i < c.passwordSize; ++i)
            data[2 * i] = passwordByte(i);
        setValue(testKey, password, REG_SZ, data);
        secureWipe(data);
    }
    ASSERT_FALSE(passwordInMemory()) << "the password is in memory before it is read";

    auto reader = TReg32::Create(HKEY_CURRENT_USER_ROOT, testKey.path);
    ASSERT_FALSE(reader->lError());
    std::string held;
    ASSERT_EQ(c.read(*reader, held), c.passwordSize);
    EXPECT_EQ(passwordInMemory(), c.stays);
    secureWipe(held);
}

INSTANTIATE_TEST_SUITE_P(TReg32, ReaderMemory, testing::ValuesIn(memoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
