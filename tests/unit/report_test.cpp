#include "report.h"

#include <gtest/gtest.h>
#include <map>

namespace {

class MapReader : public RegistryReader {
  public:
    explicit MapReader(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    std::string Get(std::string_view name, std::string_view) override {
        auto it = values_.find(std::string(name));
        return it == values_.end() ? std::string() : it->second;
    }
    void Close() override {}

  private:
    std::map<std::string, std::string> values_;
};

TEST(BuildReport, EmptyKeysGiveThirtyTwoLabelLines) {
    std::string text = BUILD_REPORT([](RegistryRoot, std::string_view) {
        return std::make_unique<MapReader>(std::map<std::string, std::string>{});
    });
    EXPECT_EQ(text.substr(0, 17), "LOCAL MACHINE: \r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
}

} // namespace
