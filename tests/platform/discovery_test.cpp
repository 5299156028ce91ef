/*
 * Tests hidraw discovery on a fake sysfs tree that FakeSysfsTree builds under a temporary folder.
 * ListHidrawNodes reads the tree into node records holding index, vendor, product and interface
 * number. OpenFirst opens the first node fitting a role: the command role is the node on USB
 * interface 3, and the listener role is the node whose descriptor declares input report 4.
 * GroupKeyboards gathers the nodes of each keyboard, and DescribeOpenFailure turns a failed
 * OpenedNode into a message. An injected opener refuses chosen nodes with chosen errno values and
 * records every attempt in order. ParseHidId and the sysroot helpers are tested on plain strings
 * and on the environment.
 */
#include "platform/linux/discovery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/linux/sysroot.h"
#include "support/fake_sysfs.h"
#include "harness/temp_dir.h"

namespace vantor::hidraw {
namespace {

namespace fs = std::filesystem;
using Bytes = FakeSysfsTree::Bytes;
// These refer to the tree's shared descriptors. A node built with kListenerDescriptor can serve as
// the listener; one built with kOtherDescriptor cannot.
const Bytes& kListenerDescriptor = FakeSysfsTree::kListenerDescriptor;
const Bytes& kOtherDescriptor = FakeSysfsTree::kOtherDescriptor;

// Discovery on a sysfs tree in a temporary directory (see support/fake_sysfs.h).
class FakeSysfs : public ::testing::Test {
 protected:
  // Gives the owner full rights on the root folder again so a test that changed permissions does
  // not leave it locked. Any failure is swallowed through ec.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  }

  static void WriteFile(const fs::path& path, std::string_view text) {
    FakeSysfsTree::WriteFile(path, text);
  }
  fs::path AddNode(const FakeSysfsTree::NodeSpec& spec) { return tree_.AddNode(spec); }
  fs::path Dev(unsigned n) const { return tree_.Dev(n); }

  // An opener that refuses chosen nodes with chosen errors and opens the rest
  // for real.
  OpenFunction Refusing(std::map<fs::path, int> refusals) {
    // The lambda copies refusals but captures this, so it must not outlive the fixture. Every path
    // is recorded in opened_ before the decision, whether it is refused or not.
    return [this, refusals](const fs::path& path) {
      opened_.push_back(path);
      if (auto it = refusals.find(path); it != refusals.end()) {
        // errno is set before returning -1, as a real open would do, so OpenFirst classifies
        // EACCES, EIO and EBUSY just as it classifies genuine failures.
        errno = it->second;
        return -1;
      }
      return OpenReadWrite(path);
    };
  }

