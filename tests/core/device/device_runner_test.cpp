// The device runners: the device thread against the simulated keyboard in
// process, with a poster that stands for the user-interface thread's event
// queue (the test thread drains it); and the inline runner's order.
#include "device/device_runner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/listener.h"
#include "device/pacer.h"
#include "firmware/firmware.h"
#include "firmware/in_process_transport.h"

namespace vantor {
namespace {

// The user-interface thread's queue: any thread posts, the test thread runs.
class PostedCalls {
 public:
  void Post(std::function<void()> call) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    ready_.notify_one();
  }
  // Waits for the next call and runs it.
  void RunOne() {
    std::function<void()> call;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return !calls_.empty(); });
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> calls_;
};

class DeviceThreadTest : public ::testing::Test {
 protected:
  DeviceThreadTest() {
    // The keyboard's acknowledgements reach the link at every pause (on the
    // device thread), as the listener would hand them over.
    pacer_.SetHook([this] {
      while (auto report = firmware_.TakeListener()) Dispatch(*report, link_.ack(), [](Byte) {});
    });
  }

  // Runs posted calls until nothing is queued or running.
  void Settle() {
    while (runner_.Busy()) posted_.RunOne();
  }

  sim::Firmware firmware_{FirmwareVersion{2, 7}};
  sim::InProcessTransport transport_{firmware_};
  RecordingPacer pacer_;  // the device thread's alone
  DeviceLink link_{transport_, pacer_};
  PostedCalls posted_;
  DeviceThread runner_{link_, [this](std::function<void()> call) { posted_.Post(std::move(call)); }};
};

TEST_F(DeviceThreadTest, RunsInOrderAndEachDoneBeforeTheNextWork) {
  std::vector<std::string> order;  // touched by the work and the dones in turn
  auto op = [&](const std::string& name, std::function<void()> then = {}) {
    return DeviceRunner::Operation{u"op", [&order, name](const DeviceRunner::Progress&) { order.push_back(name); },
                                   [&order, name, then] {
                                     order.push_back(name + " done");
                                     if (then) then();
                                   }};
  };
  runner_.Submit(op("a", [&] { runner_.Submit(op("c")); }));
  runner_.Submit(op("b"));
  EXPECT_TRUE(runner_.Busy());
  Settle();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a done", "b", "b done", "c", "c done"}));
  EXPECT_FALSE(runner_.Busy());
  EXPECT_TRUE(runner_.Activity().empty());
}

TEST_F(DeviceThreadTest, SaveReachesTheKeyboardWithItsProgress) {
  ConfigState state;
  FirmwareVersion version;
  ASSERT_TRUE(link_.StartupReadBack(state, version).ok);
  state.image.game_mode ^= 1;
  state.image.key_matrix[20] ^= 0x01;

  std::vector<std::u16string> activities;
  runner_.SetObserver([&] { activities.push_back(runner_.Activity()); });
  Status result = Status::Failed("not run");
  runner_.Submit({u"Saving\u2026",
                  [&](const DeviceRunner::Progress& progress) { result = link_.Synchronise(state, progress); },
                  {}});
  Settle();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(firmware_.Memory().game_mode, state.image.game_mode);
  EXPECT_EQ(state.device_copy, state.image);
  // Opening the lighting frame, game mode, key matrix, closing it.
  const std::vector<std::u16string> expected = {u"Saving\u2026",        u"Saving\u2026 1 of 4",
                                                u"Saving\u2026 2 of 4", u"Saving\u2026 3 of 4",
                                                u"Saving\u2026 4 of 4", u""};
  EXPECT_EQ(activities, expected);
}

TEST_F(DeviceThreadTest, StopEndsTheWorkAtACommandBoundaryAndTheNextRunsAsUsual) {
  // The keyboard never confirms: the save waits for its acknowledgement until
  // it is stopped.
  firmware_.SetSilent(true);
  ConfigState state;
  state.image.game_mode = 1;
  std::atomic<bool> waiting{false};
  // Its first pause holds the device thread until the stop is asked for.
  pacer_.SetHook([&] {
    if (waiting.exchange(true)) return;
    while (!link_.stop_requested()) std::this_thread::yield();
  });
  Status saved;
  bool save_done = false;
  runner_.Submit({u"Saving\u2026", [&](const DeviceRunner::Progress&) { saved = link_.Synchronise(state); },
                  [&] { save_done = true; }});
  Status read = Status::Failed("not run");
  SettingsImage image;
  runner_.Submit({u"Reading\u2026", [&](const DeviceRunner::Progress&) { read = link_.ReadAll(image); }, {}});
  while (!waiting.load()) std::this_thread::yield();

  runner_.StopAndWait();  // returns once the work has ended
  EXPECT_FALSE(save_done);  // its done comes through the queue
  const std::size_t reads_after_stop = transport_.reads();
  Settle();
  EXPECT_TRUE(save_done);
  EXPECT_TRUE(saved.stopped()) << saved.error;
  EXPECT_NE(state.device_copy, state.image);
  EXPECT_TRUE(read.ok) << read.error;  // the stop does not outlive its operation
  EXPECT_GT(transport_.reads(), reads_after_stop);
}

TEST_F(DeviceThreadTest, ShutdownDropsWhatIsQueuedAndJoins) {
  int works = 0;
  int dones = 0;
  auto op = [&] {
    return DeviceRunner::Operation{u"op", [&](const DeviceRunner::Progress&) { ++works; }, [&] { ++dones; }};
  };
  runner_.Submit(op());
  runner_.Submit(op());
  runner_.Shutdown();
  runner_.Submit(op());
  EXPECT_LE(works, 1);  // at most the one already handed over
  EXPECT_EQ(dones, 0);  // nothing posted runs after the end
}

TEST(InlineRunnerTest, AFollowUpRunsAfterWhatWasQueuedBeforeIt) {
  sim::Firmware firmware;
  sim::InProcessTransport transport{firmware};
  RecordingPacer pacer;
  DeviceLink link{transport, pacer};
  InlineRunner runner{link};
  std::vector<std::string> order;
  bool busy_in_done = true;
  runner.Submit({u"a", [&](const DeviceRunner::Progress& progress) {
                   order.push_back("a");
                   progress(1, 2);
                   const std::u16string activity = runner.Activity();
                   order.push_back(std::string(activity.begin(), activity.end()));
                 },
                 [&] {
                   busy_in_done = runner.Busy();
                   runner.Submit({u"b", [&](const DeviceRunner::Progress&) { order.push_back("b"); }, {}});
                   order.push_back("a done");
                 }});
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a 1 of 2", "a done", "b"}));
  EXPECT_FALSE(busy_in_done);  // the result is taken over with the gate open
  EXPECT_FALSE(runner.Busy());
}

}  // namespace
}  // namespace vantor
