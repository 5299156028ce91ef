// The hot-plug steps against the simulated keyboard in process: its two
// handles open and close one by one, the real listener thread runs on the
// listener handle, and a read-back thread can be made to run on the command
// handle. Every transfer tried on a closed handle is counted: in the program it
// would reach a closed, perhaps reused, descriptor.
#include "device/hotplug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/listener.h"
#include "device/pacer.h"
#include "firmware/firmware.h"
#include "format/config_state.h"
#include "support/manual_timer.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCommandNode = "/dev/hidraw3";
const fs::path kListenerNode = "/dev/hidraw2";
const fs::path kThirdNode = "/dev/hidraw1";       // the keyboard's boot interface
const fs::path kOtherKeyboard = "/dev/hidraw7";  // a second keyboard of the same kind

std::string Repeat(const std::string& item, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + item;
  return out;
}

// The step log: what the steps asked of the fakes, and on the user-interface
// thread's link and pacer the transfers (S<code> G W R) and pauses (P<ms>).
class StepLog {
 public:
  void Add(std::string entry) { entries_.push_back(std::move(entry)); }
  void Clear() { entries_.clear(); }
  std::string Text() const {
    std::string out;
    for (const std::string& e : entries_) out += (out.empty() ? "" : " ") + e;
    return out;
  }
  // Only the steps' own entries (no transfers or pauses).
  std::string Steps() const {
    std::string out;
    for (const std::string& e : entries_) {
      const bool device = e.size() <= 4 && (e[0] == 'S' || e[0] == 'G' || e[0] == 'W' ||
                                            e[0] == 'R' || e[0] == 'P' || e[0] == 'Y');
      if (!device) out += (out.empty() ? "" : ", ") + e;
    }
    return out;
  }
  std::size_t Index(const std::string& entry) const {
    return static_cast<std::size_t>(std::ranges::find(entries_, entry) - entries_.begin());
  }
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// The keyboard behind its two handles. Plugged or not; the listener node may
// refuse to open. The listener is the real one.
class FakeKeyboard : public Transport, public KeyboardPort {
 public:
  FakeKeyboard(sim::Firmware& firmware, StepLog& log) : firmware_(firmware), log_(log) {}
  ~FakeKeyboard() override { listener_->Stop(); }

  void AttachListener(AckFlag& ack) {
    listener_ = std::make_unique<Listener>(*this, ack, [](Byte) {}, listener_pacer_);
  }
  // Both handles open, the listener running, as after a start with the keyboard.
  void OpenAll() {
    command_open_ = listener_open_ = true;
    listener_->Start();
  }

  std::atomic<bool> plugged{true};
  bool listener_refused = false;
  bool fails_after_open = false;  // unplugged again right after the command node opened
  std::atomic<int> closed_handle_use{0};

  // ---- KeyboardPort ----
  bool CommandOpen() const override { return command_open_; }
  bool ListenerOpen() const override { return listener_open_; }
  bool Holds(const fs::path& node) const override {
    return (command_open_ && node == kCommandNode) || (listener_open_ && node == kListenerNode);
  }
  bool OpenCommand() override {
    log_.Add("open command");
    command_open_ = plugged.load();
    if (fails_after_open) plugged = false;
    return command_open_;
  }
  bool OpenListener() override {
    log_.Add("open listener");
    listener_open_ = plugged && !listener_refused;
    return listener_open_;
  }
  void CloseCommand() override {
    log_.Add("close command");
    command_open_ = false;
  }
  void CloseListener() override {
    log_.Add("close listener");
    listener_open_ = false;
  }
  bool ListenerRunning() const override { return listener_->Running(); }
  void StartListener() override {
    log_.Add("start listener");
    listener_->Start();
  }
  void StopListener() override {
    log_.Add("stop listener");
    listener_->Stop();
  }

  // ---- Transport ----
  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> report) override {
    if (const auto s = CommandState(); s != IoStatus::kOk) return s;
    firmware_.SetFeature(report);
    return IoStatus::kOk;
  }
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize> report) override {
    if (const auto s = CommandState(); s != IoStatus::kOk) return s;
    std::ranges::copy(firmware_.GetFeature(), report.begin());
    return IoStatus::kOk;
  }
  IoStatus Write(std::span<const Byte, kBlockReportSize> report) override {
    if (const auto s = CommandState(); s != IoStatus::kOk) return s;
    firmware_.Write(report);
    return IoStatus::kOk;
  }
  IoStatus Read(std::span<Byte, kBlockReportSize> report, std::chrono::milliseconds bound) override {
    if (const auto s = CommandState(); s != IoStatus::kOk) return s;
    const auto got = firmware_.WaitRead(bound);
    if (!got) return IoStatus::kTimeout;
    std::ranges::copy(*got, report.begin());
    return IoStatus::kOk;
  }
  IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                        std::chrono::milliseconds bound) override {
    if (!listener_open_) {
      ++closed_handle_use;
      return IoStatus::kNotOpen;
    }
    const auto got = firmware_.WaitListener(bound);
    if (!got) return IoStatus::kTimeout;
    std::ranges::copy(*got, report.begin());
    return IoStatus::kOk;
  }

 private:
  IoStatus CommandState() {
    if (!command_open_) {
      ++closed_handle_use;
      return IoStatus::kNotOpen;
    }
    return plugged ? IoStatus::kOk : IoStatus::kFailed;
  }

  sim::Firmware& firmware_;
  StepLog& log_;
  std::atomic<bool> command_open_{false};
  std::atomic<bool> listener_open_{false};
  RecordingPacer listener_pacer_;  // the listener thread's own
  std::unique_ptr<Listener> listener_;
};

