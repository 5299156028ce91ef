// How close the device link comes to the pauses the keyboard needs: read all,
// a synchronisation of every region, one of a single macro slot and the
// sending of one `vantorctl key set` (the key's action and its enable bit),
// through
// the real hidraw backend and the simulated keyboard mounted with FUSE, with
// immediate acknowledgements. For each: the wall time, the sum of the pauses
// the link asked its pacer for (the protocol's fixed pauses and the 10 ms
// acknowledgement polls), and their ratio. Then the CPU time an idle listener
// costs over 10 s.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "commands/edits.h"
#include "commands/working_configuration.h"
#include "device/device_link.h"
#include "device/listener.h"
#include "device/pacer.h"
#include "harness/sim_harness.h"
#include "platform/linux/discovery.h"
#include "platform/linux/hidraw_transport.h"
#include "platform/linux/timer_slack.h"

namespace vantor {
namespace {

using Clock = std::chrono::steady_clock;
using namespace hidraw;

constexpr int kRuns = 5;
constexpr auto kIdleTime = std::chrono::seconds(10);

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sleeps as the real pacer does, and keeps what it was asked for and how long
// the sleeps really took.
class MeasuringPacer : public Pacer {
 public:
  void Pause(std::chrono::milliseconds duration) override {
    const auto start = Clock::now();
    inner_.Pause(duration);
    slept_ms += MsSince(start);
  }
  void Yield() override {
    const auto start = Clock::now();
    inner_.Yield();
    slept_ms += MsSince(start);
  }
  std::chrono::steady_clock::time_point Now() const override { return inner_.Now(); }
  double requested_ms() const { return static_cast<double>(inner_.requested().count()); }
  void Reset() {
    inner_.ResetRequested();
    slept_ms = 0;
  }
  double slept_ms = 0;

 private:
  SleepingPacer inner_;
};

// The time spent inside the transport's calls (the transfers themselves).
class MeasuringTransport : public Transport {
 public:
  explicit MeasuringTransport(Transport& inner) : inner_(inner) {}
  bool CommandOpen() const override { return inner_.CommandOpen(); }
  bool ListenerOpen() const override { return inner_.ListenerOpen(); }
  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> r) override {
    return Timed([&] { return inner_.SetFeature(r); });
  }
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize> r) override {
    return Timed([&] { return inner_.GetFeature(r); });
  }
  IoStatus Write(std::span<const Byte, kBlockReportSize> r) override {
    return Timed([&] { return inner_.Write(r); });
  }
  IoStatus Read(std::span<Byte, kBlockReportSize> r, std::chrono::milliseconds bound) override {
    return Timed([&] { return inner_.Read(r, bound); });
  }
  IoStatus ReadListener(std::span<Byte, kListenerReportSize> r,
                        std::chrono::milliseconds bound) override {
    return inner_.ReadListener(r, bound);
  }
  double io_ms = 0;
  int transfers = 0;

 private:
  template <typename Fn>
  IoStatus Timed(Fn&& fn) {
    const auto start = Clock::now();
    const IoStatus status = fn();
    io_ms += MsSince(start);
    ++transfers;
    return status;
  }
  Transport& inner_;
};

struct Sample {
  double wall_ms;
  double paused_ms;
  double slept_ms;
  double io_ms;
  int transfers;
  double ratio() const { return wall_ms / paused_ms; }
};

template <typename Fn>
Sample Measure(MeasuringPacer& pacer, MeasuringTransport& transport, Fn&& operation) {
  pacer.Reset();
  transport.io_ms = 0;
  transport.transfers = 0;
  const auto start = Clock::now();
  operation();
  return {MsSince(start), pacer.requested_ms(), pacer.slept_ms, transport.io_ms,
          transport.transfers};
}

void Report(const char* name, std::vector<Sample> samples) {
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.ratio() < b.ratio(); });
  const Sample& median = samples[samples.size() / 2];
  std::printf("%-28s wall %7.1f ms  pauses %7.1f ms  ratio %.3f  (best %.3f, worst %.3f of %zu)%s\n",
              name, median.wall_ms, median.paused_ms, median.ratio(), samples.front().ratio(),
              samples.back().ratio(), samples.size(), median.ratio() <= 1.05 ? "" : "  ABOVE 1.05");
  std::printf("%-28s   of the %.1f ms beyond the pauses: %d transfers %.1f ms, sleeps overran "
              "%.1f ms\n",
              "", median.wall_ms - median.paused_ms, median.transfers, median.io_ms,
              median.slept_ms - median.paused_ms);
}

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Every region of the image differs from `base`.
SettingsImage ChangeEverything(const SettingsImage& base, Byte salt) {
  SettingsImage image = base;
  image.report_rate = static_cast<Byte>((base.report_rate + 1) % 4);
  image.response_time = static_cast<Byte>(base.response_time % 10 + 1);
  image.game_mode = base.game_mode ? 0 : 1;
  image.lighting.brightness = static_cast<Byte>((base.lighting.brightness + 1) % 51);
  for (auto& colour : image.palette) colour[0] ^= salt;
  for (std::size_t i = 0; i < kKeyMatrixSize; ++i) image.key_matrix[i] ^= salt;
  image.key_bitmap[5] ^= salt;
  for (auto& slot : image.macro_slots) slot[10] ^= salt;
  for (auto& table : image.key_colour_tables) table[20] ^= salt;
  return image;
}

