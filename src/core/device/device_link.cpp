#include "device/device_link.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace vantor {

namespace {

// The longest run has 8 reports; more than that cannot be left over.
constexpr std::size_t kMaxLateReports = 8;
constexpr std::size_t kMaxRegionSize = std::max({kKeyMatrixSize, kKeyBitmapSize, kMacroSlotSize,
                                                 kColourTableSize});

// A transfer that failed this way will not succeed if tried again at once: the
// keyboard is gone or did not answer in time.
bool Hopeless(IoStatus status) {
  return status == IoStatus::kFailed || status == IoStatus::kNotOpen ||
         status == IoStatus::kTimeout;
}

bool StopRequested(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(); }

}  // namespace

// One long operation: refused while another runs, and holding the keyboard's
// lock for its run unless the calling thread holds a reservation already.
class DeviceLink::Session {
 public:
  explicit Session(DeviceLink& link) : link_(link) {
    if (link_.running_.exchange(true)) {
      status_ = Status::Busy(kBusyError);
      return;
    }
    running_ = true;
    const std::thread::id holder = link_.holder_.load();
    if (holder == std::this_thread::get_id()) return;  // inside the caller's reservation
    if (holder != std::thread::id()) {
      status_ = Status::Busy(kBusyError);
      return;
    }
    status_ = link_.TakeLock();
    locked_ = status_.ok;
  }
  ~Session() {
    if (locked_) link_.transport_.Unlock();
    if (running_) link_.running_.store(false);
  }
  const Status& status() const { return status_; }

 private:
  DeviceLink& link_;
  Status status_;
  bool running_ = false;
  bool locked_ = false;
};

// What a read of many regions could not read. A region that failed keeps its
// old bytes; after a hopeless failure the regions after it are not tried, and
// once the stop flag is set nothing more is tried.
class DeviceLink::ReadLog {
 public:
  ReadLog(const DeviceLink& link, const std::atomic<bool>* stop = nullptr)
      : link_(link), stop_(stop) {}

  // Whether the next command or run may start.
  bool MayGoOn() {
    if (StopRequested(stop_) || link_.stop_requested()) stopped_by_request_ = true;
    return !stopped_ && !stopped_by_request_;
  }
  // Notes the outcome of reading `what`; false when reading must stop.
  bool Note(IoStatus status, const std::string& what) {
    if (status != IoStatus::kOk) {
      failures_.push_back(
          what + " (" + link_.NodeReason(link_.transport_.CommandNode(), Reason(status)) + ")");
      if (Hopeless(status)) stopped_ = true;
    }
    return MayGoOn();
  }
  bool stopped() const { return stopped_ || stopped_by_request_; }
  bool stopped_by_request() const { return stopped_by_request_; }
  Status ToStatus() const {
    if (stopped_by_request_) return Status::Stopped(kStoppedError);
    if (failures_.empty()) return Status::Ok();
    std::string text = "could not read from the keyboard: ";
    for (std::size_t i = 0; i < failures_.size(); ++i) {
      if (i) text += ", ";
      text += failures_[i];
    }
    if (stopped_) text += "; the settings after it were not read";
    return Status::Failed(text);
  }

 private:
  const DeviceLink& link_;
  const std::atomic<bool>* stop_;
  std::vector<std::string> failures_;
  bool stopped_ = false;
  bool stopped_by_request_ = false;
};

DeviceLink::DeviceLink(Transport& transport, Pacer& pacer) : transport_(transport), pacer_(pacer) {}

// ---- Holding the keyboard ----------------------------------------------------------

std::string DeviceLink::NodeReason(const std::string& node, const std::string& reason) const {
  return node.empty() ? reason : node + ": " + reason;
}