// The start-up read-back: a thread that reads the keyboard on the command
// handle, over and over, until it is stopped (its stop flag is looked at
// between commands), then hands its copy to the window unless stopped.
class FakeReadBack : public ReadBackControl {
 public:
  FakeReadBack(Transport& transport, StepLog& log) : link_(transport, pacer_), log_(log) {}
  ~FakeReadBack() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // Starts the thread and returns once it has made its first transfer.
  void StartAndWaitForFirstTransfer() {
    pending_ = true;
    gate_open_ = false;
    thread_ = std::thread([this] {
      while (!stop_) {
        for (std::size_t slot = 0; slot < kMacroSlotCount && !stop_; ++slot) {
          link_.ReadMacro(copy_, slot);
          ++transfers_;
        }
      }
      result_posted_ = !stop_;
    });
    while (transfers_ == 0) std::this_thread::yield();
  }

  bool Pending() const override { return pending_; }
  void RequestStop() override {
    log_.Add("read-back stop");
    stop_ = true;
  }
  void JoinAndDrop() override {
    log_.Add("read-back join");
    thread_.join();
    pending_ = false;
    gate_open_ = true;
  }

  bool gate_open_ = true;
  bool pending_ = false;
  std::atomic<bool> result_posted_{false};

 private:
  RecordingPacer pacer_;
  DeviceLink link_;  // the read-back thread's side of the command handle
  StepLog& log_;
  SettingsImage copy_{};
  std::atomic<bool> stop_{false};
  std::atomic<int> transfers_{0};
  std::thread thread_;
};

class FakeWindow : public HotPlugWindow {
 public:
  explicit FakeWindow(StepLog& log) : log_(log) {}
  void SetSlidersFromImage() override { log_.Add("sliders"); }
  void RefreshFull() override {
    log_.Add("refresh");
    ++refreshes;
    if (during_refresh) during_refresh();
  }
  void KeyboardRemoved() override { log_.Add("gone"); }
  void Log(std::string_view line) override { log_.Add("log " + std::string(line)); }

  int refreshes = 0;
  std::function<void()> during_refresh;  // a prompt's nested event loop

 private:
  StepLog& log_;
};

class HotPlugTest : public ::testing::Test {
 protected:
  HotPlugTest() {
    keyboard_.AttachListener(link_.ack());
    pacer_.SetHook([this] {
      const RecordingPacer::Event& e = pacer_.events().back();
      log_.Add(e.yield ? "Y" : "P" + std::to_string(e.ms.count()));
    });
    link_.SetTrace([this](const TraceRecord& r) {
      switch (r.kind) {
        case TraceKind::kSetFeature: log_.Add("S" + HexBytes(r.bytes.subspan(1, 1))); break;
        case TraceKind::kGetFeature: log_.Add("G"); break;
        case TraceKind::kWrite: log_.Add("W"); break;
        case TraceKind::kRead: log_.Add("R"); break;
        case TraceKind::kInput: break;
      }
    });
    SettingsImage memory = firmware_.Memory();
    memory.lighting = {4, 6, 30, 2, 1};
    memory.macro_slots[9].fill(0x42);
    memory.key_colour_tables[4].fill(0x17);
    firmware_.LoadMemory(memory);
  }
  // The listener hears on the link's flag: stop it before the link goes.
  ~HotPlugTest() override { keyboard_.StopListener(); }

  // One arrival through the settle timer.
  void Arrive(const fs::path& node = kCommandNode) {
    steps_.KeyboardNodeArrived(node);
    timer_.Fire();
  }

  sim::Firmware firmware_{FirmwareVersion{3, 4}};
  StepLog log_;
  FakeKeyboard keyboard_{firmware_, log_};
  RecordingPacer pacer_;
  DeviceLink link_{keyboard_, pacer_};
  FakeReadBack read_back_{keyboard_, log_};
  FakeWindow window_{log_};
  ManualTimer timer_;
  ConfigState state_;
  FirmwareVersion version_;
  InlineRunner runner_{link_};
  HotPlugSteps steps_{{keyboard_, read_back_, window_, link_, runner_, state_.image, version_, pacer_,
                       timer_}};
};

