/*
 * Tests KeyStateFilter, which stands between key events and a listener. OnKey tracks which codes
 * are down and returns a message only for events the current hook mode reports. Accepts, run
 * later, drops messages that no longer belong to the current install. The Handled driver replays a
 * script of installs, presses, releases, removals, focus losses and deliveries. It queues each
 * returned message the way a posted window message waits, so filtering at event time and the
 * generation check at delivery time are both exercised.
 */
#include "macros/key_state_filter.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace vantor {
namespace {

// The virtual key of a code in these cases: the code itself, except code 200,
// a key the table does not know.
constexpr int kUnknown = 200;
// Lets the scripts use virtual-key numbers directly as codes. A virtual key of 0 models a key the
// table cannot name.
int VkOf(int code) { return code == kUnknown ? 0 : code; }

enum class Op { kInstallCapture, kInstallRecorder, kPress, kRelease, kRemove, kForget, kDeliver };

// One scripted action. code is read only by presses and releases, held only by the two install
// kinds.
struct Step {
  Op op;
  int code = 0;                   // kPress, kRelease
  std::vector<int> held = {};     // kInstall*: codes down at install
};

struct Expected {
  int vk;
  bool release;
  bool operator==(const Expected&) const = default;
};

struct Case {
  std::string name;
  std::vector<Step> steps;
  std::vector<Expected> messages;  // what the listener handles, in order
};

// Builders that keep the case tables short. Install takes the mode and the codes already down when
// the hook goes in.
Step Install(Op mode, std::initializer_list<int> held = {}) { return {mode, 0, held}; }
Step Press(int code) { return {Op::kPress, code}; }
Step Release(int code) { return {Op::kRelease, code}; }
constexpr Op kCapture = Op::kInstallCapture;
constexpr Op kRecorder = Op::kInstallRecorder;
const Step kRemove{Op::kRemove};
const Step kForget{Op::kForget};
const Step kDeliver{Op::kDeliver};

constexpr int A = 65, C = 67, Ctrl = 162;

// Messages are posted: they wait in a queue until a kDeliver step (and the
// end of the case) hands them to the listener, which keeps only those the
// filter still accepts.
std::vector<Expected> Handled(const std::vector<Step>& steps) {
  // One filter serves the whole script, so its state carries across removals and reinstalls as it
  // would over a session.
  KeyStateFilter filter;
  std::deque<HookMessage> posted;
  std::vector<Expected> handled;
  // Accepts runs at delivery rather than when posting. A removal or reinstall between the two can
  // therefore make the filter reject a message it produced itself.
  auto deliver = [&] {
    for (const HookMessage& m : posted) {
      if (filter.Accepts(m)) handled.push_back({m.vk, m.release});
    }
    posted.clear();
  };
  for (const Step& step : steps) {
    switch (step.op) {
      case Op::kInstallCapture:
      case Op::kInstallRecorder: {
        // The held codes become set bits indexed by code, the form Install expects for keys
        // already down.
        KeyStateFilter::KeySet held;
        for (int code : step.held) held.set(std::size_t(code));
        filter.Install(step.op == kCapture ? kHookModeKeyCapture : kHookModeRecorder, held);
        break;
      }
      case Op::kPress:
      case Op::kRelease:
        // OnKey returns nothing for events it swallows, such as repeats, releases the mode does
        // not report, or keys without a virtual key. Only returned messages are posted.
        if (auto m = filter.OnKey(step.code, VkOf(step.code), step.op == Op::kRelease)) {
          posted.push_back(*m);
        }
        break;
      case Op::kRemove: filter.Remove(); break;
      case Op::kForget: filter.ForgetKeysDown(); break;
      case Op::kDeliver: deliver(); break;
    }
  }
  // Messages still queued when the script ends are delivered as well, so a case need not end with
  // kDeliver.
  deliver();
  return handled;
}

// Recorder mode reports presses and releases; capture mode reports presses only. Both drop a press
// of a code already down as auto-repeat. A code held at install counts as down. In recorder mode
// its release is therefore reported. In capture mode nothing is reported until it is released and
// pressed anew.
TEST(KeyStateFilter, EventSequencesGiveTheirMessages) {
  const std::vector<Case> cases = {
      {"recorder: a press and a release",
       {Install(kRecorder), Press(A), Release(A)},
       {{A, false}, {A, true}}},
      {"recorder: auto-repeat is dropped",
       {Install(kRecorder), Press(A), Press(A), Press(A), Release(A)},
       {{A, false}, {A, true}}},
      {"recorder: a second release is dropped",
       {Install(kRecorder), Press(A), Release(A), Release(A)},
       {{A, false}, {A, true}}},
      {"recorder: release of a key never pressed is dropped",
       {Install(kRecorder), Release(A)},
       {}},
      {"recorder: a key held at install gives its release",
       {Install(kRecorder, {A}), Release(A), Press(A)},
       {{A, true}, {A, false}}},
      {"recorder: a key held at install repeats without a press",
       {Install(kRecorder, {Ctrl}), Press(Ctrl), Press(C), Release(C), Release(Ctrl)},
       {{C, false}, {C, true}, {Ctrl, true}}},
      {"recorder: keys interleave",
       {Install(kRecorder), Press(Ctrl), Press(C), Release(Ctrl), Release(C)},
       {{Ctrl, false}, {C, false}, {Ctrl, true}, {C, true}}},
      {"capture: one message per press, no releases",
       {Install(kCapture), Press(Ctrl), Press(C), Release(C), Release(Ctrl)},
       {{Ctrl, false}, {C, false}}},
      {"capture: auto-repeat is dropped, the next press passes",
       {Install(kCapture), Press(A), Press(A), Release(A), Press(A)},
       {{A, false}, {A, false}}},
      {"capture: a key held at install gives nothing until pressed again",
       {Install(kCapture, {A}), Press(A), Release(A), Press(A)},
       {{A, false}}},
      {"a key without a virtual key is followed but never reported",
       {Install(kRecorder), Press(kUnknown), Press(kUnknown), Release(kUnknown)},
       {}},
      {"nothing before install",
       {Press(A), Release(A)},
       {}},
      {"nothing after removal",
       {Install(kRecorder), kRemove, Press(A), Release(A)},
       {}},
      {"removal forgets the keys down",
       {Install(kRecorder), Press(A), kDeliver, kRemove, Install(kRecorder), Press(A), Release(A)},
       {{A, false}, {A, false}, {A, true}}},
      {"a message posted before removal and handled after is dropped",
       {Install(kRecorder), Press(A), kRemove, kDeliver},
       {}},
      {"a message of an earlier install is dropped after installing again",
       {Install(kRecorder), Press(A), kRemove, Install(kRecorder), Press(C)},
       {{C, false}}},
      {"installing over an install starts a new generation",
       {Install(kRecorder), Press(A), Install(kCapture), Press(C)},
       {{C, false}}},
      {"focus loss forgets the keys down, not the messages",
       {Install(kRecorder), Press(A), kForget, Press(A), Release(A)},
       {{A, false}, {A, false}, {A, true}}},
      {"after focus loss a release of a key pressed before is dropped",
       {Install(kRecorder), Press(A), kForget, Release(A)},
       {{A, false}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Handled(c.steps), c.messages) << c.name;
  }
}

// Codes outside 0..255 are neither reported nor tracked. Code 10 with virtual key 256 is tracked
// as down but yields no message.
TEST(KeyStateFilter, CodesOutsideTheRangeAreDropped) {
  KeyStateFilter filter;
  filter.Install(kHookModeRecorder, {});
  EXPECT_EQ(filter.OnKey(-1, A, false), std::nullopt);
  EXPECT_EQ(filter.OnKey(256, A, false), std::nullopt);
  EXPECT_EQ(filter.OnKey(10, 256, false), std::nullopt);
  EXPECT_FALSE(filter.IsDown(-1));
  EXPECT_TRUE(filter.IsDown(10));  // followed, though its virtual key is out of range
}

}  // namespace
}  // namespace vantor