Status DeviceLink::TakeLock() {
  const auto deadline = pacer_.Now() + kLockBound;
  for (;;) {
    if (stop_requested()) return Status::Stopped(kStoppedLockError);
    const IoStatus status = transport_.TryLock();
    if (status == IoStatus::kOk) return Status::Ok();
    if (status == IoStatus::kNotOpen) return Status::Failed(kNoKeyboardError);
    if (status.errnum() != EWOULDBLOCK) {
      return Status::Failed("cannot lock the keyboard",
                            NodeReason(transport_.CommandNode(), Reason(status)), status.errnum());
    }
    if (pacer_.Now() >= deadline) {
      const std::string node = transport_.CommandNode();
      return Status::Busy(std::string(kInUseError) + (node.empty() ? "" : " (" + node + ")"));
    }
    pacer_.Pause(kLockPoll);
  }
}

Status DeviceLink::Reserve() {
  const std::thread::id me = std::this_thread::get_id();
  if (holder_.load() == me) {
    ++reservations_;
    return Status::Ok();
  }
  std::thread::id none;
  if (!holder_.compare_exchange_strong(none, me)) return Status::Busy(kBusyError);
  Status status = running_.load() ? Status::Busy(kBusyError) : TakeLock();
  if (!status) {
    holder_.store(std::thread::id());
    return status;
  }
  reservations_ = 1;
  return status;
}

void DeviceLink::Release() {
  if (holder_.load() != std::this_thread::get_id() || reservations_ == 0) return;
  if (--reservations_ > 0) return;
  transport_.Unlock();
  holder_.store(std::thread::id());
}

// ---- The one path -------------------------------------------------------------

void DeviceLink::Trace(TraceKind kind, IoStatus status, std::span<const Byte> bytes) {
  if (trace_) trace_(TraceRecord{kind, status, bytes});
}

IoStatus DeviceLink::SetFeature(const FeatureReport& report) {
  const IoStatus status = transport_.SetFeature(report);
  Trace(TraceKind::kSetFeature, status, report);
  return status;
}

IoStatus DeviceLink::GetFeature(FeatureReport& report) {
  report.fill(0);  // byte 0: report ID 0
  const IoStatus status = transport_.GetFeature(report);
  Trace(TraceKind::kGetFeature, status,
        status == IoStatus::kOk ? std::span<const Byte>(report) : std::span<const Byte>());
  return status;
}

IoStatus DeviceLink::WriteBlock(const BlockReport& report) {
  const IoStatus status = transport_.Write(report);
  Trace(TraceKind::kWrite, status, report);
  return status;
}

IoStatus DeviceLink::ReadBlock(BlockReport& report, std::chrono::milliseconds bound) {
  const IoStatus status = transport_.Read(report, bound);
  Trace(TraceKind::kRead, status,
        status == IoStatus::kOk ? std::span<const Byte>(report) : std::span<const Byte>());
  return status;
}

IoStatus DeviceLink::Send(Command command, const Params& params) {
  const CommandSpec& spec = Spec(command);
  const IoStatus status = SetFeature(MakeFeatureReport(static_cast<Byte>(command), params));
  // A transfer that went wrong may still have reached the keyboard, which then
  // needs its pause before the next command; only a closed handle sent nothing.
  if (status != IoStatus::kNotOpen) Apply(spec.after_set, pacer_);
  return status;
}

IoStatus DeviceLink::Query(Command command, const Params& params, FeatureReport& answer) {
  IoStatus status = Send(command, params);
  if (status != IoStatus::kOk) return status;
  FeatureReport buffer{};
  status = GetFeature(buffer);
  if (status != IoStatus::kNotOpen) Apply(Spec(command).after_get, pacer_);
  if (status != IoStatus::kOk) return status;
  answer = buffer;
  return IoStatus::kOk;
}