  TempDir temp_{"vantor-discovery"};
  const fs::path root_ = temp_.path();
  FakeSysfsTree tree_{root_};
  std::vector<fs::path> opened_;
};

// AddNode's default identity is 0x04D9/0xA131, as the checks below show. Node 0 has another
// identity. Node 1 is on interface 0 with a non-listener descriptor, so neither role takes it.
// Node 2 becomes the listener through its descriptor, and node 3 the command node through
// interface 3.
TEST_F(FakeSysfs, FindsCommandAndListenerNodesOfOneKeyboard) {
  AddNode({.n = 0, .vendor = 0x046D, .product = 0xC52B, .interface = 0});  // a mouse
  AddNode({.n = 1, .interface = 0, .descriptor = kOtherDescriptor});
  AddNode({.n = 2, .interface = 1, .descriptor = kListenerDescriptor});
  AddNode({.n = 3, .interface = 3});

  const auto nodes = ListHidrawNodes(root_);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_FALSE(nodes[0].IsKeyboard());
  EXPECT_EQ(nodes[3].interface_number, 3);
  EXPECT_EQ(nodes[3].vendor, 0x04D9);
  EXPECT_EQ(nodes[3].product, 0xA131);

  OpenedNode command = OpenFirst(nodes, NodeRole::kCommand);
  OpenedNode listener = OpenFirst(nodes, NodeRole::kListener);
  EXPECT_EQ(command.status, OpenStatus::kOpened);
  EXPECT_EQ(command.path, Dev(3));
  EXPECT_TRUE(command.fd.valid());
  EXPECT_EQ(listener.status, OpenStatus::kOpened);
  EXPECT_EQ(listener.path, Dev(2));
  EXPECT_TRUE(listener.fd.valid());
}

// As text, "hidraw10" sorts before "hidraw2", yet the indices must come back as 2, 3, 10, 11.
// OpenFirst therefore takes the nodes of the "1-1" keyboard, while the second group holds 10 and
// 11, the two nodes given usb "1-2".
TEST_F(FakeSysfs, EnumerationOrderIsNumericAndFirstMatchWins) {
  // Two keyboards: hidraw10 would come before hidraw2 in name order.
  AddNode({.n = 10, .usb = "1-2"});
  AddNode({.n = 2, .usb = "1-1"});
  AddNode({.n = 11, .interface = 1, .descriptor = kListenerDescriptor, .usb = "1-2"});
  AddNode({.n = 3, .interface = 1, .descriptor = kListenerDescriptor, .usb = "1-1"});

  const auto nodes = ListHidrawNodes(root_);
  std::vector<unsigned> order;
  for (const auto& node : nodes) order.push_back(node.index);
  EXPECT_EQ(order, (std::vector<unsigned>{2, 3, 10, 11}));
  EXPECT_EQ(OpenFirst(nodes, NodeRole::kCommand).path, Dev(2));
  EXPECT_EQ(OpenFirst(nodes, NodeRole::kListener).path, Dev(3));

  const auto keyboards = GroupKeyboards(nodes);
  ASSERT_EQ(keyboards.size(), 2u);
  ASSERT_NE(keyboards[1].Command(), nullptr);
  ASSERT_NE(keyboards[1].Listener(), nullptr);
  EXPECT_EQ(keyboards[1].Command()->index, 10u);
  EXPECT_EQ(keyboards[1].Listener()->index, 11u);
}

TEST_F(FakeSysfs, IdentityDecidesWhichDevicesCount) {
  struct Case {
    std::uint16_t vendor;
    std::uint16_t product;
    bool keyboard;
  };
  // Vendor 0x04D9 counts with product 0xA131 or 0x0001. Product 0x0002, vendor 0x04DA (one off)
  // and an unrelated pair do not count. Because every node uses the default interface,
  // IsCommandInterface must match IsKeyboard exactly.
  const Case cases[] = {
      {0x04D9, 0xA131, true}, {0x04D9, 0x0001, true}, {0x04D9, 0x0002, false},
      {0x04DA, 0xA131, false}, {0x1234, 0x0001, false},
  };
  unsigned n = 0;
  for (const Case& c : cases) {
    // Each node gets its own USB path, so each stands as a separate device.
    AddNode({.n = n, .vendor = c.vendor, .product = c.product, .usb = "1-" + std::to_string(n)});
    ++n;
  }
  const auto nodes = ListHidrawNodes(root_);
  ASSERT_EQ(nodes.size(), std::size(cases));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nodes[i].IsKeyboard(), cases[i].keyboard);
    EXPECT_EQ(nodes[i].IsCommandInterface(), cases[i].keyboard);
  }
}

// Interface 2 is not the command interface, so hidraw1 wins even though hidraw0 is listed first.
TEST_F(FakeSysfs, NodeOnAnotherInterfaceIsSkipped) {
  AddNode({.n = 0, .interface = 2});
  AddNode({.n = 1, .interface = 3, .usb = "1-2"});
  EXPECT_EQ(OpenFirst(ListHidrawNodes(root_), NodeRole::kCommand).path, Dev(1));
}

TEST_F(FakeSysfs, NodesThatDoNotOpenAreSkipped) {
  AddNode({.n = 0, .usb = "1-1"});
  AddNode({.n = 1, .usb = "1-2"});
  AddNode({.n = 2, .usb = "1-3"});
  const auto nodes = ListHidrawNodes(root_);
  // EIO on hidraw0 and EACCES on hidraw1 are both skipped. opened_ shows the nodes were tried
  // strictly in order until hidraw2 opened.
  OpenedNode opened = OpenFirst(nodes, NodeRole::kCommand, Refusing({{Dev(0), EIO}, {Dev(1), EACCES}}));
  EXPECT_EQ(opened.status, OpenStatus::kOpened);
  EXPECT_EQ(opened.path, Dev(2));
  EXPECT_EQ(opened_, (std::vector<fs::path>{Dev(0), Dev(1), Dev(2)}));
}

