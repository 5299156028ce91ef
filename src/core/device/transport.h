// The seam between the protocol and whatever carries its bytes: the Linux
// hidraw backend, the simulator in process, or a test double.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "store/settings_image.h"

namespace vantor {

inline constexpr std::size_t kFeatureReportSize = 9;   // report ID 0, code, 6 parameters, checksum
inline constexpr std::size_t kBlockReportSize = 65;    // report ID 0, 64 data bytes
inline constexpr std::size_t kListenerReportSize = 4;  // report ID 4, kind, key code, unused

using FeatureReport = std::array<Byte, kFeatureReportSize>;
using BlockReport = std::array<Byte, kBlockReportSize>;
using ListenerReport = std::array<Byte, kListenerReportSize>;

enum class IoStatus {
  kOk,
  kTimeout,    // nothing arrived within the bound
  kShort,      // fewer bytes than the report holds
  kFailed,     // the call failed (device gone, I/O error)
  kNotOpen,    // the handle is not open
};

const char* ToString(IoStatus status);

// The two handles of one keyboard: the command interface (feature and block
// reports) and the listener interface (4-byte input reports). Reads are
// bounded; a read that returns anything but kOk leaves `out` unspecified.
class Transport {
 public:
  virtual ~Transport() = default;

  virtual bool CommandOpen() const = 0;
  virtual bool ListenerOpen() const = 0;

  virtual IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> report) = 0;
  virtual IoStatus GetFeature(std::span<Byte, kFeatureReportSize> report) = 0;
  virtual IoStatus Write(std::span<const Byte, kBlockReportSize> report) = 0;
  virtual IoStatus Read(std::span<Byte, kBlockReportSize> report, std::chrono::milliseconds bound) = 0;
  // Called only from the listener thread.
  virtual IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                                std::chrono::milliseconds bound) = 0;
};

// The protocol's fixed pauses. The real pacer sleeps; tests record them.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void Pause(std::chrono::milliseconds duration) = 0;
  virtual void Yield() = 0;  // a zero-length pause: give up the time slice
};

}  // namespace vantor
