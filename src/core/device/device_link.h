// The device link: every command of the keyboard on one send/query path and one
// block-run path, and the operations built from them: synchronise the settings
// image with the keyboard, read everything back, the start-up read-back and the
// command part of the factory reset.
//
// Wiring: a DeviceLink is given the Transport of one keyboard and a Pacer (the
// sleeping one in the program, a recording one in tests). The Listener (see
// listener.h) is given the same Transport and DeviceLink::ack(), so that the
// acknowledgements it hears release the synchronisation's waits.
//
// Threads: one thread at a time uses a DeviceLink (the command handle carries
// one run at a time). The long operations refuse to start while another one is
// running (error kBusyError) instead of interleaving.
//
// Other programs: every long operation holds the keyboard's lock (see
// Transport::TryLock) for its whole run, waiting at most kLockBound for
// another program to let go of it and then failing as busy. A caller that runs
// several operations as one (read, change, synchronise) holds it across all of
// them with Reserve() and Release().
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "device/ack_flag.h"
#include "device/commands.h"
#include "device/trace.h"
#include "device/transport.h"
#include "format/config_state.h"
#include "format/firmware_version.h"
#include "format/settings_image.h"
#include "format/status.h"

namespace vantor {

inline constexpr const char* kNoKeyboardError = "no keyboard connected";
// A factory reset the keyboard was sent but whose read-back failed.
inline constexpr const char* kResetButReadFailed =
    "the keyboard was told to restore its factory settings; reading them back failed: ";
inline constexpr const char* kNoConfirmationError = "the keyboard did not confirm the new settings";
inline constexpr const char* kBusyError = "the keyboard is busy with another transfer";
inline constexpr const char* kInUseError = "the keyboard is busy: another program is using it";
inline constexpr const char* kStoppedError = "stopped before the keyboard was read";
inline constexpr const char* kStoppedSendError = "stopped before every setting was sent";
inline constexpr const char* kStoppedLockError = "stopped while waiting for the keyboard";

// Each acknowledgement wait polls every 10 ms and gives up after 1000 ms (on
// the pacer's clock); each block read waits at most 1000 ms for its report.
inline constexpr std::chrono::milliseconds kAckPoll{10};
inline constexpr std::chrono::milliseconds kAckBound{1000};
inline constexpr std::chrono::milliseconds kBlockReadBound{1000};
// The keyboard's lock is tried every kLockPoll, for at most kLockBound on the
// pacer's clock (however long each try takes).
inline constexpr std::chrono::milliseconds kLockPoll{10};
inline constexpr std::chrono::milliseconds kLockBound{5000};
// Fixed pauses of the sequences (beyond each command's own).
inline constexpr std::chrono::milliseconds kAfterOpenPhase{10};       // synchronise
inline constexpr std::chrono::milliseconds kAfterReadAllHello{10};    // read all
inline constexpr std::chrono::milliseconds kFactoryResetPause{300};   // factory reset

// Save's progress: `step` (from 1) of `total` steps is about to be sent.
using SyncProgressFn = std::function<void(int step, int total)>;

class DeviceLink {
 public:
  DeviceLink(Transport& transport, Pacer& pacer);
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // The flag the listener sets for each acknowledgement.
  AckFlag& ack() { return ack_; }
  // Called for every transfer on the command handle (on the calling thread).
  // Set it before the first transfer.
  void SetTrace(TraceFn trace) { trace_ = std::move(trace); }

  // True when the command handle is open.
  bool Connected() const { return transport_.CommandOpen(); }

  // Stopping (any thread): the long operation that runs ends at its next
  // command boundary (before a command or run, in a wait for the lock or for
  // an acknowledgement) with a status of kind kStopped; one that starts while
  // the flag is set stops there too. The flag stays set until ClearStop().
  void RequestStop() { stop_.store(true); }
  void ClearStop() { stop_.store(false); }
  bool stop_requested() const { return stop_.load(); }

  // Holds the keyboard's lock until the matching Release(), so that the long
  // operations in between run as one: no other program's transfers come
  // between them. Waits up to kLockBound while another program holds it, then
  // fails as busy (kInUseError); kNoKeyboardError without a command handle.
  // Calls nest on the thread that holds the reservation; another thread's
  // long operations are refused meanwhile.
  Status Reserve();
  void Release();

  // ---- Long operations ------------------------------------------------------
  // All refuse with kNoKeyboardError (changing nothing) when the command handle
  // (and, for Synchronise, the listener handle) is not open.

  // Save: folds win_lock into key_bitmap, sends every region of state.image
  // that differs from state.device_copy, each step confirmed, and on success
  // copies the image into state.device_copy (the key table copy is the
  // caller's, together with keymap.bin). When a confirmation does not come
  // within its bound, or a send fails, it stops, closes the lighting frame if
  // it had opened it, leaves the device copy as it was and returns
  // kNoConfirmationError (or the I/O error): the next Save resends every region
  // that still differs. A stop ends it the same way between two steps.
  // `progress`, when given, is called before each step is sent.
  Status Synchronise(ConfigState& state, const SyncProgressFn& progress = {});

  // Reads every region from the keyboard into `image`. A region whose read
  // fails keeps its old bytes; the error names it. The device copy is not
  // touched.
  Status ReadAll(SettingsImage& image);

  // The start-up read-back, for the read-back thread: like ReadAll (with the
  // firmware version, and a yield after every macro slot), then takes both
  // device copies (state.TakeDeviceCopy()). The caller then sends the refresh.
  // `version` keeps its old value when the keyboard does not answer.
  // `stop`, when given, is looked at before every command and every run: once
  // it is set the read-back ends there with a status of kind kStopped and
  // leaves the device copies as they were (the image keeps what was read).
  Status StartupReadBack(ConfigState& state, FirmwareVersion& version,
                         const std::atomic<bool>* stop = nullptr);