int Run() {
  TightenTimerSlack();  // as vantorctl does
  if (const std::string why = simtest::FuseUnavailable(); !why.empty()) {
    std::cerr << "bench: needs FUSE for the simulated keyboard: " << why << "\n";
    return 1;
  }
  simtest::SimKeyboard sim;
  if (!sim.Started()) {
    std::cerr << "bench: " << sim.error() << "\n";
    return 1;
  }
  const auto nodes = ListHidrawNodes(sim.mount());
  OpenedNode command = OpenFirst(nodes, NodeRole::kCommand);
  OpenedNode listener_node = OpenFirst(nodes, NodeRole::kListener);
  if (command.status != OpenStatus::kOpened || listener_node.status != OpenStatus::kOpened) {
    std::cerr << "bench: " << DescribeOpenFailure(command, NodeRole::kCommand) << "\n";
    return 1;
  }
  HidrawTransport transport(std::move(command.fd), command.path, std::move(listener_node.fd),
                            listener_node.path);
  MeasuringTransport measured(transport);
  MeasuringPacer pacer;
  SleepingPacer listener_pacer;
  DeviceLink link(measured, pacer);
  Listener listener(transport, link.ack(), [](Byte) {}, listener_pacer);
  listener.Start();

  std::printf("vantor bench: real hidraw backend, simulated keyboard on %s\n",
              sim.mount().c_str());
  ConfigState state;
  std::vector<Sample> read_all, full_sync, one_slot;
  for (int run = 0; run < kRuns; ++run) {
    read_all.push_back(Measure(pacer, measured, [&] {
      if (Status s = link.ReadAll(state.image); !s) std::cerr << "read all: " << s.error << "\n";
    }));
  }
  state.TakeDeviceCopy();
  for (int run = 0; run < kRuns; ++run) {
    state.image = ChangeEverything(state.device_copy, static_cast<Byte>(0x11 + run));
    full_sync.push_back(Measure(pacer, measured, [&] {
      if (Status s = link.Synchronise(state); !s) std::cerr << "synchronise: " << s.error << "\n";
    }));
  }
  for (int run = 0; run < kRuns; ++run) {
    state.image.macro_slots[7][run] ^= 0xA5;
    one_slot.push_back(Measure(pacer, measured, [&] {
      if (Status s = link.Synchronise(state); !s) std::cerr << "synchronise: " << s.error << "\n";
    }));
  }
  // One key set at a time, as vantorctl makes it: the key's matrix entry and
  // its enable bit change, and only their two regions are sent.
  std::vector<Sample> key_set;
  WorkingConfiguration working{DataDir(sim.scratch())};
  working.state() = state;
  for (int run = 0; run < kRuns; ++run) {
    const bool odd = run % 2 != 0;
    if (!KeySet("Caps", odd ? "key:B" : "key:LCtrl", odd)(working).ok) std::cerr << "key set refused\n";
    const ChangeMarks marks = CompareRegions(working.state().image, working.state().device_copy);
    const bool others = marks.lighting || marks.palette || marks.game_mode || marks.report_rate ||
                        marks.response_time ||
                        std::ranges::any_of(marks.macro_slot, [](bool b) { return b; }) ||
                        std::ranges::any_of(marks.colour_table, [](bool b) { return b; });
    if (others || !marks.key_matrix) {
      std::cerr << "key set: not just the key matrix and bitmap differ\n";
    }
    key_set.push_back(Measure(pacer, measured, [&] {
      if (Status s = working.Send(link); !s) std::cerr << "key set: " << s.error << "\n";
    }));
  }
  Report("read all", read_all);
  Report("synchronise every region", full_sync);
  Report("synchronise one macro slot", one_slot);
  Report("key set (matrix and bitmap)", key_set);

  // The listener alone, waiting for reports that do not come.
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  std::this_thread::sleep_for(kIdleTime);
  const std::chrono::duration<double> elapsed = Clock::now() - start;
  getrusage(RUSAGE_SELF, &after);
  const double cpu = CpuSeconds(after) - CpuSeconds(before);
  std::printf("idle listener                %.3f s CPU over %.1f s = %.3f%% of one core%s\n", cpu,
              elapsed.count(), 100.0 * cpu / elapsed.count(),
              100.0 * cpu / elapsed.count() < 1.0 ? "" : "   ABOVE 1%");
  listener.Stop();
  return 0;
}

}  // namespace
}  // namespace vantor

int main() { return vantor::Run(); }
