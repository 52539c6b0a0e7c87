// The resource table: the objects a page holds by id, until taken or cleared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/resource_table.hpp"

namespace vantorel {
namespace {

class Counted : public Resource {
 public:
  explicit Counted(std::vector<std::string>& released, std::string name)
      : released_(released), name_(std::move(name)) {}
  ~Counted() override { released_.push_back(name_); }
  std::string name() const override { return name_; }

 private:
  std::vector<std::string>& released_;
  std::string name_;
};

TEST(ResourceTable, KeepsObjectsUntilTakenOrCleared) {
  std::vector<std::string> released;
  ResourceTable table;
  const auto a = table.add(std::make_shared<Counted>(released, "a"));
  const auto b = table.add(std::make_shared<Counted>(released, "b"));
  EXPECT_NE(a, b);
  EXPECT_EQ(table.get(a)->name(), "a");
  EXPECT_EQ(table.take(a)->name(), "a");  // released once the caller lets go
  EXPECT_THAT(released, ::testing::ElementsAre("a"));
  EXPECT_EQ(table.get(a), nullptr);
  EXPECT_EQ(table.take(a), nullptr);
  table.clear();
  EXPECT_THAT(released, ::testing::ElementsAre("a", "b"));
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace vantorel
