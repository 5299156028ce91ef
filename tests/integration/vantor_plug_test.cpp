// vantor (offscreen) with the simulated keyboard coming and going: an unplug
// closes both handles and puts the notice up; a plug reads the keyboard in
// the arrival's order and refreshes twice; a simulator started again with
// another memory is read and saved; SIGTERM ends the program with 0.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "firmware/firmware.h"
#include "format/settings_image.h"
#include "harness/sim_harness.h"
#include "support/fuse.h"
#include "harness/temp_dir.h"
#include "harness/vantor_process.h"
#include "windows/log_lines.h"

#ifdef VANTOR_APP_PATH

namespace vantor {
namespace {

namespace fs = std::filesystem;
using apptest::CommandCodes;
using apptest::VantorProcess;
using apptest::WaitUntil;
using simtest::SimKeyboard;

constexpr char kRemoved[] = "DBT_DEVICEREMOVECOMPLETE";
constexpr char kNoKeyboardNotice[] = "notice: No Gaming Keyboard Detected!";

// What an arrival sends to a keyboard whose two handles were closed:
// GET_DEVICE_INFO, the read all (SET_GAME_MODE 1, GET_LIGHTING, the palette,
// game mode, report rate, response time, key matrix, key bitmap, 32 macros,
// 5 colour tables), the colour tables once more, then one refresh for each
// handle (GET_LIGHTING each).
std::vector<std::string> ArrivalCodes() {
  std::vector<std::string> codes = {"80", "09", "88"};
  codes.insert(codes.end(), 7, "94");
  for (const char* code : {"89", "81", "84", "8D", "8E"}) codes.push_back(code);
  codes.insert(codes.end(), 32, "91");
  codes.insert(codes.end(), 10, "92");
  codes.insert(codes.end(), {"88", "88"});
  return codes;
}

class VantorPlugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VANTOR_REQUIRE_FUSE();
    sim_ = std::make_unique<SimKeyboard>(std::vector<std::string>{"--state", (Scratch() / "first.state").string()});
    ASSERT_TRUE(sim_->Started()) << sim_->error();
    fs::create_directories(data_dir());
    vantor_ = std::make_unique<VantorProcess>(apptest::VantorRun{
        .argv = {VANTOR_APP_PATH, "--sysroot", sim_->mount().string(), "--data-dir", data_dir().string()},
        .log = sim_->scratch() / "vantor.log",
        .runtime_dir = apptest::MakeRuntimeDir(sim_->scratch() / "xdg")});
    ASSERT_TRUE(vantor_->WaitForLog(log_lines::kSettingsTakenOver)) << vantor_->Log();
  }
  void TearDown() override {
    if (!vantor_) return;
    vantor_->Signal(SIGTERM);
    EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
  }

  fs::path Scratch() const { return scratch_.path(); }
  fs::path data_dir() const { return sim_->scratch() / "data"; }
  std::size_t OpenHandles() const { return apptest::OpenFilesBelow(vantor_->pid(), sim_->mount()).size(); }

  SettingsImage KeymapImage() const {
    SettingsImage image{};
    std::ifstream in(data_dir() / "keymap.bin", std::ios::binary);
    in.read(reinterpret_cast<char*>(image.bytes().data()), kSettingsImageSize);
    return image;
  }

  TempDir scratch_{"vantor-plug"};
  std::unique_ptr<SimKeyboard> sim_;
  std::unique_ptr<VantorProcess> vantor_;
};

TEST_F(VantorPlugTest, UnplugClosesTheHandlesAndPlugReadsTheKeyboardInTheArrivalsOrder) {
  EXPECT_EQ(OpenHandles(), 2u);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    sim_->Control("unplug");
    ASSERT_TRUE(WaitUntil([&] { return vantor_->LogCount(kRemoved) == round; })) << vantor_->Log();
    EXPECT_EQ(vantor_->LogCount(kNoKeyboardNotice), round);
    EXPECT_EQ(OpenHandles(), 0u);

    const std::size_t before = sim_->TraceLines().size();
    sim_->Control("plug");
    const std::vector<std::string> expected = ArrivalCodes();
    ASSERT_TRUE(WaitUntil([&] { return CommandCodes(sim_->TraceLines(), before).size() >= expected.size(); }))
        << vantor_->Log();
    EXPECT_TRUE(WaitUntil([&] { return OpenHandles() == 2u; }));
    EXPECT_EQ(CommandCodes(sim_->TraceLines(), before), expected);
    EXPECT_EQ(vantor_->LogCount(kRemoved), round) << "one removal per unplug";
  }
}

TEST_F(VantorPlugTest, ASimulatorStartedAgainWithAnotherMemoryIsReadAndSaved) {
  // Another keyboard's memory, made by a simulator of its own.
  const fs::path other_state = Scratch() / "other.state";
  {
    SimKeyboard other({"--state", other_state.string()});
    ASSERT_TRUE(other.Started()) << other.error();
    ASSERT_EQ(other.Ctl({"set", "lighting", "--effect", "6", "--speed", "3", "--brightness", "41"}).status, 0);
    ASSERT_EQ(other.Ctl({"set", "report-rate", "0"}).status, 0);
    ASSERT_TRUE(other.Stop());
  }
  ASSERT_NE(sim::TravellingFields(KeymapImage()).lighting.brightness, 41);

  // The keyboard goes (its simulator ends) and another comes in its place.
  ASSERT_TRUE(sim_->Stop());
  ASSERT_TRUE(vantor_->WaitForLog(kRemoved)) << vantor_->Log();
  ASSERT_TRUE(sim_->Restart({"--state", other_state.string()})) << sim_->error();
  const SettingsImage memory = sim_->Memory();
  ASSERT_EQ(memory.lighting.brightness, 41);
  EXPECT_TRUE(WaitUntil([&] { return sim::TravellingFields(KeymapImage()) == sim::TravellingFields(memory); }))
      << vantor_->Log();
  EXPECT_TRUE(WaitUntil([&] { return OpenHandles() == 2u; }));
}

}  // namespace
}  // namespace vantor

#endif  // VANTOR_APP_PATH
