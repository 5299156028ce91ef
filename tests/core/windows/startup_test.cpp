// The program's start-up in its order, with the simulated keyboard in process
// behind a port that can be absent, refuse or lack its listener, a shell that
// records what it was asked and queues the posted hand-over, and the window's
// model on a recording host.
#include "windows/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/commands.h"
#include "draw_list_ops.h"
#include "main_window_fixture.h"

namespace vantor {
namespace {

using namespace std::chrono_literals;

constexpr char kCommandNode[] = "/dev/hidraw4";
constexpr char kListenerNode[] = "/dev/hidraw5";

enum class Keyboard { kAnswers, kAbsent, kDenied, kNoListener };

// Everything the start-up asked for, in order, from the port and the shell.
struct Steps {
  std::vector<std::string> entries;
  void Add(std::string entry) { entries.push_back(std::move(entry)); }
};

// The keyboard's handles over the in-process transport. A refused node is
// reported every time it refuses (the real port says it once per node; here
// each ask shows).
class FakePort : public KeyboardPort {
 public:
  FakePort(sim::InProcessTransport& transport, Keyboard keyboard, Steps& steps, Prompts& prompts)
      : transport_(transport), keyboard_(keyboard), steps_(steps), prompts_(prompts) {
    transport_.SetConnected(false);
  }
  bool CommandOpen() const override { return transport_.CommandOpen(); }
  bool ListenerOpen() const override { return transport_.ListenerOpen(); }
  bool Holds(const std::filesystem::path&) const override { return false; }
  bool OpenCommand() override {
    steps_.Add("open command");
    switch (keyboard_) {
      case Keyboard::kAbsent: return false;
      case Keyboard::kDenied:
        prompts_.Inform(std::string("permission denied opening ") + kCommandNode, kMainWindowTitle);
        return false;
      case Keyboard::kNoListener: transport_.SetListenerOpen(false); break;
      case Keyboard::kAnswers: break;
    }
    transport_.SetConnected(true);
    return true;
  }
  bool OpenListener() override {
    steps_.Add("open listener");
    if (keyboard_ == Keyboard::kDenied)
      prompts_.Inform(std::string("permission denied opening ") + kListenerNode, kMainWindowTitle);
    if (keyboard_ != Keyboard::kAnswers) return false;
    StartListener();
    return true;
  }
  void CloseCommand() override { transport_.SetConnected(false); }
  void CloseListener() override { listener_running_ = false; }
  bool ListenerRunning() const override { return listener_running_; }
  void StartListener() override { listener_running_ = true; }
  void StopListener() override { listener_running_ = false; }

 private:
  sim::InProcessTransport& transport_;
  Keyboard keyboard_;
  Steps& steps_;
  Prompts& prompts_;
  bool listener_running_ = false;
};

class FakeShell : public StartupShell {
 public:
  FakeShell(Steps& steps, bool tray) : steps_(steps), tray_(tray) {}
  void WatchDevices() override { steps_.Add("watch"); }
  void AddTray() override { steps_.Add("tray"); }
  bool HideWithoutKeyboard() override {
    steps_.Add("hide");
    return tray_;
  }
  void ShowWindow() override { steps_.Add("show"); }
  // From the read-back thread.
  void Post(std::function<void()> call) override {
    std::lock_guard lock(mu_);
    posted_.push_back(std::move(call));
    posted_cv_.notify_all();
  }
  void LogInfo(std::string_view line) override { infos.emplace_back(line); }
  void LogWarning(std::string_view line) override { warnings.emplace_back(line); }

  // Waits (bounded, against a hang) until a call was posted.
  bool WaitForPost() {
    std::unique_lock lock(mu_);
    return posted_cv_.wait_for(lock, 30s, [this] { return !posted_.empty(); });
  }
  // Runs what was posted, as the event loop would.
  void RunPosted() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard lock(mu_);
      calls.swap(posted_);
    }
    for (auto& call : calls) call();
  }
  std::vector<std::string> infos;
  std::vector<std::string> warnings;

 private:
  Steps& steps_;
  bool tray_;
  std::mutex mu_;
  std::condition_variable posted_cv_;
  std::deque<std::function<void()>> posted_;
};

