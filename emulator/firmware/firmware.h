// The simulated keyboard's firmware: what the keyboard does with the reports the
// host sends, in process and without any OS interface. The FUSE front serves it
// as hidraw nodes; unit tests drive it directly (InProcessTransport).
//
// Command node: SetFeature / GetFeature (9 bytes), Write (65 bytes) and reads
// (TakeRead / WaitRead: 65 bytes, byte 0 = 0, bytes 1..64 the 64-byte payload
// that a hidraw read of the node returns).
// Listener node: TakeListener / WaitListener (4 bytes, byte 0 the report ID:
// 4 for acknowledgements {4,4,0,0} and key presses {4,1,code,0}, another ID
// for noise).
//
// Behaviour of the keyboard (its own choices where the host does not care):
// - Reports with a wrong checksum or an unknown code are ignored (no answer,
//   no acknowledgement).
// - Every accepted set command (and RESTORE_DEFAULTS) and every completed write
//   run is acknowledged on the listener, unless silent, after the ack delay.
// - A get command makes the next GetFeature return its answer; otherwise
//   GetFeature echoes the last report received.
// - A write run takes the announced number of 65-byte reports and stores the
//   region only when the last one arrived; a new announcement abandons an
//   unfinished run and drops reads still queued.
// - SET_GAME_MODE stores byte 2 as the game mode, whichever form sent it.
// - SET_LIGHTING phase 1 stores effect, speed, colour and direction; phase 2
//   stores all five values.
// - The key bitmap it sends reports the Windows-key lock in bit 8 (bit 0 of
//   byte 1): that bit mirrors the left Windows key's enable bit (bit 1), which
//   the host clears to lock the key. So a lock written is a lock read back.
//
// Thread-safe: one mutex inside guards everything.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "device/commands.h"
#include "device/transport.h"
#include "format/firmware_version.h"
#include "format/settings_image.h"

namespace vantor::sim {

using Clock = std::chrono::steady_clock;

// The memory the keyboard comes back to after RESTORE_DEFAULTS.
SettingsImage FactoryDefaults();
// Only the fields that travel to and from the keyboard; every other byte zero
// (win_lock too: it lives inside key_bitmap on the keyboard).
SettingsImage TravellingFields(const SettingsImage& image);

inline constexpr ListenerReport kAckReport = {4, 4, 0, 0};
inline constexpr Byte kKeyEventKind = 1;
inline constexpr ListenerReport kNoiseReport = {3, 4, 0, 0};  // another report ID

class Firmware {
 public:
  explicit Firmware(FirmwareVersion version = {1, 1});

  // ---- Command node ---------------------------------------------------------
  void SetFeature(std::span<const Byte, kFeatureReportSize> report);
  FeatureReport GetFeature();
  void Write(std::span<const Byte, kBlockReportSize> report);
  // The next queued input report of the command node, if any.
  std::optional<BlockReport> TakeRead();
  bool HasRead() const;
  // Waits up to `bound` for a report of the command node.
  std::optional<BlockReport> WaitRead(std::chrono::milliseconds bound);

  // ---- Listener node --------------------------------------------------------
  // The next listener report that is due (an acknowledgement delayed by the
  // ack delay is due only when its time has come).
  std::optional<ListenerReport> TakeListener();
  bool HasListener() const;
  // Waits up to `bound` for a due listener report.
  std::optional<ListenerReport> WaitListener(std::chrono::milliseconds bound);
  // When the first queued listener report becomes due (nothing when none is
  // queued); pollers of the listener node wake up then.
  std::optional<Clock::time_point> NextListenerDue() const;

  // ---- Controls -------------------------------------------------------------
  void Press(Byte key_code);   // a program-key report {4, 1, code, 0}
  void Noise();                // a report of another ID on the listener node
  void SetSilent(bool silent); // stop or resume acknowledgements
  void SetAckDelay(std::chrono::milliseconds delay);
  // Called (without the lock held) whenever a report is queued on either node;
  // for the front to wake pollers. Delayed acknowledgements call it when queued,
  // not when due: see NextListenerDue.
  void SetOnReadable(std::function<void()> on_readable);

  // ---- Memory ---------------------------------------------------------------
  SettingsImage Memory() const;  // the travelling fields, the rest zero
  void LoadMemory(const SettingsImage& image);  // takes the travelling fields
  FirmwareVersion Version() const;
  void SetVersion(FirmwareVersion version);

  // Counters for tests.
  std::size_t acks_sent() const;
  std::size_t rejected_reports() const;  // bad checksum or unknown code

 private:
  struct PendingListener {
    Clock::time_point due;
    ListenerReport report;
  };
  struct WriteRun {
    const BlockSpec* spec = nullptr;
    Byte index = 0;
    std::size_t received = 0;
    std::vector<Byte> data;
  };

  // All below with mu_ held; they return true when a report was queued.
  bool HandleFeature(const FeatureReport& report);
  bool AnswerGet(Command command, const FeatureReport& report);
  bool ApplySet(Command command, const FeatureReport& report);
  bool ApplyLighting(const FeatureReport& report);  // false: not a phase the keyboard knows
  bool Reject();  // counts a report the keyboard ignores
  bool HandleBlockAnnouncement(const BlockSpec& spec, const FeatureReport& report);
  bool QueueAck();
  bool QueueListener(const ListenerReport& report, Clock::time_point due);
  void QueueRegionReads(const BlockSpec& spec, std::size_t index);
  void Notify();  // without mu_ held

  mutable std::mutex mu_;
  std::condition_variable cv_;
  SettingsImage memory_{};
  FirmwareVersion version_;
  FeatureReport answer_{};
  std::optional<WriteRun> write_run_;
  std::deque<BlockReport> reads_;
  std::deque<PendingListener> listener_;
  bool silent_ = false;
  std::chrono::milliseconds ack_delay_{0};
  std::function<void()> on_readable_;
  std::size_t acks_sent_ = 0;
  std::size_t rejected_ = 0;
};

}  // namespace vantor::sim
