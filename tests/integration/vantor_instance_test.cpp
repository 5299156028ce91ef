// One vantor per user, with the real program: a later start ends with 0 and
// brings the first one's window up; a first one killed with SIGKILL is taken
// over; of two started at once one stays; SIGTERM and SIGINT end it with 0.
// Offscreen, without a keyboard; each test has a runtime folder of its own.
#include <signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/temp_dir.h"
#include "harness/vantor_process.h"
#include "windows/log_lines.h"

#ifdef VANTOR_APP_PATH

namespace vantor {
namespace {

namespace fs = std::filesystem;
using apptest::VantorProcess;
using apptest::WaitUntil;


class VantorInstanceTest : public ::testing::Test {
 protected:
  VantorInstanceTest() {
    fs::create_directories(empty_);
    fs::create_directories(data_);
  }

  std::unique_ptr<VantorProcess> Start() {
    const fs::path log = temp_.path() / ("vantor" + std::to_string(starts_++) + ".log");
    return std::make_unique<VantorProcess>(apptest::VantorRun{
        .argv = {VANTOR_APP_PATH, "--sysroot", empty_.string(), "--data-dir", data_.string()},
        .log = log,
        .runtime_dir = runtime_});
  }

  TempDir temp_{"vantor-instance"};
  fs::path runtime_ = apptest::MakeRuntimeDir(temp_.path() / "xdg");
  fs::path empty_ = temp_.path() / "no-keyboard";
  fs::path data_ = temp_.path() / "data";
  int starts_ = 0;
};

TEST_F(VantorInstanceTest, ALaterStartEndsWithZeroAndTheFirstShowsItsWindow) {
  auto first = Start();
  ASSERT_TRUE(first->WaitForLog(log_lines::kNoKeyboardAtStart)) << first->Log();
  for (int i = 1; i <= 2; ++i) {
    auto later = Start();
    EXPECT_EQ(later->WaitExit(), 0) << later->Log();
    EXPECT_EQ(later->Log(), "") << "a later start says nothing";
    EXPECT_TRUE(WaitUntil([&] { return first->LogCount(log_lines::kLaterStartAsked) == i; })) << first->Log();
  }
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    auto process = number == SIGTERM ? std::move(first) : Start();
    ASSERT_TRUE(process->WaitForLog(log_lines::kNoKeyboardAtStart)) << process->Log();
    process->Signal(number);
    EXPECT_EQ(process->WaitExit(), 0) << process->Log();
  }
}

TEST_F(VantorInstanceTest, AFirstKilledWithSigkillIsTakenOver) {
  auto killed = Start();
  ASSERT_TRUE(killed->WaitForLog(log_lines::kNoKeyboardAtStart)) << killed->Log();
  killed->Signal(SIGKILL);
  ASSERT_EQ(killed->WaitExit(), 128 + SIGKILL);

  // Its lock and its socket are left behind.
  auto heir = Start();
  ASSERT_TRUE(heir->WaitForLog(log_lines::kNoKeyboardAtStart)) << heir->Log();
  auto later = Start();
  EXPECT_EQ(later->WaitExit(), 0) << later->Log();
  EXPECT_TRUE(heir->WaitForLog(log_lines::kLaterStartAsked)) << heir->Log();
  heir->Signal(SIGTERM);
  EXPECT_EQ(heir->WaitExit(), 0) << heir->Log();
}

TEST_F(VantorInstanceTest, OfTwoStartedAtOnceOneStays) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto a = Start();
    auto b = Start();
    int status_a = -1;
    int status_b = -1;
    // One of them ends, with 0; the other runs on and is asked for its window.
    ASSERT_TRUE(WaitUntil([&] { return a->Ended(status_a) || b->Ended(status_b); }));
    std::unique_ptr<VantorProcess>& stays = status_a == -1 ? a : b;
    EXPECT_EQ(std::max(status_a, status_b), 0);
    EXPECT_TRUE(stays->WaitForLog(log_lines::kLaterStartAsked)) << stays->Log();
    int status = -1;
    EXPECT_FALSE(stays->Ended(status)) << stays->Log();
    stays->Signal(SIGTERM);
    EXPECT_EQ(stays->WaitExit(), 0) << stays->Log();
  }
}

}  // namespace
}  // namespace vantor

#endif  // VANTOR_APP_PATH
