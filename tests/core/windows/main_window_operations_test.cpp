// The main window while the keyboard works: Save, the factory reset and the
// refresh's read are submitted to the device runner (held here until the test
// lets them run), the gate refuses what would change the image or use the
// keyboard and says so, hovering goes on, the close button waits for the end;
// and data files that cannot be written reach the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "support/file_writers.h"

namespace vantor {
namespace {

constexpr Point kSave{950, 620};
constexpr Point kReturn{820, 620};
constexpr Point kClose{986, 12};
constexpr Point kGameModeOn{60, 427};  // with Light expanded
constexpr Point kCancel{890, 620};

class WindowAtWork : public MainWindowFixture {
 protected:
  WindowAtWork() {
    UseManualRunner();
    StartInSync();
  }

  bool EndsWith(const std::u16string& text, std::u16string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }
};

TEST_F(WindowAtWork, SaveRunsOffTheWindowAndTheGateHoldsUntilItsResultIsTaken) {
  state_.image.game_mode ^= 1;
  state_.image.key_matrix[20] ^= 0x01;
  const SettingsImage edited = state_.image;
  Click(kSave);
  EXPECT_TRUE(Commands().empty());  // nothing was sent from the window's call
  EXPECT_EQ(host_.cursors, std::vector<bool>{true});
  EXPECT_EQ(model_->Notice(), kSavingLabel);
  EXPECT_FALSE(model_->sliders_enabled());

  // Refused meanwhile: Save again, the factory reset, an option, Cancel, a
  // key (no editor opens), a slider; the notice says why.
  prompts_.confirm_answers.push_back(true);
  for (const Point at : {kSave, kReturn, kGameModeOn, kCancel}) Click(at);
  const HitRect key = *KeyRectOnWindow(42);
  Click(Point{(key.left + key.right) / 2, (key.top + key.bottom) / 2});
  model_->SliderMoved(SliderId::kBrightness, 3);
  EXPECT_TRUE(host_.opened.empty());
  EXPECT_EQ(host_.hides, 0);
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(state_.image, edited);
  EXPECT_EQ(model_->Notice(), std::u16string(kSavingLabel) + kWaitHint);
  // Looking goes on: hover lights a region and repaints.
  const int repaints = host_.repaints;
  model_->PointerMove(kSave, false);
  EXPECT_TRUE(model_->hover(kRegionSave));
  EXPECT_GT(host_.repaints, repaints);

  // The notice line counts the steps as they go.
  std::vector<std::u16string> notices;
  host_.on_repaint = [&] {
    if (notices.empty() || notices.back() != model_->Notice()) notices.push_back(model_->Notice());
  };
  manual_.RunAll();
  host_.on_repaint = nullptr;
  const std::u16string saving = kSavingLabel;
  for (const char* step : {" 1 of 4", " 2 of 4", " 3 of 4", " 4 of 4"}) {
    const std::u16string expected = saving + std::u16string(step, step + std::char_traits<char>::length(step)) + kWaitHint;
    EXPECT_NE(std::find(notices.begin(), notices.end(), expected), notices.end()) << step;
  }
  EXPECT_EQ(Commands(), (std::vector<std::string>{"SET_LIGHTING", "SET_GAME_MODE", "WRITE_KEY_MATRIX",
                                                  "SET_LIGHTING"}));
  EXPECT_EQ(host_.cursors, (std::vector<bool>{true, false}));
  EXPECT_EQ(model_->Notice(), u"");
  EXPECT_TRUE(model_->sliders_enabled());
  EXPECT_EQ(state_.device_copy, state_.image);
  EXPECT_EQ(firmware_.Memory().game_mode, edited.game_mode);
  EXPECT_EQ(KeymapImage(), state_.image);
}

TEST_F(WindowAtWork, TheCloseButtonDuringASaveClosesAfterItWithWhatTheKeyboardConfirmed) {
  state_.image.game_mode ^= 1;
  Click(kSave);
  Click(kClose);
  EXPECT_EQ(host_.closes, 0);
  EXPECT_EQ(model_->Notice(), std::u16string(kSavingLabel) + kClosingHint);
  manual_.RunAll();
  EXPECT_EQ(host_.closes, 1);
  EXPECT_EQ(KeymapImage(), state_.device_copy);
  EXPECT_EQ(state_.device_copy.game_mode, state_.image.game_mode);
}

TEST_F(WindowAtWork, AFactoryResetAndAFullRefreshTakeTheirResultsWhenTheyComeBack) {
  state_.image.game_mode ^= 1;
  prompts_.confirm_answers.push_back(true);
  Click(kReturn);
  EXPECT_EQ(model_->Notice(), kResettingLabel);
  EXPECT_TRUE(Commands().empty());
  manual_.RunAll();
  EXPECT_EQ(Commands().front(), "RESTORE_DEFAULTS");
  EXPECT_EQ(state_.device_copy, state_.image);
  EXPECT_EQ(sim::TravellingFields(state_.image), sim::TravellingFields(firmware_.Memory()));

  ClearLog();
  model_->Refresh(RefreshKind::kFull);
  EXPECT_TRUE(host_.opened.empty());  // the offer comes after the read
  EXPECT_EQ(model_->Notice(), kRefreshingLabel);
  manual_.RunAll();
  EXPECT_EQ(Commands(), std::vector<std::string>{"GET_LIGHTING"});
  EXPECT_EQ(host_.opened, std::vector<std::string>{"offer"});
}

TEST_F(WindowAtWork, AKeymapThatCannotBeWrittenIsShownOnceAndInTheNoticeUntilItIsWrittenAgain) {
  const FaultyWriter full(FaultyFile::Step::kFullAfter, 100);
  dir_ = DataDir(temp_.path(), full);
  state_.image.game_mode ^= 1;
  Click(kSave);
  manual_.RunAll();
  state_.image.game_mode ^= 1;
  Click(kSave);
  manual_.RunAll();
  ASSERT_EQ(prompts_.shown.size(), 1u);  // one message for the run of failures
  EXPECT_NE(prompts_.shown[0].text.find("keymap.bin"), std::string::npos);
  EXPECT_NE(prompts_.shown[0].text.find("No space left on device"), std::string::npos);
  EXPECT_EQ(model_->Notice().rfind(u"keymap.bin could not be written: ", 0), 0u);
  EXPECT_FALSE(host_.warnings.empty());

  dir_ = DataDir(temp_.path());
  Click(kCancel);  // writes keymap.bin again
  EXPECT_EQ(model_->Notice(), u"");
  EXPECT_EQ(prompts_.shown.size(), 1u);
}

}  // namespace
}  // namespace vantor
