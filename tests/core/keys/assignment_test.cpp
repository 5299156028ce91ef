/*
 * Drives KeyAssignment over a factory-state ConfigState and MacroTable, with the keymap saved into
 * a temporary data directory. Each test fills the pending assignment as the panel would and
 * commits it. It then reads back the key's matrix entry, its key-table record, its enable bit, its
 * changed-key mark and, where saving matters, the keymap file. The marks measure distance from
 * factory defaults, not from the device copy, so TakeDeviceCopy alone leaves them as they were.
 */
#include "keys/assignment.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "store/files.h"
#include "support/file_writers.h"
#include "harness/temp_dir.h"

namespace vantor {

// Lets googletest print a KeyAction in failure messages as its four bytes; the int conversions
// make them print as numbers, not characters.
void PrintTo(const KeyAction& a, std::ostream* os) {
  *os << "{" << int{a.type} << ", " << int{a.b1} << ", " << int{a.b2} << ", " << int{a.b3} << "}";
}

namespace {
namespace fs = std::filesystem;

// Keys and virtual keys used below (layout and name table of the catalogue).
constexpr int kKeyA = 63;      // virtual key 65, usage 4
constexpr int kKeyApps = 101;  // virtual key 93, usage 0x65
// Two extra keys on which the tests below expect the macro entries {4, 1, 0, 0} (key 108) and {4,
// 1, 2, 0} (key 110) to count as unchanged while the key is enabled.
constexpr int kExtra108 = 108;
constexpr int kExtra110 = 110;
constexpr Byte kVkA = 65;
constexpr Byte kVkB = 66;  // usage 5
constexpr Byte kVkC = 67;  // usage 6
constexpr Byte kVkDel = 46;
constexpr Byte kVkLCtrl = 162;
constexpr Byte kVkLAlt = 164;
constexpr Byte kVkVolumeDown = 174;
constexpr Byte kVkVolumeUp = 175;
constexpr Byte kVkPlayPause = 179;
constexpr Byte kVkMedia = 181;

// A configuration at factory state: every key holds its default entry and is
// enabled, the key table holds only the virtual keys, nothing is marked.
class KeyAssignmentTest : public ::testing::Test {
 protected:
  // Builds the factory state key by key, then takes the device copy so that Revert in a test
  // returns here; the KeyAssignment is made last because it is given the state, the macros and a
  // saver for the directory.
  void SetUp() override {
    dir_ = std::make_unique<DataDir>(temp_.path());
    state_ = std::make_unique<ConfigState>();
    macros_ = std::make_unique<MacroTable>();
    for (int k = 0; k < static_cast<int>(kKeyCount); ++k) {
      SetMatrixEntry(state_->image, k, DefaultEntry(PositionOf(k)));
      SetKeyEnabled(state_->image, k, true);
    }
    RestoreDefaultKeyCodes(state_->key_table);
    state_->TakeDeviceCopy();
    assign_ = std::make_unique<KeyAssignment>(*state_, *macros_, KeymapSaver(*dir_));
  }
  // What the panel leaves behind after capturing `keys` on tab 0 and Save.
  void Pending(int key, AssignKind kind, std::vector<Byte> keys = {}, bool enabled = true) {
    // SelectKey goes first because it sets the current key and its virtual key in pending; the
    // codes are zeroed before the copy so that codes from an earlier case cannot outlive count.
    assign_->SelectKey(key);
    PendingAssignment& p = assign_->pending;
    p.kind = kind;
    p.codes.fill(0);
    std::copy(keys.begin(), keys.end(), p.codes.begin());
    p.count = static_cast<int>(keys.size());
    p.enabled = enabled;
  }
  CommitOutcome Commit() { return assign_->CommitAndApply().outcome; }