// Every command sent, with whether the user-interface thread sent it.
class CommandRecorder {
 public:
  explicit CommandRecorder(DeviceLink& link) : ui_thread_(std::this_thread::get_id()) {
    link.SetTrace([this](const TraceRecord& r) {
      if (r.kind != TraceKind::kSetFeature || r.bytes.size() < 2) return;
      std::lock_guard lock(mu_);
      (std::this_thread::get_id() == ui_thread_ ? ui_ : worker_).push_back(r.bytes[1]);
    });
  }
  std::vector<Byte> ui() const {
    std::lock_guard lock(mu_);
    return ui_;
  }
  std::size_t worker_count() const {
    std::lock_guard lock(mu_);
    return worker_.size();
  }
  Byte worker_last() const {
    std::lock_guard lock(mu_);
    return worker_.empty() ? Byte{0} : worker_.back();
  }

 private:
  std::thread::id ui_thread_;
  mutable std::mutex mu_;
  std::vector<Byte> ui_;
  std::vector<Byte> worker_;
};

class StartupTest : public ::testing::Test {
 protected:
  void Run(Keyboard keyboard, bool tray) {
    port_ = std::make_unique<FakePort>(transport_, keyboard, steps_, prompts_);
    shell_ = std::make_unique<FakeShell>(steps_, tray);
    read_back_ = std::make_unique<StartupReadBack>(*model_, runner_, *shell_);
    RunStartup(StartupParts{state_, assignment_, macros_, dir_, *port_, link_, version_, *model_, *read_back_},
               *shell_);
  }
  ~StartupTest() override { runner_.Shutdown(); }  // before the shell it posts to goes

  // Runs the posted hand-over once the read-back has posted it, and what the
  // adoption runs on the keyboard after it.
  void HandOver() {
    while (runner_.Busy()) {
      ASSERT_TRUE(shell_->WaitForPost());
      shell_->RunPosted();
    }
  }

  // keymap.bin as a previous run left it: every byte set, keyboard regions
  // and reserved bytes alike.
  SettingsImage WriteKeymap() {
    SettingsImage image{};
    for (std::size_t i = 0; i < kSettingsImageSize; ++i) image.bytes()[i] = Byte(0x40 + i % 29);
    auto table = std::make_unique<KeyTable>();
    EXPECT_TRUE(SaveConfiguration(dir_, image, *table).ok);
    return image;
  }
  bool AnyKeyMarked() const {
    return std::ranges::any_of(assignment_.keyChanged, [](Byte mark) { return mark != 0; });
  }
  // The keyboard's memory, different from the file in every travelling region.
  void FillKeyboard() {
    SettingsImage memory{};
    for (std::size_t i = 0; i < kSettingsImageSize; ++i) memory.bytes()[i] = Byte(0x07 + i % 31);
    memory.lighting.effect = 2;
    memory.report_rate = 3;
    firmware_.LoadMemory(memory);
  }

  std::unique_ptr<ConfigState> state_storage_ = std::make_unique<ConfigState>();
  std::unique_ptr<MacroTable> macro_storage_ = std::make_unique<MacroTable>();
  ConfigState& state_ = *state_storage_;
  MacroTable& macros_ = *macro_storage_;
  sim::Firmware firmware_{FirmwareVersion{2, 3}};
  sim::InProcessTransport transport_{firmware_};
  RecordingPacer pacer_;
  DeviceLink link_{transport_, pacer_};
  CommandRecorder commands_{link_};
  DeviceThread runner_{link_, [this](std::function<void()> call) { shell_->Post(std::move(call)); }};
  TempDir temp_{"vantor-startup"};
  DataDir dir_{temp_.path()};
  KeyAssignment assignment_{state_, macros_, [this](const SettingsImage& image, const KeyTable& table) {
                              return SaveConfiguration(dir_, image, table);
                            }};
  FirmwareVersion version_;
  RecordingHost host_;
  FakePrompts prompts_;
  RecordingPacer ui_pacer_;
  std::unique_ptr<MainWindowModel> model_ = std::make_unique<MainWindowModel>(
      MainWindowParts{state_, assignment_, macros_, dir_, link_, version_, runner_}, host_, host_, prompts_, ui_pacer_);
  Steps steps_;
  std::unique_ptr<FakePort> port_;
  std::unique_ptr<FakeShell> shell_;
  std::unique_ptr<StartupReadBack> read_back_;
};

