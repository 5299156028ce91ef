// The macro model: the step encoding shared with the keyboard, and the one walk
// over a step area that turns steps into list lines, with the changes the
// editors make to the step areas. The records and tables themselves are in
// format/macro_record.h.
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

#include "format/macro_record.h"

namespace vantor {

// Delays are milliseconds. Delay 1 is stored for a step that carries no delay.
inline constexpr int kNoDelay = 1;
inline constexpr int kMaxDelay = 60000;
inline constexpr int kMinTypedDelay = 2;
inline constexpr int kLongDelayFrom = 127;  // delays from here on need a long step
// A press is recorded only below this position of the step area, so that an
// accepted press (at most 4 bytes) always leaves room for its release (at
// most 4 more).
inline constexpr std::size_t kPressLimit = 184;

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

// "Macro_001" ... "Macro_009", "Macro_010", ...: the first that no entry of
// `names` already has.
std::u16string MakeMacroName(std::span<const std::u16string> names);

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

// Lines of the step list: for each step its delay line ("500 ms") when it
// shows one, then its key line: the catalogue name followed by "dn" or "up"
// ("A  dn").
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