IoStatus DeviceLink::WriteRun(BlockCommand command, Byte index, std::span<const Byte> data) {
  const BlockSpec& spec = Spec(command);
  // The run sends the region as it stood when it began: a private copy,
  // zero-filled past its end (the key bitmap's report carries zeros in bytes
  // 19..64).
  std::array<Byte, kMaxRegionSize> copy{};
  const std::size_t size = std::min({data.size(), copy.size(), spec.reports * kBlockDataSize});
  std::copy_n(data.begin(), size, copy.begin());

  IoStatus status = SetFeature(Announcement(command, index));
  if (status != IoStatus::kOk) return status;
  Apply(spec.after_announce, pacer_);
  for (std::size_t k = 0; k < spec.reports; ++k) {
    BlockReport report{};  // byte 0: report ID 0
    const std::size_t begin = std::min(size, k * kBlockDataSize);
    const std::size_t end = std::min(size, begin + kBlockDataSize);
    std::copy(copy.begin() + begin, copy.begin() + end, report.begin() + 1);
    status = WriteBlock(report);
    if (status != IoStatus::kOk) return status;
    Apply(k + 1 < spec.reports ? spec.between_chunks : spec.after_last, pacer_);
  }
  return IoStatus::kOk;
}

void DeviceLink::DropLateReports() {
  // A run abandoned for want of a report may see it arrive later; it must not
  // pass for the first report of the next run.
  BlockReport report;
  for (std::size_t n = 0; n < kMaxLateReports; ++n)
    if (ReadBlock(report, std::chrono::milliseconds(0)) != IoStatus::kOk) break;
  late_reports_possible_ = false;
}

IoStatus DeviceLink::ReadRun(BlockCommand command, Byte index, std::span<Byte> out) {
  const BlockSpec& spec = Spec(command);
  if (late_reports_possible_) DropLateReports();
  // Once the announcement may have reached the keyboard, a run that stops
  // early can leave reports behind that arrive later: the next run drops them.
  auto abandon = [this](IoStatus status) {
    late_reports_possible_ = status != IoStatus::kNotOpen;
    return status;
  };
  IoStatus status = SetFeature(Announcement(command, index));
  if (status != IoStatus::kOk) return abandon(status);
  Apply(spec.after_announce, pacer_);
  FeatureReport unused{};  // the keyboard's answer to the announcement is not used
  status = GetFeature(unused);
  if (status == IoStatus::kFailed || status == IoStatus::kNotOpen) return abandon(status);
  Apply(spec.after_get, pacer_);

  // Reports land in a scratch buffer; the region changes only when all came
  // whole. After a short report the rest of the run is still read, so that the
  // next run does not take this run's leftovers for its own.
  std::array<Byte, kMaxRegionSize> scratch{};
  const std::size_t size = std::min({out.size(), scratch.size(), spec.reports * kBlockDataSize});
  IoStatus result = IoStatus::kOk;
  for (std::size_t k = 0; k < spec.reports; ++k) {
    BlockReport report{};
    status = ReadBlock(report, kBlockReadBound);
    if (status == IoStatus::kShort) {
      result = status;
    } else if (status != IoStatus::kOk) {
      // Nothing came in time or the handle failed: stop here.
      return abandon(status);
    } else {
      const std::size_t begin = std::min(size, k * kBlockDataSize);
      const std::size_t end = std::min(size, begin + kBlockDataSize);
      std::copy_n(report.begin() + 1, end - begin, scratch.begin() + begin);
    }
    Apply(k + 1 < spec.reports ? spec.between_chunks : spec.after_last, pacer_);
  }
  if (result != IoStatus::kOk) return result;
  std::copy_n(scratch.begin(), size, out.begin());
  return IoStatus::kOk;
}

DeviceLink::AckWait DeviceLink::WaitForAck() {
  const auto deadline = pacer_.Now() + kAckBound;
  for (;;) {
    if (ack_.IsSet()) return AckWait::kAcknowledged;
    if (ack_.ListenerFailure() != 0) return AckWait::kListenerFailed;
    if (stop_requested()) return AckWait::kStopped;
    if (pacer_.Now() >= deadline) return AckWait::kTimedOut;
    pacer_.Pause(kAckPoll);
  }
}