TEST_F(StartupTest, AKeyboardThatAnswersReplacesTheFilesValuesAndOnlyAfterTheHandOverIsUsedHere) {
  const SettingsImage file = WriteKeymap();
  FillKeyboard();
  Run(Keyboard::kAnswers, /*tray=*/true);
  EXPECT_EQ(steps_.entries,
            (std::vector<std::string>{"watch", "open command", "open listener", "tray", "show"}));
  EXPECT_TRUE(read_back_->Pending());
  EXPECT_FALSE(model_->sliders_enabled());
  EXPECT_EQ(model_->Notice(), kReadingNotice);

  // While the read-back runs, the window sends nothing: Save, Return (the
  // factory reset), a game-mode button and a slider are refused.
  prompts_.confirm_answers.push_back(true);
  for (const Point at : {Point{950, 620}, Point{820, 620}, Point{100, 395}, Point{60, 427}}) {
    model_->PointerPress(at);
    model_->PointerRelease(at);
  }
  model_->SliderMoved(SliderId::kBrightness, 40);
  ASSERT_TRUE(shell_->WaitForPost());
  EXPECT_TRUE(commands_.ui().empty());
  EXPECT_GT(commands_.worker_count(), 40u);  // the whole read, on its thread
  EXPECT_TRUE(read_back_->Pending());        // posted, not yet handed over
  EXPECT_FALSE(AnyKeyMarked());              // the file's keys are not shown as changed

  HandOver();
  EXPECT_TRUE(AnyKeyMarked());  // the keyboard's keys are
  EXPECT_FALSE(read_back_->Pending());
  EXPECT_TRUE(model_->sliders_enabled());
  EXPECT_EQ(sim::TravellingFields(state_.image), sim::TravellingFields(firmware_.Memory()));
  EXPECT_EQ(state_.image.reserved_0, file.reserved_0);
  EXPECT_EQ(state_.image.reserved_12, file.reserved_12);
  EXPECT_EQ(state_.image.reserved_7448, file.reserved_7448);
  EXPECT_EQ(state_.device_copy, state_.image);
  EXPECT_EQ(version_, (FirmwareVersion{2, 3}));
  EXPECT_EQ(model_->Notice(), u"");
  // The adoption's full refresh: the lighting asked for on the device thread
  // too, then the offer.
  EXPECT_TRUE(commands_.ui().empty());
  EXPECT_EQ(commands_.worker_last(), Byte(Command::GET_LIGHTING));
  EXPECT_EQ(host_.opened, std::vector<std::string>{"offer"});
  EXPECT_EQ(host_.hides, 0);
  // keymap.bin now holds what was adopted.
  SettingsImage saved{};
  auto table = std::make_unique<KeyTable>();
  ASSERT_TRUE(ReadConfigurationFile(dir_.Keymap(), saved, *table).ok);
  EXPECT_EQ(saved, state_.image);
}

TEST_F(StartupTest, WithoutAKeyboardTheWindowIsHiddenOrShownWithTheNoticeAndNoThreadRuns) {
  struct Case {
    Keyboard keyboard;
    bool tray;
    std::vector<std::string> steps;
    std::vector<std::string> shown;  // message texts
  };
  const std::vector<std::string> refused = {std::string("permission denied opening ") + kCommandNode,
                                            std::string("permission denied opening ") + kListenerNode};
  const std::vector<std::string> to_tray = {"watch", "open command", "open listener", "tray", "hide"};
  std::vector<std::string> stays = to_tray;
  stays.push_back("show");
  const Case cases[] = {
      {Keyboard::kAbsent, true, to_tray, {}},
      {Keyboard::kAbsent, false, stays, {}},
      {Keyboard::kDenied, true, to_tray, refused},
      {Keyboard::kDenied, false, stays, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "denied " << (c.keyboard == Keyboard::kDenied) << " tray " << c.tray);
    steps_.entries.clear();
    prompts_.shown.clear();
    host_ = RecordingHost{};
    Run(c.keyboard, c.tray);
    EXPECT_EQ(steps_.entries, c.steps);
    std::vector<std::string> shown;
    for (const FakePrompts::Shown& s : prompts_.shown) {
      EXPECT_EQ(s.caption, kMainWindowTitle);
      shown.push_back(s.text);
    }
    EXPECT_EQ(shown, c.shown);  // each node named once
    EXPECT_FALSE(read_back_->Pending());
    EXPECT_FALSE(port_->ListenerRunning());
    EXPECT_EQ(commands_.worker_count(), 0u);
    EXPECT_TRUE(commands_.ui().empty());
    EXPECT_EQ(model_->Notice(), kNoKeyboardNotice);
    EXPECT_TRUE(model_->sliders_enabled());
    EXPECT_EQ(host_.hides, 0);  // never minimised
    // keymap.bin and MacroDefine.bin are made.
    EXPECT_TRUE(std::filesystem::exists(dir_.Keymap()));
    EXPECT_TRUE(std::filesystem::exists(temp_.path() / "MacroDefine.bin"));
  }
}