  // The keyboard's part of the factory reset: RESTORE_DEFAULTS and its pauses,
  // read all, key_bitmap := all 0xFF and READ_KEY_BITMAP again. The caller then
  // sets the sliders, clears the changed-key marks, resets the key table, takes
  // the device copies and writes keymap.bin.
  Status FactoryResetCommands(SettingsImage& image);

  // ---- Single commands (one per table row) ----------------------------------
  // Each reads its parameters from, or stores its answer into, the image. A get
  // whose transfer fails keeps the old value. None checks the handles first:
  // a closed handle shows as IoStatus::kNotOpen.
  IoStatus GetDeviceInfo(FirmwareVersion& version);
  IoStatus SetReportRate(const SettingsImage& image);
  IoStatus GetReportRate(SettingsImage& image);
  IoStatus SetResponseTime(const SettingsImage& image);
  IoStatus GetResponseTime(SettingsImage& image);
  IoStatus SetLighting(const SettingsImage& image, LightingPhase phase);
  IoStatus GetLighting(SettingsImage& image);
  // The image's game_mode, then the win_lock fold.
  IoStatus SetGameMode(SettingsImage& image);
  // The constant 1, no fold (read all, read-back, factory reset).
  IoStatus SetGameModeConstant();
  IoStatus GetGameMode(SettingsImage& image);
  IoStatus RestoreDefaults();
  IoStatus SetPaletteColour(const SettingsImage& image, std::size_t index);
  IoStatus GetPaletteColour(SettingsImage& image, std::size_t index);

  // ---- Block runs ----------------------------------------------------------
  // Writes send a private copy of the region taken when the run begins. Reads
  // fill a scratch buffer and copy it into the image only when every report of
  // the run arrived whole; otherwise the region keeps its old bytes. After a
  // run that stopped before its last report (a missing report, a failed
  // transfer), the next read run first drops any report that arrived late.
  // READ_KEY_BITMAP derives win_lock after a complete read.
  IoStatus WriteKeyMatrix(const SettingsImage& image);
  IoStatus ReadKeyMatrix(SettingsImage& image);
  IoStatus WriteKeyBitmap(const SettingsImage& image);
  IoStatus ReadKeyBitmap(SettingsImage& image);
  IoStatus WriteMacro(const SettingsImage& image, std::size_t slot);
  IoStatus ReadMacro(SettingsImage& image, std::size_t slot);
  IoStatus WriteKeyColours(const SettingsImage& image, std::size_t table);
  IoStatus ReadKeyColours(SettingsImage& image, std::size_t table);

  // ---- The one path ---------------------------------------------------------
  // Send: set-feature report, then the command's pause.
  IoStatus Send(Command command, const Params& params = {});
  // Query: Send, then a get-feature request, then the answer's pause. `answer`
  // is written only when both transfers succeed.
  IoStatus Query(Command command, const Params& params, FeatureReport& answer);
  // One write run of `data` (the region's bytes; copied before the first
  // transfer), or one read run into `out` (all or nothing).
  IoStatus WriteRun(BlockCommand command, Byte index, std::span<const Byte> data);
  IoStatus ReadRun(BlockCommand command, Byte index, std::span<Byte> out);

 private:
  class Session;
  class ReadLog;

  // Polls the acknowledge flag every kAckPoll on the pacer, for at most
  // kAckBound on its clock; ends early when the listener's handle fails or a
  // stop is requested.
  enum class AckWait { kAcknowledged, kTimedOut, kListenerFailed, kStopped };
  AckWait WaitForAck();
  // The outcome of a failed step of a synchronisation, for the user.
  Status StepFailure(IoStatus sent) const;
  Status AckFailure(AckWait wait) const;
  // "/dev/hidraw3: <reason>", or the reason alone when the node has no name.
  std::string NodeReason(const std::string& node, const std::string& reason) const;
  Status TakeLock();

  void Trace(TraceKind kind, IoStatus status, std::span<const Byte> bytes);
  IoStatus SetFeature(const FeatureReport& report);
  IoStatus GetFeature(FeatureReport& report);
  IoStatus WriteBlock(const BlockReport& report);
  IoStatus ReadBlock(BlockReport& report, std::chrono::milliseconds bound);
  void DropLateReports();
  IoStatus WriteRegion(BlockCommand command, const SettingsImage& image, std::size_t index);
  IoStatus ReadRegion(BlockCommand command, SettingsImage& image, std::size_t index);
  IoStatus QueryByte(Command command, Byte& field);
  void ReadAllLocked(SettingsImage& image, ReadLog& log);
  void ReadSettings(SettingsImage& image, bool yield_after_macro, ReadLog& log);
  Status SynchroniseSteps(SettingsImage& image, const ChangeMarks& marks, const SyncProgressFn& progress);
  Status SendRegions(SettingsImage& image, const ChangeMarks& marks, const std::function<void()>& step);
  Status ConfirmedStep(const std::function<IoStatus()>& send);

  Transport& transport_;
  Pacer& pacer_;
  AckFlag ack_;
  TraceFn trace_;
  std::atomic<bool> running_{false};          // a long operation runs
  std::atomic<bool> stop_{false};             // see RequestStop()
  std::atomic<std::thread::id> holder_{};     // the thread holding a reservation, if any
  int reservations_ = 0;                      // its nesting (touched by that thread only)
  bool late_reports_possible_ = false;  // a read run stopped before its last report
};

}  // namespace vantor