TEST_F(FakeSysfs, PermissionRefusalIsReportedWithTheNode) {
  AddNode({.n = 0, .usb = "1-1"});
  AddNode({.n = 1, .usb = "1-2"});
  const auto nodes = ListHidrawNodes(root_);
  // With no third node nothing opens. The failure then names hidraw1, because a permission refusal
  // ranks above the earlier EIO. The message must also point at the rules file by name.
  OpenedNode opened = OpenFirst(nodes, NodeRole::kCommand, Refusing({{Dev(0), EIO}, {Dev(1), EACCES}}));
  EXPECT_EQ(opened.status, OpenStatus::kPermissionDenied);
  EXPECT_EQ(opened.path, Dev(1));  // a permission refusal outranks the earlier I/O error
  EXPECT_FALSE(opened.fd.valid());
  const std::string message = DescribeOpenFailure(opened, NodeRole::kCommand);
  EXPECT_NE(message.find("permission denied"), std::string::npos) << message;
  EXPECT_NE(message.find(Dev(1).string()), std::string::npos) << message;
  EXPECT_NE(message.find("70-vantor.rules"), std::string::npos) << message;
}

TEST_F(FakeSysfs, OtherOpenFailureNamesTheNodeAndReason) {
  AddNode({.n = 0});
  // EBUSY is neither a permission refusal nor a missing node, so it gets the generic kFailed
  // status, and the message carries strerror's text.
  OpenedNode opened = OpenFirst(ListHidrawNodes(root_), NodeRole::kCommand, Refusing({{Dev(0), EBUSY}}));
  EXPECT_EQ(opened.status, OpenStatus::kFailed);
  const std::string message = DescribeOpenFailure(opened, NodeRole::kCommand);
  EXPECT_NE(message.find(Dev(0).string()), std::string::npos) << message;
  EXPECT_NE(message.find(std::strerror(EBUSY)), std::string::npos) << message;
}

TEST_F(FakeSysfs, RealPermissionRefusal) {
  // Root ignores mode bits, so a real refusal can only be seen as an ordinary user; the Refusing
  // opener covers the same path for root.
  if (geteuid() == 0) GTEST_SKIP() << "root opens a mode-000 file anyway; covered by the opener seam";
  AddNode({.n = 0});
  fs::permissions(Dev(0), fs::perms::none);
  OpenedNode opened = OpenFirst(ListHidrawNodes(root_), NodeRole::kCommand);
  EXPECT_EQ(opened.status, OpenStatus::kPermissionDenied);
  EXPECT_EQ(opened.path, Dev(0));
}

// A keyboard that lacks one of its interfaces is not "no keyboard": the
// message says which interface is missing and why it counts as missing.
TEST_F(FakeSysfs, AKeyboardWithoutItsListenerSaysSo) {
  // The single node is on interface 3 and has no listener descriptor, so a keyboard exists but its
  // listener role stays unfilled.
  AddNode({.n = 0, .interface = 3});
  OpenedNode listener = OpenFirst(ListHidrawNodes(root_), NodeRole::kListener);
  EXPECT_EQ(listener.status, OpenStatus::kNotFound);
  EXPECT_EQ(DescribeOpenFailure(listener, NodeRole::kListener),
            "the keyboard's listener interface was not found: none of its hidraw nodes declares "
            "input report 4");
}

TEST_F(FakeSysfs, AKeyboardWithoutItsCommandInterfaceSaysSo) {
  AddNode({.n = 1, .interface = 1, .descriptor = kListenerDescriptor});
  OpenedNode command = OpenFirst(ListHidrawNodes(root_), NodeRole::kCommand);
  EXPECT_EQ(command.status, OpenStatus::kNotFound);
  EXPECT_EQ(DescribeOpenFailure(command, NodeRole::kCommand),
            "the keyboard's command interface was not found: none of its hidraw nodes is on USB "
            "interface 3");
}

// A foreign device alone gives the "no keyboard connected" message rather than a missing-interface
// one, and a root without any sysfs tree lists nothing.
TEST_F(FakeSysfs, NoKeyboard) {
  AddNode({.n = 0, .vendor = 0x046D, .product = 0xC52B});
  OpenedNode opened = OpenFirst(ListHidrawNodes(root_), NodeRole::kCommand);
  EXPECT_EQ(opened.status, OpenStatus::kNotFound);
  EXPECT_EQ(DescribeOpenFailure(opened, NodeRole::kCommand).rfind("no keyboard connected", 0), 0u);
  // No tree at all.
  EXPECT_TRUE(ListHidrawNodes(root_ / "missing").empty());
}

