/*
 * Simulates the keyboard's side of the protocol. Each feature report from SetFeature is
 * checksum-checked and dispatched by its code byte to a get answer, a set that changes memory_, or
 * a block announcement that either starts a write run or queues region reads. Get answers wait in
 * answer_ for GetFeature, block reads wait in reads_ for TakeRead or WaitRead, and
 * acknowledgements and key events wait in listener_, sorted by due time. Every public method takes
 * mu_. The private handlers run with it held and return whether something was queued, so the
 * public caller can call Notify once the lock is released; Notify wakes waiters on cv_ and runs
 * the on_readable callback.
 */
#include "firmware/firmware.h"

#include <algorithm>

#include "keys/catalogue.h"

namespace vantor::sim {

namespace {

constexpr std::size_t kMatrixColumns = 21;
constexpr std::size_t kMatrixRows = 6;
// Each position holds four bytes in key_matrix (type, b1, b2, b3), so the matrix spans 504 bytes.
constexpr std::size_t kMatrixPositions = kMatrixColumns * kMatrixRows;  // 126

// The keyboard's own factory choices (any values within the editors' ranges).
constexpr Lighting kDefaultLighting = {1, 5, 50, 1, 1};  // effect, speed, brightness, colour, direction
constexpr std::array<std::array<Byte, 3>, kPaletteColours> kDefaultPalette = {{
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0xFF, 0x00},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};
constexpr Byte kDefaultReportRate = 3;
constexpr Byte kDefaultResponseTime = 4;
constexpr Byte kLeftWindowsBit = 0x02;  // key bitmap byte 0
constexpr Byte kLockReportBit = 0x01;   // key bitmap byte 1

}  // namespace

// Starts from a value-initialised image, so every field not set here (macro slots, key colour
// tables) is zero. key_bitmap is filled with all bits set, which leaves the left Windows key
// enabled, so the lock bit reads back set.
SettingsImage FactoryDefaults() {
  SettingsImage image{};
  // The default matrix is listed column-major (position = column * 6 + row);
  // the image keeps it row-major (cell = row * 21 + column).
  for (std::size_t p = 0; p < kMatrixPositions; ++p) {
    const std::size_t column = p / kMatrixRows;
    const std::size_t row = p % kMatrixRows;
    const KeyAction entry = DefaultEntry(static_cast<int>(p));
    // Example: position 13 gives column 2 and row 1, so its four bytes start at (1 * 21 + 2) * 4 =
    // 92.
    const std::size_t offset = (row * kMatrixColumns + column) * 4;
    image.key_matrix[offset + 0] = entry.type;
    image.key_matrix[offset + 1] = entry.b1;
    image.key_matrix[offset + 2] = entry.b2;
    image.key_matrix[offset + 3] = entry.b3;
  }
  image.key_bitmap.fill(0xFF);
  image.lighting = kDefaultLighting;
  image.palette = kDefaultPalette;
  image.report_rate = kDefaultReportRate;
  image.response_time = kDefaultResponseTime;
  image.game_mode = 0;
  return image;
}

// Copies field by field into a value-initialised image, so any SettingsImage field not named here
// comes out zero. A field that has to travel must be listed here.
SettingsImage TravellingFields(const SettingsImage& image) {
  SettingsImage out{};
  out.report_rate = image.report_rate;
  out.key_matrix = image.key_matrix;
  out.macro_slots = image.macro_slots;
  out.response_time = image.response_time;
  out.lighting = image.lighting;
  out.palette = image.palette;
  out.game_mode = image.game_mode;
  out.key_bitmap = image.key_bitmap;
  out.key_colour_tables = image.key_colour_tables;
  return out;
}

// Memory starts at the factory defaults, not at zeros.
Firmware::Firmware(FirmwareVersion version) : memory_(FactoryDefaults()), version_(version) {}

// ---- Command node ---------------------------------------------------------------

void Firmware::SetFeature(std::span<const Byte, kFeatureReportSize> report) {
  FeatureReport copy;
  std::ranges::copy(report, copy.begin());
  bool queued;
  {
    std::lock_guard lock(mu_);
    // Notify is left until the lock is released because Notify takes mu_ itself; calling it here
    // would deadlock on the non-recursive mutex.
    queued = HandleFeature(copy);
  }
  if (queued) Notify();
}

FeatureReport Firmware::GetFeature() {
  std::lock_guard lock(mu_);
  return answer_;
}

bool Firmware::Reject() {
  ++rejected_;
  return false;
}

bool Firmware::HandleFeature(const FeatureReport& r) {
  // A rejected report changes nothing, so answer_ keeps its previous contents and GetFeature keeps
  // returning the old answer.
  if (!ChecksumValid(r)) return Reject();
  const Byte code = r[1];
  // Block codes are looked up before commands, so a code present in both tables is handled as a
  // block announcement.
  if (const BlockSpec* block = FindBlockSpec(code)) return HandleBlockAnnouncement(*block, r);
  const CommandSpec* spec = FindCommandSpec(code);
  if (!spec) return Reject();
  answer_ = r;  // a set command's answer echoes it
  // The echo stays in answer_ when the set or get that follows is rejected. A successful get
  // overwrites it with the built answer.
  return (code & kGetBit) != 0 ? AnswerGet(spec->command, r) : ApplySet(spec->command, r);
}

// Always returns false, even on success: the answer is collected with GetFeature rather than
// queued, so there is nothing to notify.
bool Firmware::AnswerGet(Command command, const FeatureReport& r) {
  const SettingsImage& m = memory_;
  Params answer{};  // bytes 2..7 of the answer
  switch (command) {
    case Command::GET_DEVICE_INFO: answer = {version_.major, version_.minor}; break;
    case Command::GET_REPORT_RATE: answer = {m.report_rate}; break;
    case Command::GET_RESPONSE_TIME: answer = {m.response_time}; break;
    case Command::GET_LIGHTING: {
      const Lighting& l = m.lighting;
      // Speed goes out as kSpeedBase minus the stored value, which inverts ApplyLighting's
      // conversion, so a speed that is set reads back as sent.
      answer = {0, l.effect, static_cast<Byte>(kSpeedBase - l.speed), l.brightness, l.colour,
                l.direction};
      break;
    }
    case Command::GET_GAME_MODE: answer = {m.game_mode}; break;
    case Command::GET_PALETTE_COLOUR: {
      // A palette index in byte 3 past the table is rejected, and GetFeature then returns the
      // request's echo.
      if (r[3] >= kPaletteColours) return Reject();
      const auto& c = m.palette[r[3]];
      answer = {0, r[3], c[0], c[1], c[2]};
      break;
    }
    default: return Reject();
  }
  answer_ = MakeFeatureReport(r[1], answer);
  return false;
}

// Each accepted set ends in QueueAck. A rejected one returns before it, so it gets no
// acknowledgement.
bool Firmware::ApplySet(Command command, const FeatureReport& r) {
  SettingsImage& m = memory_;
  switch (command) {
    case Command::SET_REPORT_RATE: m.report_rate = r[2]; break;
    case Command::SET_RESPONSE_TIME: m.response_time = r[2]; break;
    case Command::SET_LIGHTING: if (!ApplyLighting(r)) return Reject(); break;
    case Command::SET_GAME_MODE: m.game_mode = r[2]; break;
    case Command::RESTORE_DEFAULTS:
      // The magic byte is required. The reset also drops any write run in progress and any queued
      // reads, so nothing from before the reset can be stored or read after it.
      if (r[2] != kRestoreDefaultsMagic) return Reject();
      memory_ = FactoryDefaults();
      write_run_.reset();
      reads_.clear();
      break;
    case Command::SET_PALETTE_COLOUR:
      if (r[3] >= kPaletteColours) return Reject();
      m.palette[r[3]] = {r[4], r[5], r[6]};
      break;
    default: return Reject();
  }
  return QueueAck();
}

// Both phases store effect, speed, colour and direction. Any other phase byte leaves the lighting
// untouched and the caller rejects the report.
bool Firmware::ApplyLighting(const FeatureReport& r) {
  const Byte phase = r[2];
  const bool closing = phase == static_cast<Byte>(LightingPhase::kClose);
  if (!closing && phase != static_cast<Byte>(LightingPhase::kOpen)) return false;
  Lighting& l = memory_.lighting;
  l.effect = r[3];
  l.speed = static_cast<Byte>(kSpeedBase - r[4]);
  if (closing) l.brightness = r[5];  // the opening phase carries brightness 0
  l.colour = r[6];
  l.direction = r[7];
  return true;
}

bool Firmware::HandleBlockAnnouncement(const BlockSpec& spec, const FeatureReport& r) {
  // A new run abandons an unfinished one and whatever was left to read.
  write_run_.reset();
  reads_.clear();
  const Byte index = spec.indexed ? r[3] : 0;
  if (index >= RegionCount(spec.region)) return Reject();
  // GetFeature echoes the announcement.
  answer_ = r;
  if (spec.write) {
    // A write run returns false: its acknowledgement comes only from Write, once the last report
    // arrives.
    write_run_ = WriteRun{&spec, index, 0, std::vector<Byte>(spec.reports * kBlockDataSize)};
    return false;
  }
  // A read announcement queues all its reports at once and returns true, so the caller notifies
  // pollers.
  QueueRegionReads(spec, index);
  return true;
}

void Firmware::QueueRegionReads(const BlockSpec& spec, std::size_t index) {
  const std::span<const Byte> region = RegionBytes(memory_, spec.region, index);
  for (std::size_t k = 0; k < spec.reports; ++k) {
    BlockReport report{};  // byte 0: report ID 0, then 64 bytes (zeros past the region)
    // Begin is clamped to the region's size so that reports wholly past the region copy nothing
    // and stay zero. Example with 64-byte payloads: a 100-byte region over two reports gives bytes
    // 0..64, then bytes 64..100 followed by 36 zeros.
    const std::size_t begin = std::min(region.size(), k * kBlockDataSize);
    const std::size_t end = std::min(region.size(), begin + kBlockDataSize);
    std::copy(region.begin() + begin, region.begin() + end, report.begin() + 1);
    reads_.push_back(report);
  }
  if (spec.region == Region::kKeyBitmap) {
    // The lock travels out in bit 8: set when the left Windows key (bit 1) is
    // enabled, clear when it is locked.
    Byte& lock_byte = reads_.back()[1 + 1];
    // Index 2 is payload byte 1, because byte 0 of each report is the report ID. Only bit 0 is
    // replaced; the other bits keep the region's value. This needs spec.reports to be at least
    // one, so that reads_ is not empty.
    lock_byte = static_cast<Byte>((lock_byte & ~kLockReportBit) |
                                  ((region[0] & kLeftWindowsBit) ? kLockReportBit : 0));
  }
}

void Firmware::Write(std::span<const Byte, kBlockReportSize> report) {
  bool queued = false;
  {
    std::lock_guard lock(mu_);
    // A block report with no announced run is counted as rejected and dropped.
    if (!write_run_) {
      Reject();
      return;
    }
    WriteRun& run = *write_run_;
    // Each report's payload lands at received * kBlockDataSize in the run buffer.
    std::copy(report.begin() + 1, report.end(), run.data.begin() + run.received * kBlockDataSize);
    if (++run.received == run.spec->reports) {
      const std::span<Byte> region = RegionBytes(memory_, run.spec->region, run.index);
      // Memory changes only when the announced count is reached, so an abandoned run leaves it as
      // it was. Only region.size() bytes are copied, so padding in the last report is discarded.
      std::copy_n(run.data.begin(), region.size(), region.begin());
      write_run_.reset();
      queued = QueueAck();
    }
  }
  if (queued) Notify();
}

// Pops the oldest queued block report without waiting.
std::optional<BlockReport> Firmware::TakeRead() {
  std::lock_guard lock(mu_);
  if (reads_.empty()) return std::nullopt;
  BlockReport report = reads_.front();
  reads_.pop_front();
  return report;
}

bool Firmware::HasRead() const {
  std::lock_guard lock(mu_);
  return !reads_.empty();
}

std::optional<BlockReport> Firmware::WaitRead(std::chrono::milliseconds bound) {
  std::unique_lock lock(mu_);
  // The predicate rechecks reads_ after every wakeup, so a notify for a listener report or a
  // spurious wake does not return early.
  if (!cv_.wait_for(lock, bound, [&] { return !reads_.empty(); })) return std::nullopt;
  BlockReport report = reads_.front();
  reads_.pop_front();
  return report;
}

// ---- Listener node --------------------------------------------------------------

bool Firmware::QueueAck() {
  // A silent keyboard still applies the set; it only withholds the acknowledgement and does not
  // count it.
  if (silent_) return false;
  ++acks_sent_;
  return QueueListener(kAckReport, Clock::now() + ack_delay_);
}

bool Firmware::QueueListener(const ListenerReport& report, Clock::time_point due) {
  // Kept in order of due time; equal times keep their order of queueing.
  auto it = std::ranges::upper_bound(listener_, due, {}, &PendingListener::due);
  listener_.insert(it, PendingListener{due, report});
  return true;
}

std::optional<ListenerReport> Firmware::TakeListener() {
  std::lock_guard lock(mu_);
  // Only the front needs checking: the queue is sorted by due time, so if the front is not due,
  // nothing is.
  if (listener_.empty() || listener_.front().due > Clock::now()) return std::nullopt;
  ListenerReport report = listener_.front().report;
  listener_.pop_front();
  return report;
}

bool Firmware::HasListener() const {
  std::lock_guard lock(mu_);
  return !listener_.empty() && listener_.front().due <= Clock::now();
}

// Loops because a notify does not make a delayed report due.
std::optional<ListenerReport> Firmware::WaitListener(std::chrono::milliseconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  std::unique_lock lock(mu_);
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (!listener_.empty() && listener_.front().due <= now) {
      ListenerReport report = listener_.front().report;
      listener_.pop_front();
      return report;
    }
    if (now >= deadline) return std::nullopt;
    const Clock::time_point wake =
        listener_.empty() ? deadline : std::min(deadline, listener_.front().due);
    // It sleeps until the earlier of the deadline and the front's due time, then checks again. A
    // report becoming due never calls Notify, so this timed wait is what delivers it.
    cv_.wait_until(lock, wake);
  }
}

