// The hot-plug sources: the filter over uevents, the watcher over a sysfs tree
// in a folder, and the real udev monitor as far as it can be made without a
// device to plug.
#include "platform/linux/hotplug.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device/pacer.h"
#include "platform/linux/hidraw_transport.h"
#include "support/fake_sysfs.h"
#include "support/manual_timer.h"
#include "harness/temp_dir.h"

namespace vantor::hidraw {
namespace {

namespace fs = std::filesystem;

// Writes "+node" for an arrival and "-node" for a removal.
class RecordingHandler : public HotPlugHandler {
 public:
  void KeyboardNodeArrived(const fs::path& node) override { events.push_back("+" + node.string()); }
  void KeyboardNodeRemoved(const fs::path& node) override { events.push_back("-" + node.string()); }
  // Returns the recorded events and empties the list, so each check sees only the events since the
  // last call.
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

// kKeyboard and kOlderKeyboard share a vendor value and differ in product; both count as the
// keyboard below, while kMouse does not.
constexpr HidId kKeyboard{3, 0x04D9, 0xA131};
constexpr HidId kOlderKeyboard{3, 0x04D9, 0x0001};
constexpr HidId kMouse{3, 0x046D, 0xC52B};

// The tracker reports "add" events only when they carry both a node and a keyboard id. It reports
// "remove" events only for nodes it already holds, and each such node is reported as removed just
// once.
TEST(KeyboardNodeTracker, ReportsOnlyTheKeyboardsNodes) {
  struct Step {
    HidrawUevent event;
    std::vector<std::string> reported;
  };
  // Each step pairs a uevent with the events the handler must receive for it. Removals carry no
  // id, so the tracker has to recognise them by node path alone.
  const std::vector<Step> steps = {
      {{"add", "/dev/hidraw5", kKeyboard}, {"+/dev/hidraw5"}},
      {{"add", "/dev/hidraw6", kOlderKeyboard}, {"+/dev/hidraw6"}},
      {{"add", "/dev/hidraw7", kMouse}, {}},
      {{"add", "/dev/hidraw8", std::nullopt}, {}},  // HID parent unreadable
      {{"add", "", kKeyboard}, {}},                 // no device node
      {{"change", "/dev/hidraw5", kKeyboard}, {}},
      {{"bind", "/dev/hidraw5", kKeyboard}, {}},
      {{"remove", "/dev/hidraw7", std::nullopt}, {}},  // the mouse
      {{"remove", "/dev/hidraw9", std::nullopt}, {}},  // never seen
      {{"remove", "/dev/hidraw5", std::nullopt}, {"-/dev/hidraw5"}},
      {{"remove", "/dev/hidraw5", std::nullopt}, {}},  // once
      {{"remove", "/dev/hidraw2", std::nullopt}, {"-/dev/hidraw2"}},  // known from the listing
  };
  KeyboardNodeTracker tracker;
  HidrawNode listed;
  listed.device_node = "/dev/hidraw2";
  listed.vendor = 0x04D9;
  listed.product = 0xA131;
  HidrawNode mouse;
  mouse.device_node = "/dev/hidraw7";
  mouse.vendor = 0x046D;
  mouse.product = 0xC52B;
  // Reset seeds the tracker from a listing. Only the keyboard's node is kept: the later removal of
  // hidraw7 reports nothing, while the removal of hidraw2 is reported.
  tracker.Reset({listed, mouse});
  RecordingHandler handler;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.event.action + " " + step.event.device_node.string());
    tracker.Handle(step.event, handler);
    EXPECT_EQ(handler.TakeEvents(), step.reported);
  }
  // At the end only hidraw6 is still known, since hidraw5 and hidraw2 were removed and the other
  // nodes were never taken.
  EXPECT_EQ(tracker.known(), (std::set<fs::path>{"/dev/hidraw6"}));
}

// Members are initialised in declaration order, so temp_ must come before tree_, which builds its
// sysfs tree under temp_'s folder.
class WatcherTest : public ::testing::Test {
 protected:
  // Adds the three hidraw nodes of one keyboard: numbers first to first+2, all under one USB path,
  // on interfaces 0, 1 and 3. Interface 1 carries the listener descriptor.
  void AddKeyboard(unsigned first, const std::string& usb = "1-1") {
    tree_.AddNode({.n = first, .interface = 0, .usb = usb});
    tree_.AddNode({.n = first + 1, .interface = 1,
                   .descriptor = FakeSysfsTree::kListenerDescriptor, .usb = usb});
    tree_.AddNode({.n = first + 2, .interface = 3, .usb = usb});
  }
  std::string Node(unsigned n) const { return tree_.Dev(n).string(); }

