// The main window's model on the simulated keyboard in process: a firmware, the
// device link over it (its recording pacer hands the keyboard's
// acknowledgements over at every pause, as the listener thread would), the
// files in a temporary folder, and a host and prompts that record what the
// model asked for.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "device/commands.h"
#include "device/device_link.h"
#include "device/device_runner.h"
#include "device/listener.h"
#include "device/pacer.h"
#include "firmware/firmware.h"
#include "firmware/in_process_transport.h"
#include "keys/assignment.h"
#include "macros/macro_model.h"
#include "format/config_state.h"
#include "store/files.h"
#include "support/fake_prompts.h"
#include "support/manual_runner.h"
#include "harness/temp_dir.h"
#include "windows/main_window_model.h"

namespace vantor {

class RecordingHost : public MainWindowSurface, public WindowActions {
 public:
  int repaints = 0;
  std::vector<SliderId> slider_repaints;
  int hides = 0;
  int closes = 0;
  std::vector<bool> cursors;  // true = wait
  std::vector<std::string> opened;  // "keymap", "macros", "profiles", "updater", "homepage", "offer"
  std::vector<std::string> warnings;
  std::vector<std::string> infos;

  EditorResult key_map = EditorResult::kUnavailable;
  EditorResult macros = EditorResult::kUnavailable;
  EditorResult profiles = EditorResult::kUnavailable;
  std::function<void(MacroTable&)> macro_edit;  // what the macro manager does before OK
  std::function<void()> key_map_edit;           // what the key map panel does before OK
  Status launch = Status::Ok();

  std::function<void()> on_repaint;  // looks at the window as it is repainted

  void Repaint() override {
    ++repaints;
    if (on_repaint) on_repaint();
  }
  void RepaintSlider(SliderId id) override { slider_repaints.push_back(id); }
  void Hide() override { ++hides; }
  void Close() override { ++closes; }
  void SetWaitCursor(bool wait) override { cursors.push_back(wait); }
  EditorResult OpenKeyMap() override {
    opened.push_back("keymap");
    if (key_map == EditorResult::kOk && key_map_edit) key_map_edit();
    return key_map;
  }
  EditorResult OpenMacroManager(MacroTable& saved) override {
    opened.push_back("macros");
    if (macros == EditorResult::kOk && macro_edit) macro_edit(saved);
    return macros;
  }
  EditorResult OpenProfileManager() override {
    opened.push_back("profiles");
    return profiles;
  }
  void OfferFirmwareUpdate() override { opened.push_back("offer"); }
  Status StartUpdater() override {
    opened.push_back("updater");
    return launch;
  }
  Status OpenHomePage() override {
    opened.push_back("homepage");
    return launch;
  }
  void LogInfo(std::string_view line) override { infos.emplace_back(line); }
  void LogWarning(std::string_view line) override { warnings.emplace_back(line); }
};

class MainWindowFixture : public ::testing::Test {
 protected:
  MainWindowFixture() {
    pacer_.SetHook([this] {
      const RecordingPacer::Event& e = pacer_.events().back();
      log_.push_back(e.yield ? "yield" : "pause " + std::to_string(e.ms.count()));
      while (auto report = firmware_.TakeListener()) Dispatch(*report, link_.ack(), [](Byte) {});
    });
    link_.SetTrace([this](const TraceRecord& r) {
      if (r.kind == TraceKind::kSetFeature && r.bytes.size() > 1) {
        const CommandSpec* command = FindCommandSpec(r.bytes[1]);
        const BlockSpec* block = FindBlockSpec(r.bytes[1]);
        log_.push_back(command ? std::string(command->name)
                               : block ? std::string(block->name) : "?");
      }
    });
    ResetModel();
  }

  // Operations on the keyboard wait in manual_ until the test runs them.
  void UseManualRunner() {
    active_runner_ = &manual_;
    ResetModel();
  }

  // A fresh model (the window state as at start-up).
  void ResetModel() {
    model_.reset();
    model_ = std::make_unique<MainWindowModel>(
        MainWindowParts{state_, assignment_, macros_, dir_, link_, keyboard_version_, *active_runner_}, host_, host_,
        prompts_,
        ui_pacer_);
  }

  // The configuration as the keyboard holds it, image and copies alike.
  void StartInSync() {
    FirmwareVersion version;
    ASSERT_TRUE(link_.StartupReadBack(state_, version).ok);
    state_.TakeDeviceCopy();
    ClearLog();
  }
  void Unplug() { transport_.SetConnected(false); }
  void ClearLog() { log_.clear(); }

  // Only the command names (no pauses).
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const std::string& line : log_) {
      if (line.rfind("pause", 0) != 0 && line != "yield") out.push_back(line);
    }
    return out;
  }

  void Click(Point p) {
    model_->PointerPress(p);
    model_->PointerRelease(p);
  }
  void Click(int x, int y) { Click(Point{x, y}); }

  // keymap.bin as image + key table.
  bool ReadKeymap(SettingsImage& image, KeyTable& table) const {
    return ReadConfigurationFile(dir_.Keymap(), image, table).ok;
  }
  SettingsImage KeymapImage() const {
    auto image = std::make_unique<SettingsImage>();
    auto table = std::make_unique<KeyTable>();
    EXPECT_TRUE(ReadKeymap(*image, *table));
    return *image;
  }

  // Large blocks live on the heap (declared first: the references below use them).
  std::unique_ptr<ConfigState> state_storage_ = std::make_unique<ConfigState>();
  std::unique_ptr<MacroTable> macro_storage_ = std::make_unique<MacroTable>();

  sim::Firmware firmware_;
  sim::InProcessTransport transport_{firmware_};
  RecordingPacer pacer_;
  DeviceLink link_{transport_, pacer_};
  InlineRunner runner_{link_};  // operations on the keyboard end before the call that submits them returns
  ManualRunner manual_{link_};
  DeviceRunner* active_runner_ = &runner_;
  RecordingPacer ui_pacer_;
  TempDir temp_{"vantor-window"};
  DataDir dir_{temp_.path()};
  ConfigState& state_ = *state_storage_;
  MacroTable& macros_ = *macro_storage_;
  KeyAssignment assignment_{state_, macros_, [this](const SettingsImage& image, const KeyTable& table) {
                               return SaveConfiguration(dir_, image, table);
                             }};
  FirmwareVersion keyboard_version_;
  RecordingHost host_;
  FakePrompts prompts_;
  std::vector<std::string> log_;
  std::unique_ptr<MainWindowModel> model_;
};

}  // namespace vantor
