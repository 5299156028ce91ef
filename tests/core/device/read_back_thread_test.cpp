// The start-up read-back on its own thread against the simulated keyboard in
// process: the result lands in the private copy and is handed over after the
// join; a stop request leaves nothing to take over; the owner going away
// stops and joins.
#include "device/read_back_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "device/pacer.h"
#include "device/trace.h"
#include "firmware/firmware.h"
#include "firmware/in_process_transport.h"

namespace vantor {
namespace {

class ReadBackThreadTest : public ::testing::Test {
 protected:
  std::unique_ptr<ConfigState> LoadedState() {
    auto state = std::make_unique<ConfigState>();
    state->image.reserved_0[3] = 0x5A;  // as keymap.bin gave it: no keyboard region
    state->image.game_mode = 7;
    state->key_table.records[4].kind = 2;
    state->TakeDeviceCopy();
    return state;
  }

  sim::Firmware firmware_{FirmwareVersion{3, 4}};
  sim::InProcessTransport transport_{firmware_};
  RecordingPacer pacer_;  // used by the read-back thread alone
  DeviceLink link_{transport_, pacer_};
  std::atomic<int> done_calls_{0};
};

TEST_F(ReadBackThreadTest, ReadsIntoThePrivateCopyAndHandsItOver) {
  ReadBackThread thread;
  auto loaded = LoadedState();
  const ConfigState& original = *loaded;
  ASSERT_TRUE(thread.Start(link_, std::make_unique<ConfigState>(original), {}, [this] { ++done_calls_; }));
  EXPECT_FALSE(thread.Start(link_, LoadedState(), {}, {}));  // once per object

  std::optional<ReadBackThread::Result> result = thread.Finish();
  ASSERT_TRUE(result);
  EXPECT_EQ(done_calls_.load(), 1);
  EXPECT_FALSE(thread.Running());
  EXPECT_TRUE(result->status.ok) << result->status.error;
  EXPECT_FALSE(result->stopped);
  EXPECT_EQ(result->version, (FirmwareVersion{3, 4}));
  EXPECT_EQ(sim::TravellingFields(result->state->image), sim::TravellingFields(firmware_.Memory()));
  EXPECT_EQ(result->state->image.reserved_0[3], 0x5A);
  EXPECT_EQ(result->state->device_copy, result->state->image);
  EXPECT_EQ(result->state->key_table, original.key_table);
  // The loaded state itself was never touched.
  EXPECT_EQ(loaded->image.game_mode, 7);
  EXPECT_FALSE(thread.Finish());  // taken
}

TEST_F(ReadBackThreadTest, StopBeforeItReadsLeavesNothingToTakeOver) {
  ReadBackThread thread;
  thread.RequestStop();
  ASSERT_TRUE(thread.Start(link_, LoadedState(), {}, [this] { ++done_calls_; }));
  std::optional<ReadBackThread::Result> result = thread.Finish();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->stopped);
  EXPECT_EQ(result->state->image.game_mode, 7);
  EXPECT_EQ(done_calls_.load(), 1);
  EXPECT_TRUE(pacer_.events().empty());  // no command was sent
}

TEST_F(ReadBackThreadTest, StopDuringTheReadEndsItBetweenCommands) {
  ReadBackThread thread;
  int commands_after_stop = -1;
  link_.SetTrace([&](const TraceRecord& record) {
    if (record.kind == TraceKind::kSetFeature && commands_after_stop >= 0) ++commands_after_stop;
  });
  // The first pause of the read (after its opening command) asks it to stop.
  pacer_.SetHook([&] {
    if (commands_after_stop < 0) {
      thread.RequestStop();
      commands_after_stop = 0;
    }
  });
  ASSERT_TRUE(thread.Start(link_, LoadedState(), {}, [this] { ++done_calls_; }));
  std::optional<ReadBackThread::Result> result = thread.Finish();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->stopped);
  EXPECT_TRUE(result->status.stopped()) << result->status.error;
  EXPECT_LE(commands_after_stop, 1);  // at most the command already under way
  EXPECT_EQ(done_calls_.load(), 1);
}

TEST_F(ReadBackThreadTest, WithoutAKeyboardItEndsWithTheReason) {
  transport_.SetConnected(false);
  ReadBackThread thread;
  ASSERT_TRUE(thread.Start(link_, LoadedState(), {1, 0}, {}));
  std::optional<ReadBackThread::Result> result = thread.Finish();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->status.ok);
  EXPECT_EQ(result->version, (FirmwareVersion{1, 0}));
}

TEST_F(ReadBackThreadTest, DestructionStopsAndJoins) {
  auto thread = std::make_unique<ReadBackThread>();
  ASSERT_TRUE(thread->Start(link_, LoadedState(), {}, [this] { ++done_calls_; }));
  thread.reset();  // must neither hang nor leave the thread running
  EXPECT_EQ(done_calls_.load(), 1);
  EXPECT_FALSE(ReadBackThread().Finish());  // never started
}

}  // namespace
}  // namespace vantor
