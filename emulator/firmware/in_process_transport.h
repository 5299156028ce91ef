// A Transport that connects a DeviceLink (and a Listener) straight to a
// Firmware in the same process, with knobs to unplug the keyboard and to spoil
// chosen block reads.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "device/transport.h"
#include "firmware/firmware.h"

namespace vantor::sim {

class InProcessTransport : public Transport {
 public:
  enum class ReadFault {
    kDrop,   // the report is lost: the read reports kTimeout at once
    kShort,  // the read reports kShort with garbage in the buffer
    kLate,   // the read reports kTimeout; the report comes with the next read
    kFail,   // the read reports kFailed; the report comes with the next read
  };

  explicit InProcessTransport(Firmware& firmware) : firmware_(firmware) {}

  // Both handles open (default) or closed: every call then returns kNotOpen.
  void SetConnected(bool connected) { connected_.store(connected); }
  void SetListenerOpen(bool open) { listener_open_.store(open); }
  // Spoils the block read number `ordinal` (0 = the first block read since
  // construction; see reads()).
  void FaultRead(std::size_t ordinal, ReadFault fault);
  std::size_t reads() const;  // block reads made so far

  // Another program holds the keyboard's lock for the next `tries` tries to
  // take it (-1: for good).
  void HoldLockElsewhere(int tries) { held_elsewhere_.store(tries); }
  bool Locked() const { return locked_.load(); }
  // Names for the two nodes, as a real transport has.
  void SetNodeNames(std::string command, std::string listener);

  bool CommandOpen() const override { return connected_.load(); }
  bool ListenerOpen() const override { return connected_.load() && listener_open_.load(); }
  std::string CommandNode() const override;
  std::string ListenerNode() const override;
  IoStatus TryLock() override;
  void Unlock() override { locked_.store(false); }
  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> report) override;
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize> report) override;
  IoStatus Write(std::span<const Byte, kBlockReportSize> report) override;
  IoStatus Read(std::span<Byte, kBlockReportSize> report, std::chrono::milliseconds bound) override;
  IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                        std::chrono::milliseconds bound) override;

 private:
  Firmware& firmware_;
  std::atomic<bool> connected_{true};
  std::atomic<bool> listener_open_{true};
  std::atomic<int> held_elsewhere_{0};
  std::atomic<bool> locked_{false};
  mutable std::mutex mu_;  // guards the fault schedule and the read count
  std::map<std::size_t, ReadFault> faults_;
  std::deque<BlockReport> late_;
  std::size_t reads_ = 0;
  std::string command_node_;   // guarded by mu_
  std::string listener_node_;
};

}  // namespace vantor::sim