// ---- Feature commands -----------------------------------------------------------

IoStatus DeviceLink::GetDeviceInfo(FirmwareVersion& version) {
  FeatureReport a;
  const IoStatus status = Query(Command::GET_DEVICE_INFO, {}, a);
  if (status == IoStatus::kOk) version = {a[2], a[3]};  // major, minor
  return status;
}

IoStatus DeviceLink::SetReportRate(const SettingsImage& image) {
  return Send(Command::SET_REPORT_RATE, {image.report_rate});
}

IoStatus DeviceLink::QueryByte(Command command, Byte& field) {
  FeatureReport answer;
  const IoStatus status = Query(command, {}, answer);
  if (status == IoStatus::kOk) field = answer[2];  // the value stands in byte 2
  return status;
}

IoStatus DeviceLink::GetReportRate(SettingsImage& image) {
  return QueryByte(Command::GET_REPORT_RATE, image.report_rate);
}

IoStatus DeviceLink::SetResponseTime(const SettingsImage& image) {
  return Send(Command::SET_RESPONSE_TIME, {image.response_time});
}

IoStatus DeviceLink::GetResponseTime(SettingsImage& image) {
  return QueryByte(Command::GET_RESPONSE_TIME, image.response_time);
}

IoStatus DeviceLink::SetLighting(const SettingsImage& image, LightingPhase phase) {
  const Lighting& l = image.lighting;
  // Phase 1 opens a change with the brightness 0, phase 2 closes it with the real one.
  const Byte brightness = phase == LightingPhase::kClose ? l.brightness : Byte{0};
  return Send(Command::SET_LIGHTING,
              {static_cast<Byte>(phase), l.effect, static_cast<Byte>(kSpeedBase - l.speed),
               brightness, l.colour, l.direction});
}

IoStatus DeviceLink::GetLighting(SettingsImage& image) {
  FeatureReport a;
  const IoStatus status = Query(Command::GET_LIGHTING, {}, a);
  if (status == IoStatus::kOk)
    image.lighting = {a[3], static_cast<Byte>(kSpeedBase - a[4]), a[5], a[6], a[7]};
  return status;
}

IoStatus DeviceLink::SetGameMode(SettingsImage& image) {
  const IoStatus status = Send(Command::SET_GAME_MODE, {image.game_mode});
  FoldWinLock(image);
  return status;
}

IoStatus DeviceLink::SetGameModeConstant() { return Send(Command::SET_GAME_MODE, {1}); }

IoStatus DeviceLink::GetGameMode(SettingsImage& image) {
  return QueryByte(Command::GET_GAME_MODE, image.game_mode);
}

IoStatus DeviceLink::RestoreDefaults() {
  return Send(Command::RESTORE_DEFAULTS, {kRestoreDefaultsMagic});
}

IoStatus DeviceLink::SetPaletteColour(const SettingsImage& image, std::size_t index) {
  if (index >= kPaletteColours) return IoStatus::kFailed;
  const auto& c = image.palette[index];
  return Send(Command::SET_PALETTE_COLOUR,
              {0, static_cast<Byte>(index), c[0], c[1], c[2], 0});
}

IoStatus DeviceLink::GetPaletteColour(SettingsImage& image, std::size_t index) {
  if (index >= kPaletteColours) return IoStatus::kFailed;
  FeatureReport a;
  const IoStatus status = Query(Command::GET_PALETTE_COLOUR, {0, static_cast<Byte>(index)}, a);
  if (status == IoStatus::kOk) image.palette[index] = {a[4], a[5], a[6]};
  return status;
}

// ---- Block runs -------------------------------------------------------------------

IoStatus DeviceLink::WriteRegion(BlockCommand command, const SettingsImage& image,
                                 std::size_t index) {
  const Region region = Spec(command).region;
  if (index >= RegionCount(region)) return IoStatus::kFailed;
  return WriteRun(command, static_cast<Byte>(index), RegionBytes(image, region, index));
}

