// The connection as the hot-plug steps use it, on a sysfs tree in a folder:
// which nodes it holds, and refusals reported once each.
#include "platform/linux/connection_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_sysfs.h"
#include "harness/temp_dir.h"

namespace vantor::hidraw {
namespace {

namespace fs = std::filesystem;

TEST(ConnectionPortTest, HoldsTheNodeItOpenedAndReportsEachRefusalOnce) {
  TempDir temp("vantor-port");
  FakeSysfsTree tree(temp.path());
  Connection connection(tree.root());
  std::vector<std::string> reported;
  ConnectionPort port(connection, [&](const std::string& sentence) { reported.push_back(sentence); });

  // No keyboard: nothing to say.
  EXPECT_FALSE(port.OpenCommand());
  EXPECT_TRUE(reported.empty());

  tree.AddNode({.n = 3, .interface = 3});
  fs::remove(tree.Dev(3));  // listed, but its node does not open
  EXPECT_FALSE(port.OpenCommand());
  EXPECT_FALSE(port.OpenCommand());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find(tree.Dev(3).string()), std::string::npos) << reported[0];

  FakeSysfsTree::WriteFile(tree.Dev(3), "");
  EXPECT_TRUE(port.OpenCommand());
  EXPECT_TRUE(port.CommandOpen());
  EXPECT_TRUE(port.Holds(tree.Dev(3)));
  EXPECT_FALSE(port.Holds(tree.Dev(2)));
  EXPECT_FALSE(port.ListenerOpen());
  port.CloseCommand();
  EXPECT_FALSE(port.Holds(tree.Dev(3)));
  EXPECT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace vantor::hidraw