  KeyAction Entry(int key) const { return MatrixEntry(state_->image, key); }
  const KeyRecord& Record(int key) const { return state_->key_table.records[key]; }
  KeyRecord& MutableRecord(int key) { return state_->key_table.records[key]; }
  // Views the first four record codes as a KeyAction, so they compare in a single expectation.
  KeyAction RecordCodes(int key) const {
    const auto& c = Record(key).codes;
    return {c[0], c[1], c[2], c[3]};
  }
  Byte Mark(int key) const { return assign_->keyChanged[key]; }
  std::vector<Byte> KeymapFile() const { return ReadBytes(dir_->Keymap()); }
  // A loop count of 0x0100 + i gives every named macro distinct slot bytes; the steps start with 1
  // and then first_step.
  void NameMacro(int i, std::u16string_view name, Byte first_step) {
    (*macros_)[i].SetName(name);
    (*macros_)[i].SetLoopCount(static_cast<std::uint16_t>(0x0100 + i));
    (*macros_)[i].device_steps[0] = 1;
    (*macros_)[i].device_steps[1] = first_step;
  }

  // Declared first, so the directory exists before, and is removed after, everything that uses its
  // path; assign_, declared last, is destroyed before the state it was given.
  TempDir temp_{"vantor-assign"};
  std::unique_ptr<DataDir> dir_;
  std::unique_ptr<ConfigState> state_;
  std::unique_ptr<MacroTable> macros_;
  std::unique_ptr<KeyAssignment> assign_;
};

TEST_F(KeyAssignmentTest, SingleKey) {
  struct Case {
    const char* what;
    Byte captured;
    KeyAction entry;
    Byte count;
    Byte mark;
  };
  // Capturing the key's own virtual key (kVkA on key A) empties the record and brings back the
  // default entry with no mark. Media keys become type 3 consumer entries with the usage low byte
  // first: 0x0183 gives b2 = 0x83 = 131 and b3 = 0x01.
  const Case cases[] = {
      {"the key itself clears the record", kVkA, {0, 0, 4, 0}, 0, 0},
      {"plain key", kVkB, {0, 0, 5, 0}, 1, 1},
      {"Volume UP is a consumer control", kVkVolumeUp, {3, 0, 233, 0}, 1, 1},
      {"Volume DOWN", kVkVolumeDown, {3, 0, 234, 0}, 1, 1},
      {"Play/Pause", kVkPlayPause, {3, 0, 205, 0}, 1, 1},
      {"Media is consumer 0x0183", kVkMedia, {3, 0, 131, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whatever the key held before (a basic function, a mark) is replaced.
    MutableRecord(kKeyA).kind = static_cast<Byte>(AssignKind::kBasicFunction);
    assign_->keyChanged[kKeyA] = 1;
    Pending(kKeyA, AssignKind::kSingleKey, {c.captured});

    EXPECT_EQ(Commit(), CommitOutcome::kCommitted);

    EXPECT_EQ(Entry(kKeyA), c.entry);
    EXPECT_EQ(Record(kKeyA).kind, 0);
    EXPECT_EQ(Record(kKeyA).count, c.count);
    EXPECT_EQ(Record(kKeyA).codes[0], c.count == 0 ? 0 : c.captured);
    EXPECT_EQ(Record(kKeyA).vk, kVkA);
    EXPECT_EQ(Mark(kKeyA), c.mark);
    EXPECT_TRUE(KeyEnabled(state_->image, kKeyA));
  }
}

TEST_F(KeyAssignmentTest, Combination) {
  struct Case {
    const char* what;
    std::vector<Byte> keys;
    KeyAction entry;
    Byte mark;
  };
  // A combination puts the captured keys' usages into b1, b2 and b3 in capture order (LCtrl + C
  // gives 224 and 6), and the record keeps the virtual keys followed by a zero. One key alone
  // fills only b1 and is left unmarked.
  const Case cases[] = {
      {"LCtrl + C", {kVkLCtrl, kVkC}, {0, 224, 6, 0}, 1},
      {"three keys", {kVkLCtrl, kVkLAlt, kVkDel}, {0, 224, 226, 76}, 1},
      {"one key only: no mark", {kVkB}, {0, 5, 0, 0}, 0},
      {"a media key stays a keyboard usage", {kVkLCtrl, kVkVolumeUp}, {0, 224, 233, 0}, 1},
      {"Media alone in a combination", {kVkMedia}, {0, 131, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pending(kKeyA, AssignKind::kCombination, c.keys);

    EXPECT_EQ(Commit(), CommitOutcome::kCommitted);

    EXPECT_EQ(Entry(kKeyA), c.entry);
    EXPECT_EQ(Record(kKeyA).kind, 1);
    EXPECT_EQ(Record(kKeyA).count, c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(Record(kKeyA).codes[i], c.keys[i]);
    EXPECT_EQ(Record(kKeyA).codes[c.keys.size()], 0);
    EXPECT_EQ(Mark(kKeyA), c.mark);
  }
}

// A restore with Disable ticked puts back the default entry and clears the enable bit; the key is
// still marked, because being disabled differs from factory state.
TEST_F(KeyAssignmentTest, DisablingWithAnEmptyBoxRestoresTheEntryAndClearsTheBit) {
  Pending(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC});
  Commit();
  // Save on tab 0 with nothing captured and Disable ticked.
  Pending(kKeyA, AssignKind::kRestoreDefault, {}, /*enabled=*/false);

  EXPECT_EQ(Commit(), CommitOutcome::kCommitted);

  EXPECT_EQ(Entry(kKeyA), (KeyAction{0, 0, 4, 0}));
  EXPECT_FALSE(KeyEnabled(state_->image, kKeyA));
  EXPECT_EQ(Mark(kKeyA), 1);
  EXPECT_EQ(Record(kKeyA).kind, 0);
  EXPECT_EQ(Record(kKeyA).count, 0);
  EXPECT_EQ(RecordCodes(kKeyA), (KeyAction{0, 0, 0, 0}));
}

TEST_F(KeyAssignmentTest, DefaultButtonEnablesEvenWithDisableTicked) {
  Pending(kKeyA, AssignKind::kSingleKey, {kVkB}, /*enabled=*/false);
  Commit();
  ASSERT_FALSE(KeyEnabled(state_->image, kKeyA));

  Pending(kKeyA, AssignKind::kSingleKey, {}, /*enabled=*/false);
  // kRestoreDefaultCount in count acts as the Default button: the key is enabled whatever
  // pending.enabled said, and pending.enabled becomes true as well.
  assign_->pending.count = kRestoreDefaultCount;
  EXPECT_EQ(Commit(), CommitOutcome::kCommitted);

  EXPECT_TRUE(KeyEnabled(state_->image, kKeyA));
  EXPECT_TRUE(assign_->pending.enabled);
  EXPECT_EQ(Entry(kKeyA), (KeyAction{0, 0, 4, 0}));
  EXPECT_EQ(Record(kKeyA).count, 0);
  EXPECT_EQ(RecordCodes(kKeyA), (KeyAction{0, 0, 0, 0}));
  EXPECT_EQ(Mark(kKeyA), 0);
}

// Each of the four path kinds gives entry type 10 with the key's virtual key, 93, in b2. It writes
// the same first four record codes and the path, and rewrites vk from the key even after vk was
// zeroed.
TEST_F(KeyAssignmentTest, AdvancedKindsKeepPathAndReportTheVirtualKey) {
  for (const AssignKind kind : {AssignKind::kPlaySound, AssignKind::kStartup, AssignKind::kOpenFile,
                                AssignKind::kOpenFolder}) {
    SCOPED_TRACE(static_cast<int>(kind));
    MutableRecord(kKeyApps).vk = 0;  // a stale byte is put right by the commit
    MutableRecord(kKeyApps).codes[4] = 0x5A;
    Pending(kKeyApps, kind);
    assign_->pending.path = u"/home/ann/My Music/track 01.mp3";

    EXPECT_EQ(Commit(), CommitOutcome::kCommitted);

    EXPECT_EQ(Entry(kKeyApps), (KeyAction{10, 0, 93, 0}));
    EXPECT_EQ(Record(kKeyApps).kind, static_cast<Byte>(kind));
    EXPECT_EQ(Record(kKeyApps).vk, 93);
    EXPECT_EQ(RecordCodes(kKeyApps), (KeyAction{3, 0, 0x23, 2}));
    EXPECT_EQ(Record(kKeyApps).codes[4], 0x5A);  // the rest keeps what it held
    EXPECT_EQ(Record(kKeyApps).Path(), u"/home/ann/My Music/track 01.mp3");
    EXPECT_EQ(Mark(kKeyApps), 1);
  }
}

TEST_F(KeyAssignmentTest, PathLengthStaysWithinTheRecord) {
  // The longest path taken is kMaxPathLength UTF-16 units; the two bytes after its last unit stay
  // zero as the terminator.
  const std::u16string longest = u"/" + std::u16string(kMaxPathLength - 1, u'x');
  Pending(kKeyA, AssignKind::kOpenFile);
  assign_->pending.path = longest;
  EXPECT_EQ(Commit(), CommitOutcome::kCommitted);
  EXPECT_EQ(Record(kKeyA).Path(), longest);
  EXPECT_EQ(Record(kKeyA).path[2 * kMaxPathLength], 0);
  EXPECT_EQ(Record(kKeyA).path[2 * kMaxPathLength + 1], 0);

  // One unit more would lose the end of the path: refused, nothing changes.
  const auto before = std::make_unique<ConfigState>(*state_);
  Pending(kKeyA, AssignKind::kStartup, {}, /*enabled=*/false);
  assign_->pending.path = longest + u"y";
  const CommitResult result = assign_->CommitAndApply();
  EXPECT_EQ(result.outcome, CommitOutcome::kPathTooLong);
  EXPECT_TRUE(state_->image == before->image);
  EXPECT_TRUE(state_->key_table == before->key_table);
  // The mark from the accepted commit above survives the refusal.
  EXPECT_EQ(Mark(kKeyA), 1);
}

TEST_F(KeyAssignmentTest, MacroKind) {
  NameMacro(0, u"Macro_001", 0x04);
  NameMacro(1, u"Macro_002", 0x05);
  // Slot 2 holds an old macro that the saved table no longer has.
  state_->image.macro_slots[2].fill(0x77);
  const auto old_slot_2 = state_->image.macro_slots[2];

  Pending(kKeyA, AssignKind::kMacro);
  assign_->pending.macro_index = 1;
  EXPECT_EQ(Commit(), CommitOutcome::kCommitted);

  // The entry names the macro by its table position: macro_index 1 gives {4, 1, 1, 0}, and the
  // record holds the same four codes with kind 2.
  EXPECT_EQ(Entry(kKeyA), (KeyAction{4, 1, 1, 0}));
  EXPECT_EQ(Record(kKeyA).kind, 2);
  EXPECT_EQ(RecordCodes(kKeyA), (KeyAction{4, 1, 1, 0}));
  EXPECT_EQ(Mark(kKeyA), 1);
  for (int i = 0; i < 2; ++i) {
    // The commit copies the two named macros into slots 0 and 1; slot 2 keeps its old bytes while
    // table record 2 has no name.
    const MacroSlot slot = MakeMacroSlot((*macros_)[i]);
    const auto* bytes = reinterpret_cast<const Byte*>(&slot);
    EXPECT_TRUE(std::equal(bytes, bytes + kMacroSlotSize, state_->image.macro_slots[i].begin()));
  }
  EXPECT_EQ(state_->image.macro_slots[2], old_slot_2);

  // No macro (none selected, or a position beyond the keyboard's 32 slots):
  // the record says macro but the entry stays and nothing is marked.
  for (const int index : {kNoMacro, 32}) {
    SCOPED_TRACE(index);
    const KeyAction entry_before = Entry(kKeyA);
    const auto slots_before = state_->image.macro_slots;
    Pending(kKeyA, AssignKind::kMacro);
    assign_->pending.macro_index = index;
    EXPECT_EQ(Commit(), CommitOutcome::kCommitted);
    EXPECT_EQ(Entry(kKeyA), entry_before);
    // The record still says macro, with 0xFF in place of the index, while the entry, the slots and
    // the mark are left alone.
    EXPECT_EQ(RecordCodes(kKeyA), (KeyAction{4, 1, 0xFF, 0}));
    EXPECT_EQ(Mark(kKeyA), 0);
    EXPECT_EQ(state_->image.macro_slots, slots_before);
  }
}

TEST_F(KeyAssignmentTest, BasicFunction) {
  Pending(kKeyA, AssignKind::kBasicFunction);
  assign_->pending.function_name = u"Copy";
  EXPECT_EQ(Commit(), CommitOutcome::kCommitted);
  // The catalogue maps the name Copy to the same bytes as the LCtrl + C combination: usage 0xE0 in
  // b1 and 0x06 in b2.
  EXPECT_EQ(Entry(kKeyA), (KeyAction{0, 0xE0, 0x06, 0}));
  EXPECT_EQ(RecordCodes(kKeyA), (KeyAction{0, 0xE0, 0x06, 0}));
  EXPECT_EQ(Record(kKeyA).kind, 3);
  EXPECT_EQ(Mark(kKeyA), 1);

  // A name the catalogue does not know: kind and mark, nothing else.
  Pending(kKeyA, AssignKind::kBasicFunction);
  // The lookup tells case apart, so copy in lower case finds nothing, and the entry and codes keep
  // the values from the commit above.
  assign_->pending.function_name = u"copy";
  EXPECT_EQ(Commit(), CommitOutcome::kCommitted);
  EXPECT_EQ(Entry(kKeyA), (KeyAction{0, 0xE0, 0x06, 0}));
  EXPECT_EQ(RecordCodes(kKeyA), (KeyAction{0, 0xE0, 0x06, 0}));
  EXPECT_EQ(Record(kKeyA).kind, 3);
  EXPECT_EQ(Mark(kKeyA), 1);
}

TEST_F(KeyAssignmentTest, WithoutACurrentKeyNothingChanges) {
  const auto before = std::make_unique<ConfigState>(*state_);
  // kNoCurrentKey, the first index past the keys and 200 must each be refused by both commit
  // paths, and ApplyEnableFlag must not clear the enable bit even though enabled is false.
  for (const int key : {int{kNoCurrentKey}, static_cast<int>(kKeyCount), 200}) {
    SCOPED_TRACE(key);
    assign_->pending.current_key = static_cast<Byte>(key);
    assign_->pending.kind = AssignKind::kSingleKey;
    assign_->pending.codes[0] = kVkB;
    assign_->pending.count = 1;
    assign_->pending.enabled = false;
    EXPECT_EQ(assign_->CommitAndApply().outcome, CommitOutcome::kNoKey);
    EXPECT_EQ(assign_->CommitAssignment(), CommitOutcome::kNoKey);
    assign_->ApplyEnableFlag();
  }
  EXPECT_TRUE(state_->image == before->image);
  EXPECT_TRUE(state_->key_table == before->key_table);
  EXPECT_EQ(assign_->keyChanged, ChangedKeyMarks{});
  EXPECT_FALSE(fs::exists(dir_->Keymap()));

  // An index that SelectKey refuses leaves both the current key and the current virtual key at
  // kNoCurrentKey.
  assign_->SelectKey(113);
  EXPECT_EQ(assign_->pending.current_key, kNoCurrentKey);
  EXPECT_EQ(assign_->pending.current_vk, kNoCurrentKey);
  assign_->SelectKey(kKeyApps);
  EXPECT_EQ(assign_->pending.current_key, kKeyApps);
  EXPECT_EQ(assign_->pending.current_vk, 93);
}

TEST_F(KeyAssignmentTest, UnknownKindChangesNothing) {
  const auto before = std::make_unique<ConfigState>(*state_);
  Pending(kKeyA, static_cast<AssignKind>(9), {kVkB});
  // Kind 9 lies outside the known kinds: the commit is refused, and neither the image nor the key
  // table changes.
  EXPECT_EQ(Commit(), CommitOutcome::kUnknownKind);
  EXPECT_TRUE(state_->image == before->image);
  EXPECT_TRUE(state_->key_table == before->key_table);
}

TEST_F(KeyAssignmentTest, CommitWritesKeymapOnceWithTheFinalState) {
  Pending(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC}, /*enabled=*/false);
  const CommitResult result = assign_->CommitAndApply();

  ASSERT_TRUE(result.saved) << result.saved.error;
  // The keymap file is the image bytes followed by the key-table bytes, 206916 in all, written
  // after the enable flag was applied.
  std::vector<Byte> expected(state_->image.bytes().begin(), state_->image.bytes().end());
  expected.insert(expected.end(), state_->key_table.bytes().begin(),
                  state_->key_table.bytes().end());
  EXPECT_EQ(KeymapFile(), expected);
  EXPECT_EQ(expected.size(), 206916u);
  // The file holds the disabled bit, not only the committed entry.
  SettingsImage from_file;
  std::copy_n(KeymapFile().begin(), kSettingsImageSize, from_file.bytes().begin());
  EXPECT_FALSE(KeyEnabled(from_file, kKeyA));
  EXPECT_EQ(MatrixEntry(from_file, kKeyA), (KeyAction{0, 224, 6, 0}));
}

TEST_F(KeyAssignmentTest, FailedWriteKeepsTheCommitInMemoryAndSaysWhy) {
  const DiskFullWriter full;
  // Same temporary path as the fixture, but written through a DiskFullWriter; the fixture's
  // directory is used afterwards only to look for the keymap file.
  const DataDir dir(temp_.path(), full);
  KeyAssignment assign(*state_, *macros_, KeymapSaver(dir));
  assign.SelectKey(kKeyA);
  assign.pending.kind = AssignKind::kSingleKey;
  assign.pending.codes[0] = kVkB;
  assign.pending.count = 1;

  const CommitResult result = assign.CommitAndApply();

  // The outcome and the new entry stand even though saving failed; the reason is carried in
  // saved.error.
  EXPECT_EQ(result.outcome, CommitOutcome::kCommitted);
  EXPECT_FALSE(result.saved);
  EXPECT_NE(result.saved.error.find("No space left on device"), std::string::npos)
      << result.saved.error;
  EXPECT_EQ(Entry(kKeyA), (KeyAction{0, 0, 5, 0}));
  EXPECT_FALSE(fs::exists(dir_->Keymap()));
}

TEST_F(KeyAssignmentTest, RecomputeChangedMarks) {
  assign_->keyChanged.fill(1);
  assign_->RecomputeChangedMarks();
  EXPECT_EQ(assign_->keyChanged, ChangedKeyMarks{}) << "factory state marks nothing";

  struct Case {
    const char* what;
    int key;
    void (*change)(ConfigState&, int key);
    Byte mark;
  };
  // On an ordinary key only b2 of the entry is compared with the default. A record kind other than
  // 0 marks, and a captured code counts only when count is non-zero. A cleared enable bit marks
  // even an extra key whose entry is otherwise default.
  const Case cases[] = {
      {"macro k-108 on an extra key", kExtra108,
       [](ConfigState& s, int k) {
         SetMatrixEntry(s.image, k, {4, 1, 0, 0});
       },
       0},
      {"macro k-108 on extra key 110", kExtra110,
       [](ConfigState& s, int k) {
         SetMatrixEntry(s.image, k, {4, 1, 2, 0});
       },
       0},
      {"another macro on an extra key", kExtra110,
       [](ConfigState& s, int k) {
         SetMatrixEntry(s.image, k, {4, 1, 1, 0});
       },
       1},
      {"macro 0 on an ordinary key", kKeyA,
       [](ConfigState& s, int k) {
         SetMatrixEntry(s.image, k, {4, 1, 0, 0});
       },
       1},
      {"b2 differs", kKeyA,
       [](ConfigState& s, int k) {
         SetMatrixEntry(s.image, k, {0, 0, 5, 0});
       },
       1},
      {"only b2 is compared", kKeyA,
       [](ConfigState& s, int k) {
         SetMatrixEntry(s.image, k, {3, 9, 4, 9});
       },
       0},
      {"record kind not 0", kKeyA, [](ConfigState& s, int k) { s.key_table.records[k].kind = 3; },
       1},
      {"captured key differs, count 1", kKeyA,
       [](ConfigState& s, int k) {
         s.key_table.records[k].codes[0] = 66;
         s.key_table.records[k].count = 1;
       },
       1},
      {"captured key differs, count 0", kKeyA,
       [](ConfigState& s, int k) { s.key_table.records[k].codes[0] = 66; }, 0},
      {"disabled", kKeyA, [](ConfigState& s, int k) { SetKeyEnabled(s.image, k, false); }, 1},
      {"disabled macro k-108 on an extra key", kExtra108,
       [](ConfigState& s, int k) {
         SetMatrixEntry(s.image, k, {4, 1, 0, 0});
         SetKeyEnabled(s.image, k, false);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the factory state and must mark its own key alone.
    state_->Revert();
    c.change(*state_, c.key);
    assign_->RecomputeChangedMarks();
    EXPECT_EQ(Mark(c.key), c.mark);
    ChangedKeyMarks others = assign_->keyChanged;
    others[c.key] = 0;
    EXPECT_EQ(others, ChangedKeyMarks{});
  }
}

TEST_F(KeyAssignmentTest, MarksAfterRevertAndAfterApply) {
  Pending(kKeyA, AssignKind::kSingleKey, {kVkB});
  Commit();
  Pending(kKeyApps, AssignKind::kOpenFolder);
  assign_->pending.path = u"/home/ann/Documents";
  Commit();
  ASSERT_EQ(Mark(kKeyA), 1);
  ASSERT_EQ(Mark(kKeyApps), 1);

  // Apply makes the edits what the keyboard holds: they stay marked.
  state_->TakeDeviceCopy();
  assign_->RecomputeChangedMarks();
  EXPECT_EQ(Mark(kKeyA), 1);
  EXPECT_EQ(Mark(kKeyApps), 1);

  // A later edit, then revert: back to the applied state.
  Pending(kKeyA, AssignKind::kSingleKey, {kVkA});
  Commit();
  // Giving key A its own virtual key clears its mark at commit; Revert then brings back the
  // applied single-key entry and its mark.
  EXPECT_EQ(Mark(kKeyA), 0);
  state_->Revert();
  assign_->RecomputeChangedMarks();
  EXPECT_EQ(Mark(kKeyA), 1);
  EXPECT_EQ(Entry(kKeyA), (KeyAction{0, 0, 5, 0}));

  // The key given back to itself and applied: unmarked again.
  Pending(kKeyA, AssignKind::kSingleKey, {kVkA});
  Commit();
  state_->TakeDeviceCopy();
  assign_->RecomputeChangedMarks();
  EXPECT_EQ(Mark(kKeyA), 0);
  EXPECT_EQ(Mark(kKeyApps), 1);
}

TEST_F(KeyAssignmentTest, ResetKeyTable) {
  Pending(kKeyApps, AssignKind::kOpenFile);
  assign_->pending.path = u"/home/ann/todo.txt";
  Commit();
  // Index 200 lies past the keys, yet after the reset the whole table must still match the
  // defaults.
  state_->key_table.records[200].kind = 7;  // beyond the keys, from a loaded file

  assign_->ResetKeyTable();

  EXPECT_EQ(assign_->keyChanged, ChangedKeyMarks{});
  KeyTable expected{};
  RestoreDefaultKeyCodes(expected);
  EXPECT_TRUE(state_->key_table == expected);
  EXPECT_EQ(Record(kKeyApps).vk, 93);
}

}  // namespace
}  // namespace vantor