IoStatus DeviceLink::ReadRegion(BlockCommand command, SettingsImage& image, std::size_t index) {
  const Region region = Spec(command).region;
  if (index >= RegionCount(region)) return IoStatus::kFailed;
  return ReadRun(command, static_cast<Byte>(index), RegionBytes(image, region, index));
}

IoStatus DeviceLink::WriteKeyMatrix(const SettingsImage& image) {
  return WriteRegion(BlockCommand::WRITE_KEY_MATRIX, image, 0);
}
IoStatus DeviceLink::ReadKeyMatrix(SettingsImage& image) {
  return ReadRegion(BlockCommand::READ_KEY_MATRIX, image, 0);
}
IoStatus DeviceLink::WriteKeyBitmap(const SettingsImage& image) {
  return WriteRegion(BlockCommand::WRITE_KEY_BITMAP, image, 0);
}
IoStatus DeviceLink::ReadKeyBitmap(SettingsImage& image) {
  const IoStatus status = ReadRegion(BlockCommand::READ_KEY_BITMAP, image, 0);
  if (status == IoStatus::kOk) DeriveWinLock(image);
  return status;
}
IoStatus DeviceLink::WriteMacro(const SettingsImage& image, std::size_t slot) {
  return WriteRegion(BlockCommand::WRITE_MACRO, image, slot);
}
IoStatus DeviceLink::ReadMacro(SettingsImage& image, std::size_t slot) {
  return ReadRegion(BlockCommand::READ_MACRO, image, slot);
}
IoStatus DeviceLink::WriteKeyColours(const SettingsImage& image, std::size_t table) {
  return WriteRegion(BlockCommand::WRITE_KEY_COLOURS, image, table);
}
IoStatus DeviceLink::ReadKeyColours(SettingsImage& image, std::size_t table) {
  return ReadRegion(BlockCommand::READ_KEY_COLOURS, image, table);
}

// ---- Synchronise -------------------------------------------------------------------

Status DeviceLink::Synchronise(ConfigState& state, const SyncProgressFn& progress) {
  Session session(*this);
  if (!session.status()) return session.status();
  // Without the listener no acknowledgement can come.
  if (!transport_.CommandOpen() || !transport_.ListenerOpen())
    return Status::Failed(kNoKeyboardError);

  FoldWinLock(state.image);  // before the comparison: a lock change is a bitmap change
  const ChangeMarks marks = CompareRegions(state.image, state.device_copy);
  if (!marks.Any()) return Status::Ok();
  Status status = SynchroniseSteps(state.image, marks, progress);
  if (status) state.device_copy = state.image;
  return status;
}

Status DeviceLink::StepFailure(IoStatus sent) const {
  return Status::Failed("could not send the settings to the keyboard (" +
                            NodeReason(transport_.CommandNode(), Reason(sent)) + ")",
                        {}, sent.errnum());
}

Status DeviceLink::AckFailure(AckWait wait) const {
  if (wait == AckWait::kStopped) return Status::Stopped(kStoppedSendError);
  if (wait != AckWait::kListenerFailed) return Status::Failed(kNoConfirmationError);
  const int errnum = ack_.ListenerFailure();
  return Status::Failed("the keyboard was disconnected before it confirmed the new settings (" +
                            NodeReason(transport_.ListenerNode(), ErrorText(errnum)) + ")",
                        {}, errnum);
}

// One confirmed step: clear the flag, send, wait for the acknowledgement.
Status DeviceLink::ConfirmedStep(const std::function<IoStatus()>& send) {
  ack_.Clear();
  const IoStatus sent = send();
  if (sent != IoStatus::kOk) return StepFailure(sent);
  const AckWait wait = WaitForAck();
  return wait == AckWait::kAcknowledged ? Status::Ok() : AckFailure(wait);
}