// ---- Arrival --------------------------------------------------------------------

TEST_F(HotPlugTest, ArrivalReadsTheKeyboardInOrderWithItsPausesAndRefreshesTwice) {
  state_.image.lighting.effect = 9;  // an edit not sent: the keyboard's values replace it
  state_.device_copy.lighting.effect = 5;
  const SettingsImage device_copy = state_.device_copy;
  Arrive();

  EXPECT_EQ(timer_.starts, (std::vector{kArrivalSettle}));
  const std::string colours = Repeat("S92 P5 G P5 " + Repeat("R P5", 8), 5);
  const std::string read_all = "S09 P20 P10 S88 P10 G " + Repeat("S94 P1 G P1", 7) +
                               " S89 P5 G S81 P10 G P10 S84 P10 G P10 S8D G " + Repeat("R", 8) +
                               " S8E G R " + Repeat("S91 G R R R", 32) + " " + colours;
  EXPECT_EQ(log_.Text(), "open command S80 P10 G P10 " + read_all + " " + colours +
                             " sliders refresh open listener start listener refresh");
  EXPECT_EQ(window_.refreshes, 2);
  EXPECT_EQ(version_, (FirmwareVersion{3, 4}));
  SettingsImage keyboard = firmware_.Memory();
  keyboard.key_bitmap[1] |= 0x01;  // the lock bit as the keyboard reports it
  EXPECT_EQ(sim::TravellingFields(state_.image), keyboard);
  EXPECT_EQ(state_.device_copy, device_copy);  // not retaken; the next Save sends the difference
  EXPECT_TRUE(keyboard_.ListenerRunning());
  EXPECT_EQ(steps_.arrivals_run(), 1u);
}

