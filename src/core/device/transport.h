// The seam between the protocol and whatever carries its bytes: the Linux
// hidraw backend, the simulator in process, or a test double.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "format/byte.h"

namespace vantor {

inline constexpr std::size_t kFeatureReportSize = 9;   // report ID 0, code, 6 parameters, checksum
inline constexpr std::size_t kBlockReportSize = 65;    // report ID 0, 64 data bytes
inline constexpr std::size_t kListenerReportSize = 4;  // report ID 4, kind, key code, unused

using FeatureReport = std::array<Byte, kFeatureReportSize>;
using BlockReport = std::array<Byte, kBlockReportSize>;
using ListenerReport = std::array<Byte, kListenerReportSize>;

// The outcome of one transfer: its kind, and the system's error number behind
// a failure (0 when there is none, as for a timeout). Outcomes compare by kind.
class IoStatus {
 public:
  enum Kind : std::uint8_t {
    kOk,
    kTimeout,  // nothing arrived within the bound
    kShort,    // fewer bytes than the report holds
    kFailed,   // the call failed (device gone, I/O error)
    kNotOpen,  // the handle is not open
  };

  constexpr IoStatus(Kind kind = kOk, int errnum = 0) : kind_(kind), errnum_(errnum) {}
  constexpr Kind kind() const { return kind_; }
  constexpr int errnum() const { return errnum_; }
  friend constexpr bool operator==(IoStatus a, IoStatus b) { return a.kind_ == b.kind_; }

 private:
  Kind kind_;
  int errnum_;
};

// "ok", "no answer in time", "short report", "I/O error", "not open".
const char* ToString(IoStatus status);
// Why a transfer failed, for messages: the system's text for its error number
// when it has one, else ToString.
std::string Reason(IoStatus status);

// The two handles of one keyboard: the command interface (feature and block
// reports) and the listener interface (4-byte input reports). Reads are
// bounded; a read that returns anything but kOk leaves `out` unspecified.
class Transport {
 public:
  virtual ~Transport() = default;

  virtual bool CommandOpen() const = 0;
  virtual bool ListenerOpen() const = 0;
  // The nodes behind the handles, for messages ("/dev/hidraw3"); empty when
  // the transport has no names for them.
  virtual std::string CommandNode() const { return {}; }
  virtual std::string ListenerNode() const { return {}; }

  virtual IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> report) = 0;
  virtual IoStatus GetFeature(std::span<Byte, kFeatureReportSize> report) = 0;
  virtual IoStatus Write(std::span<const Byte, kBlockReportSize> report) = 0;
  virtual IoStatus Read(std::span<Byte, kBlockReportSize> report, std::chrono::milliseconds bound) = 0;
  // Called only from the listener thread.
  virtual IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                                std::chrono::milliseconds bound) = 0;
  // From any thread: a ReadListener that waits returns kTimeout at once (the
  // next one does, when none waits). Only where CanWakeListener(); elsewhere
  // listener reads must stay short for a stop to be seen.
  virtual bool CanWakeListener() const { return false; }
  virtual void WakeListener() {}

  // The exclusive lock on the keyboard that keeps other programs from
  // interleaving their transfers with a long operation. Never waits: kOk when
  // taken (or when there is nothing to lock), kFailed with EWOULDBLOCK while
  // another program holds it, kNotOpen without a command handle.
  virtual IoStatus TryLock() { return IoStatus::kOk; }
  virtual void Unlock() {}
};

// The protocol's fixed pauses. The real pacer sleeps; tests record them.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void Pause(std::chrono::milliseconds duration) = 0;
  virtual void Yield() = 0;  // a zero-length pause: give up the time slice
  // The monotonic clock that bounds the waits (the lock, the acknowledgements):
  // the real one for a sleeping pacer, the sum of the pauses for a recording one.
  virtual std::chrono::steady_clock::time_point Now() const = 0;
};

}  // namespace vantor
