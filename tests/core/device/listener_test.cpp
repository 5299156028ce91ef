// The listener thread: acknowledgements, program-key events, reports of other
// IDs, failing reads and stopping. Runs under the thread sanitizer too; the
// tests wait for conditions, never for time.
#include "device/listener.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "device/commands.h"
#include "device/device_link.h"
#include "device/pacer.h"
#include "firmware/firmware.h"
#include "firmware/in_process_transport.h"

namespace vantor {
namespace {

using namespace std::chrono_literals;

// Spins (yielding) until `done` holds or a generous limit passes.
template <typename Pred>
bool Eventually(Pred done) {
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

// Collects program-key codes as a receiver on another thread would: the
// callback only posts.
class KeyInbox {
 public:
  ProgramKeyFn Poster() {
    return [this](Byte code) {
      std::lock_guard lock(mu_);
      codes_.push_back(code);
      cv_.notify_all();
    };
  }
  // Waits until `code` has arrived; returns everything received so far.
  std::vector<Byte> WaitFor(Byte code) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, 10s, [&] { return std::ranges::find(codes_, code) != codes_.end(); });
    return codes_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Byte> codes_;
};

// A listener handle that delivers the reports a test puts in, one per read.
class ScriptedListenerTransport : public Transport {
 public:
  void Put(const ListenerReport& report) {
    std::lock_guard lock(mu_);
    reports_.push_back(report);
    cv_.notify_all();
  }
  bool CommandOpen() const override { return false; }
  bool ListenerOpen() const override { return true; }
  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize>) override {
    return IoStatus::kNotOpen;
  }
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize>) override { return IoStatus::kNotOpen; }
  IoStatus Write(std::span<const Byte, kBlockReportSize>) override { return IoStatus::kNotOpen; }
  IoStatus Read(std::span<Byte, kBlockReportSize>, std::chrono::milliseconds) override {
    return IoStatus::kNotOpen;
  }
  IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                        std::chrono::milliseconds bound) override {
    if (bound != kListenerBound) wrong_bound_.store(true);
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, bound, [&] { return !reports_.empty(); })) return IoStatus::kTimeout;
    std::ranges::copy(reports_.front(), report.begin());
    reports_.pop_front();
    return IoStatus::kOk;
  }
  // True when a read was asked to wait anything but the listener's bound.
  bool wrong_bound() const { return wrong_bound_.load(); }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<ListenerReport> reports_;
  std::atomic<bool> wrong_bound_{false};
};

TEST(ListenerClassify, KindFourIsAlwaysAnAcknowledgement) {
  struct Case {
    ListenerReport report;
    ListenerEvent event;
  };
  const std::vector<Case> cases = {
      {{4, 4, 0, 0}, ListenerEvent::kAcknowledge},
      {{4, 4, 0x41, 0}, ListenerEvent::kAcknowledge},
      {{4, 4, 0x04, 9}, ListenerEvent::kAcknowledge},
      {{4, 4, 0xFF, 0xFF}, ListenerEvent::kAcknowledge},
      {{4, 1, 0x41, 0}, ListenerEvent::kProgramKey},
      {{4, 0, 0x70, 0}, ListenerEvent::kProgramKey},
      {{4, 0xFF, 0, 0}, ListenerEvent::kProgramKey},
      {{3, 4, 0, 0}, ListenerEvent::kIgnored},  // another collection of the interface
      {{0, 1, 0x41, 0}, ListenerEvent::kIgnored},
  };
  for (const Case& c : cases) {
    AckFlag ack;
    std::vector<Byte> keys;
    EXPECT_EQ(Dispatch(c.report, ack, [&](Byte k) { keys.push_back(k); }), c.event);
    EXPECT_EQ(ack.IsSet(), c.event == ListenerEvent::kAcknowledge);
    EXPECT_EQ(keys.size(), c.event == ListenerEvent::kProgramKey ? 1u : 0u);
    if (!keys.empty()) {
      EXPECT_EQ(keys[0], c.report[2]);
    }
  }
}

TEST(ListenerThread, SortsReportsIntoAcknowledgementsAndKeys) {
  ScriptedListenerTransport transport;
  AckFlag ack;
  KeyInbox inbox;
  RecordingPacer pacer;
  Listener listener(transport, ack, inbox.Poster(), pacer);
  listener.Start();

  transport.Put({3, 4, 0, 0});     // noise that looks like an acknowledgement
  transport.Put({4, 4, 0x41, 0});  // an acknowledgement with a code in byte 2
  transport.Put({4, 1, 0x20, 0});
  transport.Put({4, 0xEE, 0x21, 0});
  EXPECT_EQ(inbox.WaitFor(0x21), (std::vector<Byte>{0x20, 0x21}));
  EXPECT_TRUE(ack.IsSet());

  ack.Clear();
  transport.Put({3, 4, 0, 0});
  transport.Put({4, 1, 0x22, 0});  // a marker after the noise
  EXPECT_EQ(inbox.WaitFor(0x22), (std::vector<Byte>{0x20, 0x21, 0x22}));
  EXPECT_FALSE(ack.IsSet());
  listener.Stop();
  EXPECT_FALSE(listener.Running());
  EXPECT_EQ(listener.reports_read(), 6u);
  EXPECT_FALSE(transport.wrong_bound());
  // Joined: the pacer is ours again. Nothing failed, so the only pause is the exit's.
  EXPECT_EQ(pacer.events(),
            (std::vector<RecordingPacer::Event>{{false, kListenerExitPause}}));
}