// Every marked region but the lighting, each as one confirmed step, in the
// keyboard's order; stops at the first failure.
Status DeviceLink::SendRegions(SettingsImage& image, const ChangeMarks& marks,
                               const std::function<void()>& step) {
  Status status;
  const auto run = [&](bool marked, const std::function<IoStatus()>& send) {
    if (!status || !marked) return;
    if (stop_requested()) {
      status = Status::Stopped(kStoppedSendError);
      return;
    }
    step();
    status = ConfirmedStep(send);
  };
  run(marks.palette, [&] {
    for (std::size_t i = 0; i < kPaletteColours; ++i) {
      const IoStatus sent = SetPaletteColour(image, i);
      if (sent != IoStatus::kOk) return sent;
    }
    return IoStatus(IoStatus::kOk);
  });
  run(marks.game_mode, [&] { return SetGameMode(image); });
  run(marks.report_rate, [&] { return SetReportRate(image); });
  run(marks.response_time, [&] { return SetResponseTime(image); });
  run(marks.key_matrix, [&] { return WriteKeyMatrix(image); });
  run(marks.key_bitmap, [&] { return WriteKeyBitmap(image); });
  for (std::size_t s = 0; s < kMacroSlotCount; ++s)
    run(marks.macro_slot[s], [&] { return WriteMacro(image, s); });
  for (std::size_t t = 0; t < kColourTableCount; ++t)
    run(marks.colour_table[t], [&] { return WriteKeyColours(image, t); });
  return status;
}

namespace {

// The confirmed steps of a synchronisation: the opening of the lighting frame
// and one per marked region when any but the lighting changed, and always the
// frame's close.
int SynchroniseStepCount(const ChangeMarks& marks) {
  if (!marks.AnyExceptLighting()) return 1;
  int regions = marks.palette + marks.game_mode + marks.report_rate + marks.response_time +
                marks.key_matrix + marks.key_bitmap;
  for (const bool slot : marks.macro_slot) regions += slot;
  for (const bool table : marks.colour_table) regions += table;
  return regions + 2;
}

}  // namespace

Status DeviceLink::SynchroniseSteps(SettingsImage& image, const ChangeMarks& marks,
                                    const SyncProgressFn& progress) {
  const int total = SynchroniseStepCount(marks);
  int done = 0;
  const auto step = [&] {
    ++done;
    if (progress) progress(done, total);
  };
  if (marks.AnyExceptLighting()) {
    if (stop_requested()) return Status::Stopped(kStoppedSendError);
    step();
    // The lighting frame opens, the regions follow, the frame closes below.
    Status status = ConfirmedStep([&] {
      const IoStatus sent = SetLighting(image, LightingPhase::kOpen);
      if (sent == IoStatus::kOk) pacer_.Pause(kAfterOpenPhase);
      return sent;
    });
    if (status) status = SendRegions(image, marks, step);
    if (!status) {
      // Close the frame the opening phase began, so that a keyboard that
      // merely failed to confirm is not left dark; nothing is awaited.
      if (transport_.CommandOpen()) {
        ack_.Clear();
        SetLighting(image, LightingPhase::kClose);
      }
      return status;
    }
  }

  if (stop_requested()) return Status::Stopped(kStoppedSendError);
  step();
  ack_.Clear();
  const IoStatus sent = SetLighting(image, LightingPhase::kClose);  // no acknowledgement awaited
  return sent == IoStatus::kOk ? Status::Ok() : StepFailure(sent);
}

// ---- Reading everything --------------------------------------------------------------

