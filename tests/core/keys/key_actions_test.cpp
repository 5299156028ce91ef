// Keys and key actions in words: unique names, lenient lookups, the action
// grammar and its round trip through the commit.
#include "keys/key_actions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "keys/catalogue.h"
#include "keys/key_names.h"
#include "store/files.h"
#include "support/factory_config.h"
#include "support/macro_records.h"

namespace vantor {
namespace {

// Every physical key has a nonempty name that no other key shares, and that name finds the key
// again; "#" followed by the index finds it as well. Named virtual keys must likewise be unique
// and be found by their names.
TEST(KeyNames, EveryPhysicalAndVirtualKeyHasOneNameThatFindsItAgain) {
  std::set<std::string> folded;
  for (int key = 0; key < int(kKeyCount); ++key) {
    const std::string name = PhysicalKeyName(key);
    ASSERT_FALSE(name.empty()) << key;
    EXPECT_TRUE(folded.insert(FoldName(name) + "|" + name).second) << name;
    EXPECT_EQ(FindPhysicalKey(name), key) << name;
    EXPECT_EQ(FindPhysicalKey("#" + std::to_string(key)), key);
  }
  std::set<std::string> seen;
  for (int vk = 0; vk < 256; ++vk) {
    const std::string name = VirtualKeyName(vk);
    if (name.empty()) continue;
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(FindVirtualKey(name), vk) << name;
  }
}

// Each text is tried as both a physical and a virtual key, with nullopt where no key matches.
TEST(KeyNames, LookupsTakeWhatAPersonTypes) {
  struct Case {
    std::string text;
    std::optional<int> physical;
    std::optional<int> virtual_key;
  };
  // Lookups ignore case and treat space, underscore and hyphen alike, and a physical key's name
  // also finds its virtual key. "#n" accepts only 0..255 without leading zeros, and reaches a
  // physical key only up to 112.
  const Case cases[] = {
      {"Enter", 74, 13},
      {"numpad enter", 94, 108},
      {"NUMPAD_ENTER", 94, 108},
      {"Numpad-Enter", 94, 108},
      {"-", 31, 189},
      {"Numpad -", 40, 109},
      {"/", 88, 191},
      {"Numpad /", 38, 111},
      {"Numpad 5", 76, 101},  // a physical name also names its virtual key
      {"5-num", std::nullopt, 101},
      {"Plus", std::nullopt, 107},
      {"volume-up", 19, 175},
      {"Volume UP", 19, 175},
      {"Fn", 100, 93},
      {"Apps", 101, 93},
      {"Extra 1", 108, std::nullopt},  // its virtual key has no name
      {"#0", 0, 0},
      {"#112", 112, 112},
      {"#113", std::nullopt, 113},
      {"#243", std::nullopt, 243},
      {"#256", std::nullopt, std::nullopt},
      {"#-1", std::nullopt, std::nullopt},
      {"#01", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"Ctlr", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindPhysicalKey(c.text), c.physical) << c.text;
    EXPECT_EQ(FindVirtualKey(c.text), c.virtual_key) << c.text;
  }
  // The nearest match for a misspelling comes first, and DidYouMean wraps a list of names in the
  // hint text that errors such as key:Ctlr carry.
  EXPECT_EQ(NearestVirtualKeys("LCtlr").front(), "LCtrl");
  EXPECT_EQ(DidYouMean({"A", "B"}), " (did you mean A, B?)");
}

class KeyActions : public ::testing::Test {
 protected:
  // Every test starts from the factory state with macro Burst in slot 0 and Greeting in slot 1, so
  // macro:#0 resolves to Burst and #2 does not exist.
  KeyActions() {
    SetFactoryState(state_);
    macros_[0] = Record(u"Burst", ShortSteps(2));
    macros_[1] = Record(u"Greeting", ShortSteps(4));
  }

  // Parses `text`, commits it to `key` as the panel's OK does (without the
  // file), and says what the key now does.
  std::string SetAndDescribe(int key, const std::string& text) {
    const ParsedKeyAction parsed = ParseKeyAction(text, macros_);
    EXPECT_TRUE(parsed.pending) << text << ": " << parsed.error;
    if (!parsed.pending) return {};
    assignment_.SelectKey(key);
    // SelectKey loads the key's pending state. Its virtual key is saved because the parsed pending
    // replaces the whole struct; the key and virtual key are then put back so the commit targets
    // this key.
    const Byte vk = assignment_.pending.current_vk;
    assignment_.pending = *parsed.pending;
    assignment_.pending.current_key = static_cast<Byte>(key);
    assignment_.pending.current_vk = vk;
    EXPECT_EQ(assignment_.CommitAssignment(), CommitOutcome::kCommitted);
    // The enable flag is applied after the commit, so disable clears the key's bit and any other
    // action sets it.
    assignment_.ApplyEnableFlag();
    return DescribeKeyAction(state_, macros_, key);
  }