TEST(ListenerThread, HearsTheSimulatedKeyboard) {
  sim::Firmware firmware;
  sim::InProcessTransport transport(firmware);
  AckFlag ack;
  KeyInbox inbox;
  RecordingPacer pacer;
  std::mutex trace_mu;
  std::vector<std::string> trace;
  Listener listener(transport, ack, inbox.Poster(), pacer);
  listener.SetTrace([&](const TraceRecord& r) {
    std::lock_guard lock(trace_mu);
    trace.push_back(FormatTraceLine(0, r.kind, r.bytes));
  });
  listener.Start();

  firmware.SetFeature(MakeFeatureReport(static_cast<Byte>(Command::SET_REPORT_RATE), {2}));
  EXPECT_TRUE(Eventually([&] { return ack.IsSet(); }));
  firmware.Noise();
  firmware.Press(0x7B);
  EXPECT_EQ(inbox.WaitFor(0x7B), std::vector<Byte>{0x7B});
  listener.Stop();
  std::lock_guard lock(trace_mu);
  EXPECT_EQ(trace, (std::vector<std::string>{"0.000000 lis INPUT 04 04 00 00",
                                              "0.000000 lis INPUT 03 04 00 00",
                                              "0.000000 lis INPUT 04 01 7B 00"}));
}

TEST(ListenerThread, FailingReadsAreRetriedAfterOneBoundUntilStopped) {
  sim::Firmware firmware;
  sim::InProcessTransport transport(firmware);
  transport.SetListenerOpen(false);
  AckFlag ack;
  RecordingPacer pacer;
  Listener listener(transport, ack, nullptr, pacer);
  listener.Start();
  EXPECT_TRUE(Eventually([&] { return listener.failed_reads() >= 3; }));
  listener.Stop();
  // Joined: the pacer is ours again.
  const auto& events = pacer.events();
  ASSERT_GE(events.size(), 2u);
  for (std::size_t i = 0; i + 1 < events.size(); ++i) EXPECT_EQ(events[i].ms, kListenerBound);
  EXPECT_EQ(events.back().ms, kListenerExitPause);
  EXPECT_FALSE(ack.IsSet());
}

// While its handle fails, the listener says so through the flag (a waiting
// synchronisation hears that no acknowledgement can come); the first read that
// works again clears it.
TEST(ListenerThread, AFailingHandleIsToldToTheSynchronisation) {
  sim::Firmware firmware;
  sim::InProcessTransport transport(firmware);
  transport.SetListenerOpen(false);
  AckFlag ack;
  RecordingPacer pacer;  // the listener's own
  Listener listener(transport, ack, nullptr, pacer);
  listener.Start();
  EXPECT_TRUE(Eventually([&] { return ack.ListenerFailure() == ENODEV; }));
  transport.SetListenerOpen(true);
  EXPECT_TRUE(Eventually([&] { return ack.ListenerFailure() == 0; }));
  listener.Stop();
}

// The link and the listener on their own threads, as the program runs them:
// the acknowledgements the listener hears release the synchronisation's waits,
// and a program key pressed meanwhile reaches the receiver without holding
// them up.
TEST(ListenerThread, ReleasesTheWaitsOfASynchronisation) {
  sim::Firmware firmware;
  sim::InProcessTransport transport(firmware);
  SleepingPacer link_pacer;
  DeviceLink link(transport, link_pacer);
  KeyInbox inbox;
  SleepingPacer listener_pacer;
  Listener listener(transport, link.ack(), inbox.Poster(), listener_pacer);
  listener.Start();

  ConfigState state;
  FirmwareVersion version;
  ASSERT_TRUE(link.StartupReadBack(state, version).ok);
  state.image.game_mode ^= 1;
  state.image.macro_slots[7][100] ^= 1;
  state.image.win_lock = 1;
  firmware.Press(0x5B);
  const Status status = link.Synchronise(state);
  EXPECT_TRUE(status.ok) << status.error;
  EXPECT_EQ(state.device_copy, state.image);
  EXPECT_EQ(firmware.Memory(), sim::TravellingFields(state.image));
  EXPECT_EQ(inbox.WaitFor(0x5B), std::vector<Byte>{0x5B});
  listener.Stop();
}

TEST(ListenerThread, StopLeavesWithinOneBoundAndCanStartAgain) {
  sim::Firmware firmware;
  sim::InProcessTransport transport(firmware);
  AckFlag ack;
  KeyInbox inbox;
  SleepingPacer pacer;
  Listener listener(transport, ack, inbox.Poster(), pacer);
  for (int round = 0; round < 2; ++round) {
    listener.Start();
    listener.Start();  // a second start while running does nothing
    firmware.Press(static_cast<Byte>(0x30 + round));
    inbox.WaitFor(static_cast<Byte>(0x30 + round));
    const auto begin = std::chrono::steady_clock::now();
    listener.Stop();
    // One 200 ms bound and the 10 ms exit pause, with a wide margin for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    EXPECT_FALSE(listener.Running());
  }
  listener.Stop();  // stopping a stopped listener is harmless
}

}  // namespace
}  // namespace vantor