  TempDir temp_{"vantor-hotplug"};
  FakeSysfsTree tree_{temp_.path()};
  RecordingHandler handler_;
};

// The watcher compares each listing with the previous one. When a keyboard is unplugged and
// plugged back in at new numbers between two polls, one Poll reports the three removals before the
// three arrivals.
TEST_F(WatcherTest, ReportsTheKeyboardsNodesComingAndGoingAndNothingElse) {
  SysfsWatcher watcher(tree_.root());
  watcher.Poll(handler_);
  EXPECT_TRUE(handler_.TakeEvents().empty());

  tree_.AddNode({.n = 0, .vendor = 0x046D, .product = 0xC52B, .interface = 0, .usb = "1-4"});
  watcher.Poll(handler_);
  EXPECT_TRUE(handler_.TakeEvents().empty()) << "another device changes nothing";

  AddKeyboard(1);
  watcher.Poll(handler_);
  EXPECT_EQ(handler_.TakeEvents(), (std::vector{"+" + Node(1), "+" + Node(2), "+" + Node(3)}));
  watcher.Poll(handler_);
  EXPECT_TRUE(handler_.TakeEvents().empty());

  tree_.RemoveNode(0);
  watcher.Poll(handler_);
  EXPECT_TRUE(handler_.TakeEvents().empty()) << "another device's removal changes nothing";

  for (unsigned n : {1u, 2u, 3u}) tree_.RemoveNode(n);
  watcher.Poll(handler_);
  EXPECT_EQ(handler_.TakeEvents(), (std::vector{"-" + Node(1), "-" + Node(2), "-" + Node(3)}));

  // Unplugged and plugged in again with other numbers between two listings.
  AddKeyboard(1);
  watcher.Poll(handler_);
  handler_.TakeEvents();
  for (unsigned n : {1u, 2u, 3u}) tree_.RemoveNode(n);
  AddKeyboard(4);
  watcher.Poll(handler_);
  EXPECT_EQ(handler_.TakeEvents(), (std::vector{"-" + Node(1), "-" + Node(2), "-" + Node(3),
                                                "+" + Node(4), "+" + Node(5), "+" + Node(6)}));
}

// When the folder is unchanged, the watcher relists fully only every kFullListingEvery polls,
// counting the first Poll as listing 1. The kFullListingEvery-1 polls that follow keep the count
// at 1, and the next poll is listing 2. That second listing picks up the node that was skipped
// while its uevent file was missing.
TEST_F(WatcherTest, AnIdleWatcherReadsOnlyTheFolderYetCatchesANodeReadHalfMade) {
  SysfsWatcher watcher(tree_.root());
  const fs::path hid = tree_.AddNode({.n = 0, .interface = 3});
  // Listed while its device's attributes are not there yet.
  fs::rename(hid / "uevent", hid / "uevent.later");
  watcher.Poll(handler_);
  EXPECT_TRUE(handler_.TakeEvents().empty());
  EXPECT_EQ(watcher.full_listings(), 1);

  fs::rename(hid / "uevent.later", hid / "uevent");
  for (int poll = 1; poll < SysfsWatcher::kFullListingEvery; ++poll) watcher.Poll(handler_);
  EXPECT_EQ(watcher.full_listings(), 1) << "an unchanged folder is all that is read";
  EXPECT_TRUE(handler_.TakeEvents().empty());
  watcher.Poll(handler_);
  EXPECT_EQ(watcher.full_listings(), 2);
  EXPECT_EQ(handler_.TakeEvents(), std::vector{"+" + Node(0)});
}

// The watcher is created before the first discovery runs, and discovery opening the command node
// does not stop the watcher from reporting all three nodes.
TEST_F(WatcherTest, AKeyboardThatAppearsBeforeTheFirstDiscoveryIsReported) {
  SysfsWatcher watcher(tree_.root());  // started first, as the program does
  AddKeyboard(0);
  const auto nodes = ListHidrawNodes(tree_.root());  // the first discovery finds it
  EXPECT_EQ(OpenFirst(nodes, NodeRole::kCommand).status, OpenStatus::kOpened);
  watcher.Poll(handler_);
  EXPECT_EQ(handler_.TakeEvents().size(), 3u);
}

// A port with no keyboard behind it: counts how often the arrival steps ran.
class AbsentKeyboard : public KeyboardPort, public ReadBackControl, public HotPlugWindow {
 public:
  bool CommandOpen() const override { return false; }
  bool ListenerOpen() const override { return false; }
  bool Holds(const fs::path&) const override { return false; }
  bool OpenCommand() override {
    ++arrivals;
    return false;
  }
  bool OpenListener() override { return false; }
  void CloseCommand() override {}
  void CloseListener() override {}
  bool ListenerRunning() const override { return false; }
  void StartListener() override {}
  void StopListener() override {}
  bool Pending() const override { return false; }
  void RequestStop() override {}
  void JoinAndDrop() override {}
  void SetSlidersFromImage() override {}
  void RefreshFull() override {}
  void KeyboardRemoved() override {}
  void Log(std::string_view) override {}
  int arrivals = 0;
};

TEST_F(WatcherTest, ThreeNodesMakeOneArrival) {
  AbsentKeyboard keyboard;
  HidrawTransport transport;
  RecordingPacer pacer;
  DeviceLink link(transport, pacer);
  SettingsImage image{};
  FirmwareVersion version;
  ManualTimer timer;
  InlineRunner runner(link);
  // The same AbsentKeyboard object fills the three keyboard-side roles that HotPlugSteps takes.
  HotPlugSteps steps({keyboard, keyboard, keyboard, link, runner, image, version, pacer, timer});
  SysfsWatcher watcher(tree_.root());
  AddKeyboard(0);
  watcher.Poll(steps);
  // The three arrivals from one Poll start the timer only once, and firing it runs the arrival
  // steps once.
  EXPECT_EQ(timer.starts.size(), 1u);
  timer.Fire();
  EXPECT_EQ(keyboard.arrivals, 1);
}

// Starts the real monitor over the fake tree. The source is udev exactly when /run/udev/control
// exists, and kernel otherwise.
TEST(UdevMonitor, ListensWithoutBlockingAndTakesTheFirstListing) {
  TempDir temp("vantor-udev");
  FakeSysfsTree tree(temp.path());
  tree.AddNode({.n = 4});
  tree.AddNode({.n = 5, .vendor = 0x046D, .product = 0xC52B, .usb = "1-2"});
  std::string error;
  auto monitor = UdevMonitor::Start(tree.root(), error);
  ASSERT_NE(monitor, nullptr) << error;
  EXPECT_TRUE(monitor->SourceName() == "udev" || monitor->SourceName() == "kernel");
  EXPECT_EQ(monitor->source() == UdevMonitor::Source::kUdev,
            ::access("/run/udev/control", F_OK) == 0);
  EXPECT_GE(monitor->fd(), 0);
  // The first listing seeds the tracker with node 4 only; node 5 carries the mouse's ids and is
  // left out.
  EXPECT_EQ(monitor->tracker().known(), (std::set<fs::path>{tree.Dev(4)}));
  // Whatever waits (this machine's own events), reading returns; it never
  // waits for more.
  RecordingHandler handler;
  // ReadEvents must return with whatever is already queued, and it passes if the call does not
  // block.
  monitor->ReadEvents(handler);
}

}  // namespace
}  // namespace vantor::hidraw