TEST_F(HotPlugTest, ArrivalOpensOnlyWhatIsMissing) {
  struct Case {
    const char* what;
    bool command_open, listener_open, plugged, listener_refused, read_back;
    const char* steps;
    int refreshes;
  };
  const std::vector<Case> cases = {
      {"both open: nothing", true, true, true, false, false, "", 0},
      {"listener missing", true, false, true, false, false,
       "open listener, start listener, refresh", 1},
      {"listener missing while the read-back runs: it refreshes later", true, false, true, false,
       true, "open listener, start listener", 0},
      {"listener refused", false, false, true, true, false,
       "open command, sliders, refresh, open listener", 1},
      {"keyboard still absent: nothing reported", false, false, false, false, false,
       "open command, open listener", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeKeyboard keyboard(firmware_, log_);
    keyboard.AttachListener(link_.ack());
    if (c.command_open) keyboard.OpenCommand();
    if (c.listener_open) keyboard.OpenAll();
    keyboard.plugged = c.plugged;
    keyboard.listener_refused = c.listener_refused;
    DeviceLink link(keyboard, pacer_);
    FakeReadBack read_back(keyboard, log_);
    if (c.read_back) read_back.StartAndWaitForFirstTransfer();
    FakeWindow window(log_);
    ManualTimer timer;
    InlineRunner runner(link);
    HotPlugSteps steps({keyboard, read_back, window, link, runner, state_.image, version_, pacer_, timer});
    log_.Clear();
    steps.KeyboardNodeArrived(kListenerNode);
    timer.Fire();
    EXPECT_EQ(log_.Steps(), c.steps);
    EXPECT_EQ(window.refreshes, c.refreshes);
    EXPECT_EQ(keyboard.closed_handle_use, 0);
  }
}

TEST_F(HotPlugTest, TheNodesOfOneKeyboardMakeOneArrival) {
  for (const fs::path& node : {kThirdNode, kListenerNode, kCommandNode})
    steps_.KeyboardNodeArrived(node);
  EXPECT_EQ(timer_.starts.size(), 1u);
  timer_.Fire();
  EXPECT_EQ(steps_.arrivals_run(), 1u);
  EXPECT_EQ(window_.refreshes, 2);
  // A later arrival settles anew and finds everything open.
  log_.Clear();
  Arrive();
  EXPECT_EQ(timer_.starts.size(), 2u);
  EXPECT_EQ(log_.Text(), "");
}

// ---- Removal --------------------------------------------------------------------

TEST_F(HotPlugTest, RemovalStopsTheListenerThenClosesOncePerUnplug) {
  keyboard_.OpenCommand();
  keyboard_.OpenAll();
  log_.Clear();
  keyboard_.plugged = false;
  for (const fs::path& node : {kThirdNode, kCommandNode, kListenerNode})
    steps_.KeyboardNodeRemoved(node);
  EXPECT_EQ(log_.Text(),
            "stop listener close command close listener gone P200 log DBT_DEVICEREMOVECOMPLETE");
  EXPECT_EQ(steps_.removals_run(), 1u);
  EXPECT_FALSE(keyboard_.ListenerRunning());
  EXPECT_EQ(keyboard_.closed_handle_use, 0);
  EXPECT_FALSE(timer_.Active());  // a removal never starts the settle

  // Plugged in again: both handles come back, the listener runs again.
  keyboard_.plugged = true;
  Arrive();
  EXPECT_TRUE(keyboard_.CommandOpen());
  EXPECT_TRUE(keyboard_.ListenerRunning());
  EXPECT_EQ(window_.refreshes, 2);
}

TEST_F(HotPlugTest, AnotherDevicesRemovalChangesNothing) {
  keyboard_.OpenCommand();
  keyboard_.OpenAll();
  log_.Clear();
  steps_.KeyboardNodeRemoved(kOtherKeyboard);
  steps_.KeyboardNodeRemoved(kThirdNode);  // a node of ours that no handle holds
  EXPECT_EQ(log_.Text(), "");
  EXPECT_TRUE(keyboard_.CommandOpen());
  EXPECT_TRUE(keyboard_.ListenerRunning());
  // With nothing open and nothing running, no removal of any node does anything.
  FakeKeyboard closed(firmware_, log_);
  closed.AttachListener(link_.ack());
  FakeReadBack idle(closed, log_);
  HotPlugSteps steps({closed, idle, window_, link_, runner_, state_.image, version_, pacer_, timer_});
  steps.KeyboardNodeRemoved(kCommandNode);
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(HotPlugTest, RemovalDuringTheReadBackStopsAndJoinsItBeforeClosing) {
  keyboard_.OpenCommand();
  keyboard_.OpenAll();
  read_back_.StartAndWaitForFirstTransfer();
  log_.Clear();
  steps_.KeyboardNodeRemoved(kCommandNode);
  EXPECT_EQ(log_.Text(),
            "read-back stop stop listener read-back join close command close listener gone P200 "
            "log DBT_DEVICEREMOVECOMPLETE");
  EXPECT_EQ(keyboard_.closed_handle_use, 0);
  EXPECT_FALSE(read_back_.Pending());
  EXPECT_TRUE(read_back_.gate_open_);
  EXPECT_FALSE(read_back_.result_posted_);
  EXPECT_EQ(window_.refreshes, 0);
}

// ---- Order of events ---------------------------------------------------------------

TEST_F(HotPlugTest, ARemovalDuringAnArrivalsPromptWaitsUntilTheArrivalEnds) {
  // The first refresh opens a prompt; while its event loop runs, the keyboard
  // is pulled and plugged again.
  window_.during_refresh = [this] {
    window_.during_refresh = nullptr;
    steps_.KeyboardNodeRemoved(kCommandNode);
    steps_.KeyboardNodeArrived(kCommandNode);
    EXPECT_FALSE(timer_.Active());  // even the arrival waits
  };
  Arrive();
  const std::string steps = log_.Steps();
  EXPECT_EQ(steps,
            "open command, sliders, refresh, open listener, start listener, refresh, "
            "stop listener, close command, close listener, gone, log DBT_DEVICEREMOVECOMPLETE");
  EXPECT_TRUE(timer_.Active());  // the waiting arrival has started its settle
  timer_.Fire();
  EXPECT_TRUE(keyboard_.ListenerRunning());
  EXPECT_EQ(steps_.arrivals_run(), 2u);
  EXPECT_EQ(keyboard_.closed_handle_use, 0);
}

TEST_F(HotPlugTest, EventsWaitWhileHeldAndRunWhenTheLastHoldEnds) {
  keyboard_.OpenCommand();
  keyboard_.OpenAll();
  log_.Clear();
  {
    auto outer = steps_.HoldEvents();
    {
      auto inner = steps_.HoldEvents();
      steps_.KeyboardNodeRemoved(kCommandNode);
    }
    EXPECT_EQ(log_.Text(), "");
    EXPECT_TRUE(keyboard_.CommandOpen());
  }
  EXPECT_FALSE(keyboard_.CommandOpen());
  EXPECT_EQ(steps_.removals_run(), 1u);
}

TEST_F(HotPlugTest, AKeyboardGoneAgainAfterTheOpenStopsTheReadAndKeepsTheVersion) {
  keyboard_.fails_after_open = true;
  Arrive();
  EXPECT_EQ(log_.Steps(),
            "open command, log arrival: could not read from the keyboard: firmware version (I/O "
            "error); the settings after it were not read, sliders, refresh, open listener");
  EXPECT_EQ(log_.Text().substr(0, 20), "open command S80 P10");  // nothing asked after it
  EXPECT_EQ(version_, FirmwareVersion{});
}

}  // namespace
}  // namespace vantor