TEST_F(FakeSysfs, BrokenAttributesNeverMatch) {
  // Garbled uevent, dangling device link, truncated descriptor, missing interface number.
  const fs::path garbled = AddNode({.n = 0, .usb = "1-1"});
  WriteFile(garbled / "uevent", "HID_ID=0003:04D9\n");
  const fs::path dangling = AddNode({.n = 1, .usb = "1-2"});
  fs::remove(root_ / "sys/class/hidraw/hidraw1/device");
  fs::create_directory_symlink("../../../nowhere", root_ / "sys/class/hidraw/hidraw1/device");
  const fs::path truncated =
      AddNode({.n = 2, .interface = 1, .descriptor = {0x85, 0x04, 0x75}, .usb = "1-3"});
  const fs::path no_number = AddNode({.n = 3, .usb = "1-4"});
  fs::remove(no_number.parent_path() / "bInterfaceNumber");

  const auto nodes = ListHidrawNodes(root_);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_FALSE(nodes[0].IsKeyboard());
  EXPECT_FALSE(nodes[1].interface_number.has_value());
  EXPECT_FALSE(nodes[2].IsListenerInterface());
  EXPECT_FALSE(nodes[3].interface_number.has_value());
  EXPECT_EQ(OpenFirst(nodes, NodeRole::kCommand).status, OpenStatus::kNotFound);
  EXPECT_EQ(OpenFirst(nodes, NodeRole::kListener).status, OpenStatus::kNotFound);
}

TEST(ParseHidId, Lines) {
  struct Case {
    const char* uevent;
    bool ok;
    std::uint32_t vendor;
    std::uint32_t product;
  };
  // Both cases of hex digits and a trailing \r\n are accepted. A missing product, a non-hex digit,
  // trailing junk and an empty string are refused. Every accepted line has bus 3.
  const Case cases[] = {
      {"DRIVER=hid-generic\nHID_ID=0003:000004D9:0000A131\nHID_NAME=x\n", true, 0x04D9, 0xA131},
      {"HID_ID=0003:000004d9:00000001", true, 0x04D9, 0x0001},
      {"HID_ID=0003:000004D9:0000A131\r\n", true, 0x04D9, 0xA131},
      {"HID_NAME=x\n", false, 0, 0},
      {"HID_ID=0003:000004D9\n", false, 0, 0},
      {"HID_ID=0003:0000G4D9:0000A131\n", false, 0, 0},
      {"HID_ID=0003:000004D9:0000A131junk\n", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uevent);
    auto id = ParseHidId(c.uevent);
    ASSERT_EQ(id.has_value(), c.ok);
    if (id) {
      EXPECT_EQ(id->bus, 3u);
      EXPECT_EQ(id->vendor, c.vendor);
      EXPECT_EQ(id->product, c.product);
    }
  }
}

// An explicit option beats the environment variable, which beats "/", and an empty variable counts
// as unset. The test changes the process environment and unsets the variable again at the end.
// UnderRoot joins a device path under the root, and leaves it unchanged for "/".
TEST(Sysroot, OptionThenEnvironmentThenSlash) {
  ::unsetenv(kSysrootVariable);
  EXPECT_EQ(ResolveSysroot(), fs::path("/"));
  ::setenv(kSysrootVariable, "/tmp/env-root", 1);
  EXPECT_EQ(ResolveSysroot(), fs::path("/tmp/env-root"));
  EXPECT_EQ(ResolveSysroot("/tmp/option-root"), fs::path("/tmp/option-root"));
  ::setenv(kSysrootVariable, "", 1);
  EXPECT_EQ(ResolveSysroot(), fs::path("/"));
  ::unsetenv(kSysrootVariable);
  EXPECT_EQ(UnderRoot("/tmp/x", "/dev/hidraw0"), fs::path("/tmp/x/dev/hidraw0"));
  EXPECT_EQ(UnderRoot("/", "/dev/hidraw0"), fs::path("/dev/hidraw0"));
}

}  // namespace
}  // namespace vantor::hidraw