std::optional<Clock::time_point> Firmware::NextListenerDue() const {
  std::lock_guard lock(mu_);
  if (listener_.empty()) return std::nullopt;
  return listener_.front().due;
}

// ---- Controls ------------------------------------------------------------------------

void Firmware::Press(Byte key_code) {
  {
    std::lock_guard lock(mu_);
    // The report is due at once: ID 4, kKeyEventKind, the code, then 0.
    QueueListener({4, kKeyEventKind, key_code, 0}, Clock::now());
  }
  Notify();
}

void Firmware::Noise() {
  {
    std::lock_guard lock(mu_);
    QueueListener(kNoiseReport, Clock::now());
  }
  Notify();
}

void Firmware::SetSilent(bool silent) {
  std::lock_guard lock(mu_);
  silent_ = silent;
}

void Firmware::SetAckDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  // A negative delay is clamped to zero.
  ack_delay_ = std::max(delay, std::chrono::milliseconds(0));
}

void Firmware::SetOnReadable(std::function<void()> on_readable) {
  std::lock_guard lock(mu_);
  on_readable_ = std::move(on_readable);
}

// The callback is copied under the lock and run after releasing it. This lets it call back into
// Firmware without deadlocking, and a concurrent SetOnReadable cannot swap it mid-call.
void Firmware::Notify() {
  std::function<void()> on_readable;
  {
    std::lock_guard lock(mu_);
    on_readable = on_readable_;
  }
  cv_.notify_all();
  if (on_readable) on_readable();
}

// ---- Memory ------------------------------------------------------------------------------

SettingsImage Firmware::Memory() const {
  std::lock_guard lock(mu_);
  return memory_;
}

void Firmware::LoadMemory(const SettingsImage& image) {
  std::lock_guard lock(mu_);
  // Only the travelling fields are stored. Queued reads and any write run in progress are left
  // alone.
  memory_ = TravellingFields(image);
}

FirmwareVersion Firmware::Version() const {
  std::lock_guard lock(mu_);
  return version_;
}

void Firmware::SetVersion(FirmwareVersion version) {
  std::lock_guard lock(mu_);
  version_ = version;
}

std::size_t Firmware::acks_sent() const {
  std::lock_guard lock(mu_);
  return acks_sent_;
}

std::size_t Firmware::rejected_reports() const {
  std::lock_guard lock(mu_);
  return rejected_;
}

}  // namespace vantor::sim
