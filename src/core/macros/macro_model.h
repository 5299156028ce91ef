// Macros as the keyboard stores them and as the step list shows them: the
// 894-byte macro record, the 190-record table kept in MacroDefine.bin, the
// 192-byte slot of the settings image, the step encoding shared with the
// keyboard, and the one walk over a step area that turns steps into list lines.
//
// A record read from a file may hold any bytes. Every reader of a step area goes
// through StepWalk, which never reads outside the 190 bytes, always ends, and
// yields display codes that are valid catalogue indexes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/atomic_file.h"
#include "store/files.h"
#include "store/settings_image.h"

namespace vantor {

inline constexpr std::size_t kMacroRecordSize = 894;
inline constexpr std::size_t kMacroRecordCount = 190;  // records in the file and in each table
inline constexpr std::size_t kMacroTableSize = kMacroRecordSize * kMacroRecordCount;  // 169860
inline constexpr std::size_t kMaxMacros = 32;  // one per slot of the settings image
inline constexpr std::size_t kStepAreaSize = 190;
inline constexpr std::size_t kMacroNameUnits = 255;  // UTF-16 units including the terminator
inline constexpr std::size_t kMacroNameMaxLength = kMacroNameUnits - 1;

static_assert(kMaxMacros == kMacroSlotCount);

// Delays are milliseconds. Delay 1 is stored for a step that carries no delay.
inline constexpr int kNoDelay = 1;
inline constexpr int kMaxDelay = 60000;
inline constexpr int kMinTypedDelay = 2;
inline constexpr int kLongDelayFrom = 127;  // delays from here on need a long step

// Step encoding, the same in both areas of a record and in the keyboard's slot:
//   short step: [flag][code]               flag bit 7 = release, bits 0-6 = delay 0..126
//   long step:  [0x7F or 0xFF][code][delay high][delay low]
// A code of 0 ends the sequence.
inline constexpr Byte kReleaseBit = 0x80;
inline constexpr Byte kDelayBits = 0x7F;
inline constexpr Byte kLongDelayMark = 0x7F;
inline constexpr std::size_t kShortStepSize = 2;
inline constexpr std::size_t kLongStepSize = 4;

// Catalogue indexes of the mouse buttons; their usage codes are the same values.
inline constexpr Byte kMouseLeft = 0xF0;
inline constexpr Byte kMouseRight = 0xF1;
inline constexpr Byte kMouseMiddle = 0xF2;

using StepArea = std::array<Byte, kStepAreaSize>;

// One macro, the same bytes in memory and in MacroDefine.bin (little-endian).
struct MacroRecord {
  std::array<Byte, 2 * kMacroNameUnits> name;  // UTF-16LE, zero-terminated, zero-filled after
  std::array<Byte, 2> loop_count;              // little-endian
  Byte delay_flag;                             // 1 when "Record Delay" was on at the last save
  StepArea device_steps;                       // codes are usage codes (what the keyboard plays)
  StepArea display_steps;                      // codes are catalogue indexes (virtual keys)
  Byte pad;

  // The name up to its terminator; at most 254 units even when the stored
  // bytes hold no terminator.
  std::u16string Name() const;
  // Stores text up to its first zero unit, cut to 254 units, then the
  // terminator and zeros to the end of the field.
  void SetName(std::u16string_view text);
  // An empty name marks a free record (and the end of the macro list).
  bool IsFree() const { return name[0] == 0 && name[1] == 0; }

  std::uint16_t LoopCount() const;
  void SetLoopCount(std::uint16_t count);

