#include "keys/assignment.h"

#include <algorithm>
#include <utility>

#include "keys/catalogue.h"

namespace vantor {

namespace {

// Codes bytes 0..3 of a Play Sound / Startup / Open File / Open Folder record.
// Nothing reads them; they are kept for the file layout's sake.
constexpr KeyAction kProgramRecordCodes{3, 0, 0x23, 2};
// The macro index of a macro entry whose macro does not exist.
constexpr Byte kNoMacroIndex = 0xFF;

void SetRecordEntry(KeyRecord& record, KeyAction entry) {
  record.codes[0] = entry.type;
  record.codes[1] = entry.b1;
  record.codes[2] = entry.b2;
  record.codes[3] = entry.b3;
}

void ClearRecord(KeyRecord& record) {
  record.kind = static_cast<Byte>(AssignKind::kSingleKey);
  record.count = 0;
  record.codes.fill(0);
}

// Count of captured keys as the record stores it (255 is never a key count).
Byte StoredCount(int count) { return static_cast<Byte>(std::clamp(count, 0, 254)); }

// The pending path up to its terminator.
std::u16string_view PathText(const std::u16string& path) {
  const std::u16string_view text(path);
  return text.substr(0, text.find(u'\0'));
}

}  // namespace

KeyAssignment::KeyAssignment(ConfigState& state, const MacroTable& saved_macros,
                             KeymapWriter write_keymap)
    : state_(state), saved_macros_(saved_macros), write_keymap_(std::move(write_keymap)) {}

void KeyAssignment::SelectKey(int key) {
  const bool valid = key >= 0 && key < static_cast<int>(kKeyCount);
  pending.current_key = valid ? static_cast<Byte>(key) : kNoCurrentKey;
  pending.current_vk = valid ? DefaultVirtualKey(key) : kNoCurrentKey;
}

CommitResult KeyAssignment::CommitAndApply() {
  CommitResult result;
  result.outcome = CommitAssignment();
  if (result.outcome != CommitOutcome::kCommitted) return result;
  ApplyEnableFlag();
  result.saved = WriteKeymap();
  return result;
}

CommitOutcome KeyAssignment::CommitAssignment() {
  if (!HasCurrentKey()) return CommitOutcome::kNoKey;
  const int k = pending.current_key;
  const bool restore = pending.count == kRestoreDefaultCount;
  if (!restore) {
    if (pending.kind > AssignKind::kRestoreDefault) return CommitOutcome::kUnknownKind;
    if (IsProgramKind(pending.kind) && PathText(pending.path).size() > kMaxPathLength) {
      return CommitOutcome::kPathTooLong;
    }
  }

  KeyRecord& record = state_.key_table.records[k];
  Byte& mark = keyChanged[k];
  mark = 0;
  if (restore) {
    CommitFactoryEntry(k, record);
    SetKeyEnabled(state_.image, k, true);
    pending.enabled = true;  // Default always leaves the key enabled
    return CommitOutcome::kCommitted;
  }
  switch (pending.kind) {
    case AssignKind::kSingleKey: CommitSingleKey(k, record, mark); break;
    case AssignKind::kCombination: CommitCombination(k, record, mark); break;
    case AssignKind::kMacro: CommitMacro(k, record, mark); break;
    case AssignKind::kBasicFunction: CommitBasicFunction(k, record, mark); break;
    case AssignKind::kPlaySound:
    case AssignKind::kStartup:
    case AssignKind::kOpenFile:
    case AssignKind::kOpenFolder: CommitProgramAction(k, record, mark); break;
    case AssignKind::kRestoreDefault: CommitFactoryEntry(k, record); break;  // the enable bit is ApplyEnableFlag's
  }
  return CommitOutcome::kCommitted;
}

void KeyAssignment::CommitSingleKey(int key, KeyRecord& record, Byte& mark) {
  record.kind = static_cast<Byte>(AssignKind::kSingleKey);
  record.codes = pending.codes;
  record.count = StoredCount(pending.count);
  if (pending.count != 1) return;
  const Byte vk = pending.codes[0];
  if (vk == DefaultVirtualKey(key)) {
    ClearRecord(record);  // the key given to itself is no assignment
  } else {
    mark = 1;
  }
  const Byte usage = UsageOf(vk);
  // Four media usages only work as consumer controls when sent alone.
  SetMatrixEntry(state_.image, key,
                 ConsumerEntryForUsage(usage).value_or(KeyAction::Keys(0, usage, 0)));
}

void KeyAssignment::CommitCombination(int key, KeyRecord& record, Byte& mark) {
  record.kind = static_cast<Byte>(AssignKind::kCombination);
  record.codes = pending.codes;
  record.count = StoredCount(pending.count);
  // Every key of a combination is a keyboard usage, media keys included.
  SetMatrixEntry(state_.image, key,
                 KeyAction::Keys(UsageOf(pending.codes[0]), UsageOf(pending.codes[1]),
                                 UsageOf(pending.codes[2])));
  if (pending.count >= 2) mark = 1;
}

void KeyAssignment::CommitMacro(int key, KeyRecord& record, Byte& mark) {
  record.kind = static_cast<Byte>(AssignKind::kMacro);
  // The keyboard has one slot per macro: an index beyond them is no macro.
  const bool has_macro =
      pending.macro_index >= 0 && pending.macro_index < static_cast<int>(kMacroSlotCount);
  const KeyAction entry =
      KeyAction::Macro(has_macro ? static_cast<Byte>(pending.macro_index) : kNoMacroIndex);
  SetRecordEntry(record, entry);
  if (!has_macro) return;
  SetMatrixEntry(state_.image, key, entry);
  mark = 1;
  CopyMacrosToSlots(saved_macros_, state_.image);
}

void KeyAssignment::CommitBasicFunction(int key, KeyRecord& record, Byte& mark) {
  record.kind = static_cast<Byte>(AssignKind::kBasicFunction);
  mark = 1;
  // An unknown name keeps the entry as it was.
  if (const auto entry = FunctionEntry(pending.function_name)) {
    SetMatrixEntry(state_.image, key, *entry);
    SetRecordEntry(record, *entry);
  }
}

void KeyAssignment::CommitProgramAction(int key, KeyRecord& record, Byte& mark) {
  mark = 1;
  record.kind = static_cast<Byte>(pending.kind);
  // The keyboard reports the virtual key when the key is pressed; the program
  // finds the record by the same virtual key, so both come from the layout.
  record.vk = DefaultVirtualKey(key);
  SetMatrixEntry(state_.image, key, KeyAction::Program(record.vk));
  SetRecordEntry(record, kProgramRecordCodes);
  record.SetPath(PathText(pending.path));
}

void KeyAssignment::CommitFactoryEntry(int key, KeyRecord& record) {
  ClearRecord(record);
  // The factory entry of the key's matrix position ({0, 0, usage of its
  // virtual key, 0} for every key the user can assign).
  SetMatrixEntry(state_.image, key, DefaultEntry(PositionOf(key)));
}

void KeyAssignment::ApplyEnableFlag() {
  if (!HasCurrentKey()) return;
  const int k = pending.current_key;
  if (!pending.enabled) keyChanged[k] = 1;
  SetKeyEnabled(state_.image, k, pending.enabled);
}

void KeyAssignment::RecomputeChangedMarks() {
  keyChanged.fill(0);
  for (int k = 0; k < static_cast<int>(kKeyCount); ++k) {
    const KeyAction entry = MatrixEntry(state_.image, k);
    const KeyAction factory = DefaultEntry(PositionOf(k));
    const KeyRecord& record = state_.key_table.records[k];
    Byte mark = 0;
    if (entry.type == kActionMacro) {
      // An extra key 108..112 playing macro k - 108 counts as unchanged.
      mark = (k >= 108 && entry.macro_index() == k - 108) ? 0 : 1;
    } else if (entry.b2 != factory.b2) {  // only b2 is compared
      mark = 1;
    } else if (record.kind != static_cast<Byte>(AssignKind::kSingleKey)) {
      mark = 1;
    } else if (record.codes[0] != record.vk && record.count == 1) {
      mark = 1;
    }
    if (!KeyEnabled(state_.image, k)) mark = 1;
    keyChanged[k] = mark;
  }
}

void KeyAssignment::ResetKeyTable() {
  keyChanged.fill(0);
  std::ranges::fill(state_.key_table.bytes(), Byte{0});
  RestoreDefaultKeyCodes(state_.key_table);
}

Status KeyAssignment::WriteKeymap() const { return write_keymap_(state_.image, state_.key_table); }

}  // namespace vantor
