// The hot-plug steps on the real connection, with the watcher of the simulated
// keyboard's tree as their source: an unplug stops the listener and closes both
// handles; a plug opens them again, reads the keyboard and refreshes twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/hotplug.h"
#include "device/pacer.h"
#include "format/config_state.h"
#include "platform/linux/connection_port.h"
#include "platform/linux/hotplug.h"
#include "support/fuse.h"
#include "support/manual_timer.h"

namespace vantor {
namespace {

using simtest::SimKeyboard;

class NoReadBack : public ReadBackControl {
 public:
  bool Pending() const override { return false; }
  void RequestStop() override {}
  void JoinAndDrop() override {}
};

class RecordingWindow : public HotPlugWindow {
 public:
  void SetSlidersFromImage() override { events.push_back("sliders"); }
  void RefreshFull() override { events.push_back("refresh"); }
  void KeyboardRemoved() override { events.push_back("gone"); }
  void Log(std::string_view line) override { events.push_back(std::string(line)); }
  std::vector<std::string> events;
};

TEST(HotPlugOnTheSimulator, UnplugClosesAndPlugReopensAndReadsTheKeyboard) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim({"--firmware", "2.7"});
  ASSERT_TRUE(sim.Started()) << sim.error();

  // As the program starts: the source first, then the first discovery.
  hidraw::Connection connection(sim.mount());
  hidraw::SysfsWatcher watcher(sim.mount());
  hidraw::ConnectionPort port(connection);
  ASSERT_TRUE(port.OpenCommand());
  ASSERT_TRUE(port.OpenListener());
  NoReadBack read_back;
  RecordingWindow window;
  ConfigState state;
  FirmwareVersion version;
  RecordingPacer pacer;
  ManualTimer timer;
  InlineRunner runner(connection.link());
  HotPlugSteps steps({port, read_back, window, connection.link(), runner, state.image, version, pacer,
                      timer});
  watcher.Poll(steps);
  EXPECT_TRUE(window.events.empty());

  sim.Control("unplug");
  watcher.Poll(steps);
  EXPECT_EQ(window.events, (std::vector<std::string>{"gone", "DBT_DEVICEREMOVECOMPLETE"}));
  EXPECT_FALSE(port.CommandOpen());
  EXPECT_FALSE(port.ListenerOpen());
  EXPECT_FALSE(port.ListenerRunning());
  EXPECT_FALSE(timer.Active());

  // Back, and changed by another program before the settle ends.
  window.events.clear();
  sim.Control("plug");
  watcher.Poll(steps);
  ASSERT_TRUE(timer.Active());
  ASSERT_EQ(sim.Ctl({"set", "report-rate", "2"}).status, 0);
  timer.Fire();
  EXPECT_EQ(window.events, (std::vector<std::string>{"sliders", "refresh", "refresh"}));
  EXPECT_TRUE(port.CommandOpen());
  EXPECT_TRUE(port.ListenerRunning());
  EXPECT_EQ(version, (FirmwareVersion{2, 7}));
  EXPECT_EQ(state.image.report_rate, 2);
  EXPECT_EQ(state.image.lighting, sim.Memory().lighting);
  // The listener hears the keyboard again: a save is confirmed.
  state.TakeDeviceCopy();
  state.image.report_rate = 1;
  ASSERT_TRUE(connection.link().Synchronise(state));
  EXPECT_EQ(sim.Memory().report_rate, 1);
}

}  // namespace
}  // namespace vantor