  std::span<Byte, kMacroRecordSize> bytes() {
    return std::span<Byte, kMacroRecordSize>(reinterpret_cast<Byte*>(this), kMacroRecordSize);
  }
  std::span<const Byte, kMacroRecordSize> bytes() const {
    return std::span<const Byte, kMacroRecordSize>(reinterpret_cast<const Byte*>(this),
                                                   kMacroRecordSize);
  }
  bool operator==(const MacroRecord&) const = default;
};

static_assert(sizeof(MacroRecord) == kMacroRecordSize);
static_assert(alignof(MacroRecord) == 1);
static_assert(offsetof(MacroRecord, loop_count) == 510);
static_assert(offsetof(MacroRecord, delay_flag) == 512);
static_assert(offsetof(MacroRecord, device_steps) == 513);
static_assert(offsetof(MacroRecord, display_steps) == 703);
static_assert(offsetof(MacroRecord, pad) == 893);

// The saved or the working macro table: the exact image of MacroDefine.bin.
// Records 0..n-1 (n <= 32) are the macros in list order; the rest are zero.
struct MacroTable {
  std::array<MacroRecord, kMacroRecordCount> records;

  MacroRecord& operator[](std::size_t i) { return records[i]; }
  const MacroRecord& operator[](std::size_t i) const { return records[i]; }

  std::span<Byte, kMacroTableSize> bytes() {
    return std::span<Byte, kMacroTableSize>(reinterpret_cast<Byte*>(this), kMacroTableSize);
  }
  std::span<const Byte, kMacroTableSize> bytes() const {
    return std::span<const Byte, kMacroTableSize>(reinterpret_cast<const Byte*>(this),
                                                  kMacroTableSize);
  }
  bool operator==(const MacroTable&) const = default;
};

static_assert(sizeof(MacroTable) == kMacroTableSize);
static_assert(kMacroTableSize == 169860);

// What the keyboard keeps of a macro, at settings image offset 1304 + 192 * i.
// The loop count is big-endian here, unlike in the record.
struct MacroSlot {
  Byte loop_high;
  Byte loop_low;
  StepArea steps;  // the record's device step area, byte for byte
};

static_assert(sizeof(MacroSlot) == kMacroSlotSize);
static_assert(offsetof(MacroSlot, steps) == 2);

// The slot of one record.
MacroSlot MakeMacroSlot(const MacroRecord& record);

// For i = 0, 1, ... while saved record i has a name, at most 32 times: slot i
// of the image := the record's slot. Later slots keep what they held.
void CopyMacrosToSlots(const MacroTable& saved, SettingsImage& image);

// The macro list other editors show: names of records 0, 1, ... up to the first
// free record, at most 32. A macro is referred to by its position here.
std::vector<std::u16string> MacroNames(const MacroTable& table);

// "Macro_001" ... "Macro_009", "Macro_010", ...: the first that no entry of
// `names` already has.
std::u16string MakeMacroName(std::span<const std::u16string> names);

// ---------------------------------------------------------------------------
// MacroDefine.bin

enum class MacroFileSource {
  kLoaded,        // the file was read (a short file fills as far as it reaches)
  kCreated,       // it was missing and has been created with the zeroed table
  kCreateFailed,  // it was missing and could not be created; `error` says why
  kUnreadable,    // it exists but cannot be read; the file is left alone
};

struct MacroFileLoadResult {
  MacroFileSource source = MacroFileSource::kLoaded;
  std::size_t bytes_read = 0;
  std::string error;
};

// Zeroes `table`, then reads up to 169860 bytes of MacroDefine.bin into it (a
// longer file is read only that far). A missing file is created with the zeroed
// table; an existing file that cannot be read is never replaced (the program
// then starts without macros). Callers may ignore the result.
MacroFileLoadResult LoadMacroDefine(const DataDir& dir, MacroTable& table);

// MacroDefine.bin := `table` (169860 bytes), atomically.
WriteResult SaveMacroDefine(const DataDir& dir, const MacroTable& table);

// ---------------------------------------------------------------------------
// Steps and lines

// The two step areas of the macro being edited (or of a record).
struct WorkAreas {
  StepArea device{};
  StepArea display{};
  bool operator==(const WorkAreas&) const = default;
};

WorkAreas AreasOf(const MacroRecord& record);
void StoreAreas(const WorkAreas& areas, MacroRecord& record);

struct Step {
  std::size_t pos = 0;   // offset of byte 0 in both areas
  std::size_t size = 0;  // kShortStepSize or kLongStepSize
  bool release = false;
  int delay = 0;          // 0..65535 as stored (only 0..60000 is ever written)
  Byte device_code = 0;   // never 0: a zero code ends the walk
  Byte display_code = 0;  // catalogue index
  bool shows_delay_line = false;
  int first_line = 0;  // list line of the step's first line
  int key_line = 0;    // list line of its key line (first_line + 1 with a delay line)
  std::size_t end() const { return pos + size; }
};

// The steps of a pair of areas, walked once. A step is taken while its device
// code is not 0 and all of its bytes lie inside the area; the flag and delay
// bytes are read from the device area (that is what the keyboard plays). A step
// shows a delay line when its delay is not 1, except the first step when it is a
// press.
class StepWalk {
 public:
  StepWalk(const StepArea& device, const StepArea& display);
  explicit StepWalk(const WorkAreas& areas) : StepWalk(areas.device, areas.display) {}