void DeviceLink::ReadSettings(SettingsImage& image, bool yield_after_macro, ReadLog& log) {
  if (!log.Note(GetLighting(image), "lighting")) return;
  for (std::size_t i = 0; i < kPaletteColours; ++i)
    if (!log.Note(GetPaletteColour(image, i), "palette colour " + std::to_string(i))) return;
  if (!log.Note(GetGameMode(image), "game mode")) return;
  if (!log.Note(GetReportRate(image), "report rate")) return;
  if (!log.Note(GetResponseTime(image), "response time")) return;
  if (!log.Note(ReadKeyMatrix(image), "key matrix")) return;
  if (!log.Note(ReadKeyBitmap(image), "key bitmap")) return;
  for (std::size_t s = 0; s < kMacroSlotCount; ++s) {
    if (!log.Note(ReadMacro(image, s), "macro slot " + std::to_string(s))) return;
    if (!yield_after_macro) continue;
    pacer_.Yield();
    if (!log.MayGoOn()) return;
  }
  for (std::size_t t = 0; t < kColourTableCount; ++t)
    if (!log.Note(ReadKeyColours(image, t), "colour table " + std::to_string(t))) return;
}

void DeviceLink::ReadAllLocked(SettingsImage& image, ReadLog& log) {
  if (!log.Note(SetGameModeConstant(), "opening command")) return;
  pacer_.Pause(kAfterReadAllHello);
  ReadSettings(image, false, log);
}

Status DeviceLink::ReadAll(SettingsImage& image) {
  Session session(*this);
  if (!session.status()) return session.status();
  if (!transport_.CommandOpen()) return Status::Failed(kNoKeyboardError);
  ReadLog log(*this);
  ReadAllLocked(image, log);
  return log.ToStatus();
}

Status DeviceLink::StartupReadBack(ConfigState& state, FirmwareVersion& version,
                                   const std::atomic<bool>* stop) {
  Session session(*this);
  if (!session.status()) return session.status();
  if (!transport_.CommandOpen()) return Status::Failed(kNoKeyboardError);
  ReadLog log(*this, stop);
  if (log.MayGoOn() && log.Note(SetGameModeConstant(), "opening command") &&
      log.Note(GetDeviceInfo(version), "firmware version"))
    ReadSettings(state.image, true, log);
  if (log.stopped_by_request()) return log.ToStatus();
  // Regions that could not be read still hold what the file gave them, which
  // is what the device copy held before.
  state.TakeDeviceCopy();
  return log.ToStatus();
}

Status DeviceLink::FactoryResetCommands(SettingsImage& image) {
  Session session(*this);
  if (!session.status()) return session.status();
  if (!transport_.CommandOpen()) return Status::Failed(kNoKeyboardError);

  const IoStatus sent = RestoreDefaults();
  if (sent != IoStatus::kOk) {
    return Status::Failed("could not reset the keyboard (" +
                              NodeReason(transport_.CommandNode(), Reason(sent)) + ")",
                          {}, sent.errnum());
  }
  // From here the keyboard has its factory settings; what fails now is the
  // read that follows, and the message says so. The first transfer that
  // fails ends it (an unplugged keyboard waits no further pauses).
  const auto read_back_failed = [](const Status& failure) {
    Status told = failure;
    told.error = std::string(kResetButReadFailed) + failure.error;
    return told;
  };
  // The keyboard needs 300 ms after the reset and after each of the two
  // opening commands that follow.
  pacer_.Pause(kFactoryResetPause);
  for (int opening = 0; opening < 2; ++opening) {
    if (const IoStatus io = SetGameModeConstant(); io != IoStatus::kOk) {
      return read_back_failed(Status::Failed(
          "the opening command failed (" + NodeReason(transport_.CommandNode(), Reason(io)) + ")", {},
          io.errnum()));
    }
    pacer_.Pause(kFactoryResetPause);
  }

  ReadLog log(*this);
  ReadAllLocked(image, log);
  image.key_bitmap.fill(0xFF);
  DeriveWinLock(image);
  if (!log.stopped()) log.Note(ReadKeyBitmap(image), "key bitmap");
  const Status read = log.ToStatus();
  return read.ok || read.stopped() ? read : read_back_failed(read);
}

}  // namespace vantor
