/*
 * Turns a macro's pair of step areas into list lines and edits them byte by byte. StepWalk reads
 * the device area once, noting each step's offset, size, delay and list lines; StepLines renders
 * that walk, and each edit uses a walk of the areas to find step boundaries and the end of the
 * steps. Edits write through EncodeStep into both areas at the same offset and move the following
 * bytes with the shift helpers, so both areas keep one layout. A walk describes the areas only as
 * they were when it was taken, so it must be retaken after any change.
 */
#include "macros/macro_model.h"

#include <algorithm>

#include "format/text.h"
#include "keys/catalogue.h"

namespace vantor {

namespace {

// The stored bytes of a step with `delay` (1 = none): 2 or 4 bytes, code at 1.
struct EncodedStep {
  std::array<Byte, kLongStepSize> bytes{};
  std::size_t size = kShortStepSize;
};

EncodedStep EncodeStep(bool release, int delay, Byte code) {
  // Clamping keeps the delay within two bytes; for example, 70000 becomes 60000 and a negative
  // delay becomes 0.
  delay = std::clamp(delay, 0, kMaxDelay);
  EncodedStep step;
  const Byte release_bit = release ? kReleaseBit : 0;
  // For example, delay 500 (0x1F4) gives [0x7F or 0xFF, code, 0x01, 0xF4], while delay 50 gives
  // [50 or 0xB2, code].
  if (delay >= kLongDelayFrom) {
    // Long step: the delay travels big-endian in bytes 2-3.
    step.bytes = {static_cast<Byte>(release_bit | kLongDelayMark), code,
                  static_cast<Byte>(delay >> 8), static_cast<Byte>(delay & 0xFF)};
    step.size = kLongStepSize;
  } else {
    // A delay below 127 never fills bits 0-6 completely, so a short flag can never be mistaken for
    // the long mark.
    step.bytes = {static_cast<Byte>(release_bit | delay), code, 0, 0};
  }
  return step;
}

void WriteStep(WorkAreas& areas, std::size_t pos, bool release, int delay, Byte device_code,
               Byte display_code) {
  const EncodedStep device = EncodeStep(release, delay, device_code);
  // The two encodings differ only in the code byte, so offsets found in the device area hold in
  // the display area too.
  const EncodedStep display = EncodeStep(release, delay, display_code);
  std::copy_n(device.bytes.begin(), device.size, areas.device.begin() + pos);
  std::copy_n(display.bytes.begin(), display.size, areas.display.begin() + pos);
}

// Moves the steps in [from, end) `by` places toward the end and zeroes what
// follows them (callers make sure end + by <= the area's size).
void ShiftTowardEnd(WorkAreas& areas, std::size_t from, std::size_t end, std::size_t by) {
  for (StepArea* area : {&areas.device, &areas.display}) {
    // The ranges overlap, so copying must start from the back; a forward copy would overwrite
    // bytes before moving them.
    std::copy_backward(area->begin() + from, area->begin() + end, area->begin() + end + by);
    std::fill(area->begin() + end + by, area->end(), 0);
  }
}

// Moves the steps in [from, end) `by` places toward the start and zeroes what
// follows them.
void ShiftTowardStart(WorkAreas& areas, std::size_t from, std::size_t end, std::size_t by) {
  for (StepArea* area : {&areas.device, &areas.display}) {
    // Removing a 2-byte step at 10 with end 20 copies bytes 12..20 to 10..18 and zeroes everything
    // from 18 on.
    std::copy(area->begin() + from, area->begin() + end, area->begin() + (from - by));
    std::fill(area->begin() + (end - by), area->end(), 0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Names

std::u16string MakeMacroName(std::span<const std::u16string> names) {
  // One of the first names.size() + 1 candidates is always free.
  for (std::size_t n = 1;; ++n) {
    // n = 1 gives "Macro_001" and n = 12 gives "Macro_012".
    std::u16string candidate = FromUtf8((n < 10 ? "Macro_00" : "Macro_0") + std::to_string(n));
    if (std::find(names.begin(), names.end(), candidate) == names.end()) return candidate;
  }
}

// ---------------------------------------------------------------------------
// Steps and lines

WorkAreas AreasOf(const MacroRecord& record) {
  return WorkAreas{record.device_steps, record.display_steps};
}

void StoreAreas(const WorkAreas& areas, MacroRecord& record) {
  record.device_steps = areas.device;
  record.display_steps = areas.display;
}

StepWalk::StepWalk(const StepArea& device, const StepArea& display) {
  std::size_t pos = 0;
  int line = 0;
  // Every step takes at least 2 bytes, so the walk ends after at most 95 steps.
  while (pos + kShortStepSize <= kStepAreaSize) {
    // Only the device area's flag and delay bytes are read; the display area contributes just its
    // code byte.
    const Byte flag = device[pos];
    const Byte code = device[pos + 1];
    if (code == 0) break;
    const bool is_long = (flag & kDelayBits) == kLongDelayMark;
    const std::size_t size = is_long ? kLongStepSize : kShortStepSize;
    if (pos + size > kStepAreaSize) break;  // a long step cut off by the area's end

    Step step;
    step.pos = pos;
    step.size = size;
    step.release = (flag & kReleaseBit) != 0;
    // Bytes 0x01 0xF4 read as 500; nothing bounds the value, so stored delays of up to 65535 come
    // through.
    step.delay = is_long ? (device[pos + 2] << 8) | device[pos + 3] : flag & kDelayBits;
    step.device_code = code;
    step.display_code = display[pos + 1];
    // A first step that is a press with delay 50 shows only its key line, while a first step that
    // is a release with delay 50 shows both lines.
    step.shows_delay_line = step.delay != kNoDelay && !(steps_.empty() && !step.release);
    step.first_line = line;
    step.key_line = line + (step.shows_delay_line ? 1 : 0);
    line = step.key_line + 1;
    steps_.push_back(step);
    pos += size;
  }
  // end_ is where appended steps go and where the shift helpers stop.
  end_ = pos;
  line_count_ = line;
}

const Step* StepWalk::StepAtLine(int line, bool* is_delay_line) const {
  for (const Step& step : steps_) {
    if (line >= step.first_line && line <= step.key_line) {
      if (is_delay_line) *is_delay_line = line != step.key_line;
      return &step;
    }
  }
  if (is_delay_line) *is_delay_line = false;
  return nullptr;
}

std::size_t StepWalk::InsertPositionBefore(int line) const {
  for (const Step& step : steps_) {
    if (step.first_line == line) return step.pos;
  }
  // An unmatched line, including one past the last, makes the insert an append.
  return end_;
}

std::size_t StepWalk::InsertPositionAfter(int line) const {
  for (const Step& step : steps_) {
    if (step.key_line == line) return step.end();
  }
  return end_;
}

bool StepWalk::IsDelayLine(int line) const {
  bool is_delay = false;
  return StepAtLine(line, &is_delay) != nullptr && is_delay;
}

std::u16string DelayLineText(int delay) { return FromUtf8(std::to_string(delay) + " ms"); }

std::u16string KeyLineText(int vk, bool release) {
  return NameOf(vk) + (release ? u" up" : u" dn");
}

std::vector<StepLine> StepLines(const StepWalk& walk) {
  std::vector<StepLine> lines;
  lines.reserve(static_cast<std::size_t>(walk.line_count()));
  for (const Step& step : walk.steps()) {
    // Delay line first, then key line, so list indexes match first_line and key_line.
    if (step.shows_delay_line) lines.push_back({DelayLineText(step.delay), true});
    lines.push_back({KeyLineText(step.display_code, step.release), false});
  }
  return lines;
}

std::vector<StepLine> StepLines(const WorkAreas& areas) { return StepLines(StepWalk(areas)); }

// ---------------------------------------------------------------------------
// Changes to the work areas

std::size_t StepSizeFor(int delay) {
  // Same clamp and threshold as EncodeStep, so the size matches the bytes written: 126 gives 2,
  // 127 gives 4, kNoDelay gives 2.
  return std::clamp(delay, 0, kMaxDelay) >= kLongDelayFrom ? kLongStepSize : kShortStepSize;
}

bool InsertStep(WorkAreas& areas, const StepWalk& walk, std::size_t pos, bool release, int delay,
                Byte device_code, Byte display_code) {
  const std::size_t size = StepSizeFor(delay);
  // With end 188 and a long step, 188 + 4 > 190, so the insert is refused before anything moves.
  if (pos > walk.end() || walk.end() + size > kStepAreaSize) return false;
  ShiftTowardEnd(areas, pos, walk.end(), size);
  WriteStep(areas, pos, release, delay, device_code, display_code);
  return true;
}

bool SetStepDelay(WorkAreas& areas, const StepWalk& walk, const Step& step, int delay) {
  const std::size_t size = StepSizeFor(delay);
  // Turning short into long needs 2 more bytes; room is checked before anything moves.
  if (size > step.size) {
    if (walk.end() + (size - step.size) > kStepAreaSize) return false;
    ShiftTowardEnd(areas, step.end(), walk.end(), size - step.size);
  } else if (size < step.size) {
    ShiftTowardStart(areas, step.end(), walk.end(), step.size - size);
  }
  // The code bytes are reread at step.pos + 1; the shift moved only bytes after step.end(), so
  // they are unchanged.
  WriteStep(areas, step.pos, step.release, delay, areas.device[step.pos + 1],
            areas.display[step.pos + 1]);
  return true;
}

void RemoveStep(WorkAreas& areas, const StepWalk& walk, const Step& step) {
  // The bytes after the step slide over it, and the last step.size bytes become zero.
  ShiftTowardStart(areas, step.end(), walk.end(), step.size);
}

void ClearFirstStepDelay(WorkAreas& areas) {
  const StepWalk walk(areas);
  if (walk.steps().empty()) return;
  SetStepDelay(areas, walk, walk.steps().front(), kNoDelay);  // never grows, so never refused
}

void ClearAfterSteps(WorkAreas& areas) {
  // Anything after the walk's end, such as bytes behind a zero code or a long step cut off by the
  // area's end, is zeroed.
  const std::size_t end = StepWalk(areas).end();
  std::fill(areas.device.begin() + end, areas.device.end(), 0);
  std::fill(areas.display.begin() + end, areas.display.end(), 0);
}

}  // namespace vantor
