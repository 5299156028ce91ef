/*
 * Forwards each Transport call to the Firmware once it has checked that the node is open. It adds
 * two test hooks: faults scheduled by the ordinal of each block read, and a countdown of lock
 * attempts that fail as if another program held the lock. A block read first delivers any report
 * held back by an earlier kLate or kFail fault, then applies its own scheduled fault, and
 * otherwise waits on the firmware. mu_ guards the fault schedule, the held-back reports, the read
 * counter and the node names; the lock state lives in atomics.
 */
#include "firmware/in_process_transport.h"

#include <algorithm>
#include <cerrno>

namespace vantor::sim {

namespace {
constexpr Byte kGarbage = 0xEE;  // what a short read leaves in the buffer
}

// A second fault for the same ordinal replaces the first; a fault for an ordinal already passed
// never fires.
void InProcessTransport::FaultRead(std::size_t ordinal, ReadFault fault) {
  std::lock_guard lock(mu_);
  faults_[ordinal] = fault;
}

std::size_t InProcessTransport::reads() const {
  std::lock_guard lock(mu_);
  return reads_;
}

void InProcessTransport::SetNodeNames(std::string command, std::string listener) {
  std::lock_guard lock(mu_);
  command_node_ = std::move(command);
  listener_node_ = std::move(listener);
}

std::string InProcessTransport::CommandNode() const {
  std::lock_guard lock(mu_);
  return command_node_;
}

std::string InProcessTransport::ListenerNode() const {
  std::lock_guard lock(mu_);
  return listener_node_;
}

IoStatus InProcessTransport::TryLock() {
  if (!CommandOpen()) return IoStatus::kNotOpen;
  // Compare-exchange decrements the count, so concurrent tries each use up exactly one; on failure
  // it reloads held and the loop retries. A negative count fails every try and is never changed.
  // Example: HoldLockElsewhere(2) fails two tries, and the third finds zero and takes the lock.
  int held = held_elsewhere_.load();
  while (held != 0) {
    if (held < 0 || held_elsewhere_.compare_exchange_weak(held, held - 1)) {
      return IoStatus(IoStatus::kFailed, EWOULDBLOCK);
    }
  }
  locked_.store(true);
  return IoStatus::kOk;
}

IoStatus InProcessTransport::SetFeature(std::span<const Byte, kFeatureReportSize> report) {
  if (!CommandOpen()) return IoStatus::kNotOpen;
  firmware_.SetFeature(report);
  return IoStatus::kOk;
}

IoStatus InProcessTransport::GetFeature(std::span<Byte, kFeatureReportSize> report) {
  if (!CommandOpen()) return IoStatus::kNotOpen;
  const FeatureReport answer = firmware_.GetFeature();
  std::ranges::copy(answer, report.begin());
  return IoStatus::kOk;
}

IoStatus InProcessTransport::Write(std::span<const Byte, kBlockReportSize> report) {
  if (!CommandOpen()) return IoStatus::kNotOpen;
  firmware_.Write(report);
  return IoStatus::kOk;
}

IoStatus InProcessTransport::Read(std::span<Byte, kBlockReportSize> report,
                                  std::chrono::milliseconds bound) {
  if (!CommandOpen()) return IoStatus::kNotOpen;
  std::optional<ReadFault> fault;
  std::optional<BlockReport> late;
  {
    std::lock_guard lock(mu_);
    // Every call counts, including ones that deliver a held-back report, so FaultRead ordinals
    // count calls to Read rather than reports.
    if (auto it = faults_.find(reads_++); it != faults_.end()) {
      fault = it->second;
      faults_.erase(it);
    }
    // A held-back report is delivered only by a read without its own fault; a faulted read leaves
    // it queued.
    if (!fault && !late_.empty()) {
      late = late_.front();
      late_.pop_front();
    }
  }
  if (late) {
    std::ranges::copy(*late, report.begin());
    return IoStatus::kOk;
  }
  if (fault) {
    // The keyboard sent the report; it is lost, spoilt or held up on the way.
    const std::optional<BlockReport> sent = firmware_.TakeRead();
    switch (*fault) {
      case ReadFault::kDrop: return IoStatus::kTimeout;  // as if the bound ran out
      case ReadFault::kShort: std::ranges::fill(report, kGarbage); return IoStatus::kShort;
      case ReadFault::kLate:
      case ReadFault::kFail:
        if (sent) {
          std::lock_guard lock(mu_);
          late_.push_back(*sent);
        }
        return *fault == ReadFault::kLate ? IoStatus::kTimeout : IoStatus::kFailed;
    }
  }
  // Without a fault, waits up to bound for the firmware's next block report.
  const std::optional<BlockReport> got = firmware_.WaitRead(bound);
  if (!got) return IoStatus::kTimeout;
  std::ranges::copy(*got, report.begin());
  return IoStatus::kOk;
}

IoStatus InProcessTransport::ReadListener(std::span<Byte, kListenerReportSize> report,
                                          std::chrono::milliseconds bound) {
  if (!ListenerOpen()) return IoStatus::kNotOpen;
  const std::optional<ListenerReport> got = firmware_.WaitListener(bound);
  if (!got) return IoStatus::kTimeout;
  std::ranges::copy(*got, report.begin());
  return IoStatus::kOk;
}

}  // namespace vantor::sim