  const std::vector<Step>& steps() const& { return steps_; }
  std::vector<Step> steps() && { return std::move(steps_); }
  // The byte just after the last step (0 for no steps); always even.
  std::size_t end() const { return end_; }
  int line_count() const { return line_count_; }

  // The step whose lines include `line`, or nullptr. `is_delay_line` (when
  // given) tells whether the line is that step's delay line.
  const Step* StepAtLine(int line, bool* is_delay_line = nullptr) const;
  // Where a step inserted before list line `line` goes: the position of the
  // step whose first line is `line`, or end() when `line` is the line count or
  // no step starts at it.
  std::size_t InsertPositionBefore(int line) const;
  // Where a step inserted after key line `line` goes: just after the step
  // whose key line it is, or end() when no step has that key line.
  std::size_t InsertPositionAfter(int line) const;
  // Whether `line` is a delay line (false outside the list).
  bool IsDelayLine(int line) const;

 private:
  std::vector<Step> steps_;
  std::size_t end_ = 0;
  int line_count_ = 0;
};

struct StepLine {
  std::u16string text;  // "500 ms", "A  dn", "MsLB up"
  bool is_delay = false;
  bool operator==(const StepLine&) const = default;
};

// Lines of the step list: for each step its delay line ("%d ms") when it shows
// one, then its key line ("%s dn" / "%s up" with the catalogue name).
std::vector<StepLine> StepLines(const StepWalk& walk);
std::vector<StepLine> StepLines(const WorkAreas& areas);
std::u16string DelayLineText(int delay);
std::u16string KeyLineText(int vk, bool release);

// ---------------------------------------------------------------------------
// Changes to the work areas. Both areas change alike; flag and delay bytes are
// the same in both, the code is the catalogue index in the display area and
// its usage in the device area. `walk` is the walk of `areas` as they are, and
// `step` one of its steps. Steps move as a whole and every byte after the last
// step is zero afterwards. Nothing is ever written past byte 190: a change that
// would push a step past it is refused (false) and leaves the areas as they
// were.

// Size of the step that carries `delay` (1 = no delay, else 0..60000).
std::size_t StepSizeFor(int delay);

// Inserts a step at `pos` (a step boundary, at most walk.end()), moving the
// following steps toward the end.
bool InsertStep(WorkAreas& areas, const StepWalk& walk, std::size_t pos, bool release, int delay,
                Byte device_code, Byte display_code);
// Gives `step` another delay, turning it short or long as needed.
bool SetStepDelay(WorkAreas& areas, const StepWalk& walk, const Step& step, int delay);
// Removes `step`; the following steps move toward the start.
void RemoveStep(WorkAreas& areas, const StepWalk& walk, const Step& step);
// The first step carries the no-delay value (a long first step becomes short).
void ClearFirstStepDelay(WorkAreas& areas);
// Zeroes every byte after the last step, so that the areas hold exactly the
// steps the list shows.
void ClearAfterSteps(WorkAreas& areas);

}  // namespace vantor
