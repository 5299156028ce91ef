// Key assignment: what the key map panel hands over (the pending assignment),
// the commit that turns it into the key's record, its key_matrix entry, its
// enable bit and its changed-key mark, and the rule that recomputes the marks.
//
// The commit changes memory and keymap.bin only; the keyboard receives the new
// entry with the next synchronisation.
//
// On OK in the key map panel the main window calls CommitAndApply(), which
// clears the key's mark, commits, applies the enable flag and writes keymap.bin
// once. CommitAssignment() and ApplyEnableFlag() are its two steps and write
// nothing themselves.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "format/config_state.h"
#include "format/key_table.h"
#include "format/macro_record.h"
#include "format/settings_image.h"
#include "format/status.h"

namespace vantor {

inline constexpr Byte kNoCurrentKey = 0xFF;       // no key is being edited
inline constexpr int kRestoreDefaultCount = 255;  // count asking for the key's factory state
inline constexpr int kNoMacro = -1;
inline constexpr std::size_t kMaxPathLength = kPathUnits - 1;  // what a key record can hold

// Writes keymap.bin (the settings image followed by the key table). The store
// provides one: KeymapSaver(data_dir).
using KeymapWriter = std::function<Status(const SettingsImage&, const KeyTable&)>;

// Filled by the main window (current key) and the key map panel (the rest),
// read by the commit.
struct PendingAssignment {
  Byte current_key = kNoCurrentKey;  // key index 0..112 being edited
  Byte current_vk = kNoCurrentKey;   // its default virtual key, for the "Current Key:" line
  AssignKind kind = AssignKind::kSingleKey;
  std::array<Byte, 255> codes{};  // captured virtual keys, ended by 0
  int count = 0;                  // captured keys; kRestoreDefaultCount = Default button
  std::u16string function_name;   // kind 3: name of the chosen basic function
  std::u16string path;            // kinds 4..7: chosen file or folder, at most kMaxPathLength units
  int macro_index = kNoMacro;     // kind 2: position in the macro list (0..31)
  bool enabled = true;            // false: the key is disabled after the commit
};

// One byte per key index (0..112 used): 1 = the key differs from its factory
// state. The keyboard picture highlights marked keys.
using ChangedKeyMarks = std::array<Byte, 256>;

enum class CommitOutcome {
  kCommitted,
  kNoKey,        // no current key (0xFF or beyond 112): nothing changed
  kPathTooLong,  // kinds 4..7 with a path the record cannot hold: nothing changed
  kUnknownKind,  // a kind outside 0..8: nothing changed
};

struct CommitResult {
  CommitOutcome outcome = CommitOutcome::kCommitted;
  Status saved;  // the keymap.bin write (ok when nothing needed writing)
};

// Owns the pending assignment and the changed-key marks; edits the settings
// image and key table of `state`. `saved_macros` (the macro table as last
// saved) feeds the macro slots when a key is given a macro; both must outlive
// this object. `write_keymap` writes keymap.bin.
class KeyAssignment {
 public:
  KeyAssignment(ConfigState& state, const MacroTable& saved_macros, KeymapWriter write_keymap);

  PendingAssignment pending;
  ChangedKeyMarks keyChanged{};

  // Sets the current key and its virtual key; a key outside 0..112 selects no
  // key (kNoCurrentKey).
  void SelectKey(int key);

  // The OK path: mark := 0, CommitAssignment, ApplyEnableFlag, then one write
  // of keymap.bin. When the commit refuses (see CommitOutcome) nothing changes
  // and nothing is written.
  CommitResult CommitAndApply();

  // Applies the pending assignment to the current key's record, matrix entry
  // and mark (cleared first); a Default request (count 255) also enables the
  // key. Writes no file.
  CommitOutcome CommitAssignment();
  // Sets the current key's enable bit, or clears it and marks the key, from
  // pending.enabled. Never changes the matrix entry. Writes no file.
  void ApplyEnableFlag();

  // Recomputes the marks of keys 0..112 from the settings image and the key
  // table (after a revert and after the keyboard was read back).
  void RecomputeChangedMarks();

  // The key-table part of a factory reset: all marks 0, the key table zeroed,
  // its virtual keys restored. The caller handles the image, the copies and
  // keymap.bin.
  void ResetKeyTable();

  // keymap.bin := settings image + key table.
  Status WriteKeymap() const;

 private:
  bool HasCurrentKey() const { return pending.current_key < kKeyCount; }
  // One step of CommitAssignment per kind: each fills the key's record, its
  // matrix entry and its mark (cleared before) from the pending assignment.
  void CommitSingleKey(int key, KeyRecord& record, Byte& mark);
  void CommitCombination(int key, KeyRecord& record, Byte& mark);
  void CommitMacro(int key, KeyRecord& record, Byte& mark);
  void CommitBasicFunction(int key, KeyRecord& record, Byte& mark);
  void CommitProgramAction(int key, KeyRecord& record, Byte& mark);
  void CommitFactoryEntry(int key, KeyRecord& record);

  ConfigState& state_;
  const MacroTable& saved_macros_;
  KeymapWriter write_keymap_;
};

}  // namespace vantor