  ConfigState state_;
  MacroTable macros_{};
  // The writer given to KeyAssignment does nothing and always returns Ok, so a commit never fails
  // on saving.
  KeyAssignment assignment_{state_, macros_, [](const SettingsImage&, const KeyTable&) { return Status::Ok(); }};
};

TEST_F(KeyActions, EachActionDescribesItselfAndItsDescriptionGivesTheSameBytes) {
  // Caps is the key every case assigns to.
  const int caps = *FindPhysicalKey("Caps");
  struct Case {
    std::string typed;
    std::string described;
  };
  const Case cases[] = {
      {"key:B", "key:B"},
      {"KEY: lctrl", "key:LCtrl"},
      {"key:Volume UP", "key:Volume UP"},
      {"key:Numpad 5", "key:5-num"},
      {"key:Caps", "default"},  // the key given to itself
      {"combo:LCtrl+C", "combo:LCtrl+C"},
      {"combo:LCtrl+LShift+Plus", "combo:LCtrl+LShift+Plus"},
      {"combo:Esc", "combo:Esc"},
      {"function:play/pause", "function:Play/Pause"},
      {"function:Search", "function:Search"},
      {"macro:Greeting", "macro:Greeting"},
      {"macro:#0", "macro:Burst"},
      {"sound:/home/ana/chime.mp3", "sound:/home/ana/chime.mp3"},
      {"startup:/usr/bin/game", "startup:/usr/bin/game"},
      {"file:/home/ana/notes.txt", "file:/home/ana/notes.txt"},
      {"folder:/home/ana/Music", "folder:/home/ana/Music"},
      {"default", "default"},
  };
  // Each case commits the typed text from the factory state, then commits its description from a
  // fresh factory state. The image and key table must match, so a description parses back to the
  // same bytes.
  for (const Case& c : cases) {
    SetFactoryState(state_);
    EXPECT_EQ(SetAndDescribe(caps, c.typed), c.described) << c.typed;
    const ConfigState first = state_;
    SetFactoryState(state_);
    SetAndDescribe(caps, c.described);
    EXPECT_TRUE(state_.image == first.image && state_.key_table == first.key_table) << c.typed;
    EXPECT_TRUE(KeyEnabled(state_.image, caps));
  }
  // disable: the factory action with the key disabled; any action enables it again.
  SetFactoryState(state_);
  EXPECT_EQ(SetAndDescribe(caps, "key:B"), "key:B");
  // disable keeps the factory action, which describes itself as default, and clears the key's
  // enable bit until the next action sets it again.
  EXPECT_EQ(SetAndDescribe(caps, "disable"), "default");
  EXPECT_FALSE(KeyEnabled(state_.image, caps));
  EXPECT_EQ(SetAndDescribe(caps, "key:A"), "key:A");
  EXPECT_TRUE(KeyEnabled(state_.image, caps));
}

TEST_F(KeyActions, BadActionsAreRefusedWithWhatIsWrong) {
  struct Case {
    std::string text;
    std::string error_holds;
  };
  const Case cases[] = {
      {"key:Ctlr", "did you mean"},
      {"key:", "unknown key"},
      {"combo:A+B+C+D", "at most 3"},
      {"combo:LCtrl++", "Plus"},
      {"function:Serch", "did you mean Search"},
      {"macro:Bursts", "did you mean Burst"},
      {"macro:#2", "no macro #2"},
      {"macro:#00", "no macro"},
      {"sound:chime.mp3", "absolute path"},
      {"file:/" + std::string(300, 'x'), "a key record holds 255"},
      {"press:A", "unknown action"},
      {"", "unknown action"},
  };
  // Each refused text must yield no pending action and an error containing the given fragment;
  // suggestions come from key, function and macro names.
  for (const Case& c : cases) {
    const ParsedKeyAction parsed = ParseKeyAction(c.text, macros_);
    EXPECT_FALSE(parsed.pending) << c.text;
    EXPECT_NE(parsed.error.find(c.error_holds), std::string::npos) << c.text << ": " << parsed.error;
  }
}

}  // namespace
}  // namespace vantor
