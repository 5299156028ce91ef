// Test and benchmark support: the main window's actions for a window that
// runs without the program around it. Nothing opens; what was asked is
// counted.
#pragma once

#include "windows/window_actions.h"

namespace vantor::harness {

class CountingWindowActions final : public WindowActions {
 public:
  int hides = 0;
  int closes = 0;
  int offers = 0;

  void Hide() override { ++hides; }
  void Close() override { ++closes; }
  EditorResult OpenKeyMap() override { return EditorResult::kUnavailable; }
  EditorResult OpenMacroManager(MacroTable&) override { return EditorResult::kUnavailable; }
  EditorResult OpenProfileManager() override { return EditorResult::kUnavailable; }
  void OfferFirmwareUpdate() override { ++offers; }
  Status StartUpdater() override { return Status::Failed("The firmware updater is not available."); }
  Status OpenHomePage() override { return Status::Failed("The home page cannot be opened."); }
};

}  // namespace vantor::harness