// Without a keyboard, keymap.bin's keys are not marked changed: a key table
// the keyboard never confirmed (a first run's file has an empty matrix) would
// light the whole keyboard.
TEST_F(StartupTest, WithoutAKeyboardNoKeyIsMarkedChanged) {
  WriteKeymap();
  assignment_.keyChanged[42] = 1;  // left over from before
  Run(Keyboard::kAbsent, /*tray=*/false);
  EXPECT_FALSE(AnyKeyMarked());
  for (const PictureOp& op : OpsOf<PictureOp>(model_->Compose())) EXPECT_NE(op.name, "kb_hl.png");
}

TEST_F(StartupTest, ACommandHandleWithoutItsListenerIsReadButHidesTheWindow) {
  FillKeyboard();
  Run(Keyboard::kNoListener, /*tray=*/true);
  EXPECT_EQ(steps_.entries, (std::vector<std::string>{"watch", "open command", "open listener", "tray", "hide"}));
  EXPECT_FALSE(port_->ListenerRunning());
  EXPECT_TRUE(read_back_->Pending());
  HandOver();
  EXPECT_EQ(sim::TravellingFields(state_.image), sim::TravellingFields(firmware_.Memory()));
  EXPECT_EQ(model_->Notice(), u"");
}

TEST_F(StartupTest, AReadBackStoppedMidwayIsDroppedAndOpensTheGate) {
  const SettingsImage file = WriteKeymap();
  FillKeyboard();
  // The read-back stays at its first macro slot until the stop is asked for.
  std::atomic<bool> midway{false};
  std::atomic<bool> asked{false};
  pacer_.SetHook([&] {
    if (!pacer_.events().back().yield || midway.exchange(true)) return;
    while (!asked.load()) std::this_thread::yield();
  });
  Run(Keyboard::kAnswers, /*tray=*/false);
  while (!midway.load()) std::this_thread::yield();
  // The end (or a removal): stop flag, then the join.
  read_back_->RequestStop();
  asked.store(true);
  read_back_->JoinAndDrop();
  EXPECT_LT(commands_.worker_count(), 20u);  // it stopped after that slot
  EXPECT_FALSE(read_back_->Pending());
  shell_->RunPosted();  // a hand-over posted before the join finds nothing
  EXPECT_TRUE(model_->sliders_enabled());
  EXPECT_EQ(state_.image, file);
  EXPECT_EQ(version_, FirmwareVersion{});
  EXPECT_TRUE(commands_.ui().empty());
  EXPECT_TRUE(host_.opened.empty());
}

TEST_F(StartupTest, AnIncompleteReadBackIsAdoptedAndTheNoticeSaysSoUntilTheNextRead) {
  FillKeyboard();
  transport_.FaultRead(3, sim::InProcessTransport::ReadFault::kFail);
  Run(Keyboard::kAnswers, /*tray=*/false);
  HandOver();
  EXPECT_FALSE(read_back_->Pending());
  EXPECT_EQ(model_->Notice(), kIncompleteReadNotice);
  EXPECT_EQ(state_.device_copy, state_.image);
  EXPECT_FALSE(shell_->warnings.empty() && host_.warnings.empty());
  // A refresh for the display keeps the notice; the next full one (a new read
  // of the keyboard) ends it.
  model_->Refresh(RefreshKind::kRefreshOnly);
  EXPECT_EQ(model_->Notice(), kIncompleteReadNotice);
  model_->Refresh(RefreshKind::kFull);
  HandOver();
  EXPECT_EQ(model_->Notice(), u"");
}

}  // namespace
}  // namespace vantor
