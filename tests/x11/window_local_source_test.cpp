// The hook where Qt does not run on X (here the offscreen platform): it reads
// the key events that reach the installing window by their native scan code,
// the X key code. Also the notice that goes with it.
#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <string>
#include <utility>
#include <vector>

#include "platform/x11/keyboard_hook.h"
#include "support/qt_app.h"
#include "x11/sink_message.h"

namespace vantor::x11 {
namespace {

using Message = SinkMessage;

struct NativeKey {
  bool release;
  quint32 scan_code;  // X key code
  bool auto_repeat = false;
};

NativeKey Down(quint32 code, bool repeat = false) { return {false, code, repeat}; }
NativeKey Up(quint32 code, bool repeat = false) { return {true, code, repeat}; }


class Listener {
 public:
  Listener() {
    window.resize(120, 60);
    edit = new QLineEdit(&window);  // the keys go to a child, as in the panel
    window.show();
    edit->setFocus();
  }

  void Send(const NativeKey& key) {
    QKeyEvent event(key.release ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_unknown,
                    Qt::NoModifier, key.scan_code, 0, 0, QString(), key.auto_repeat);
    QCoreApplication::sendEvent(window.windowHandle(), &event);
  }
  // Hands the posted messages over and returns them.
  std::vector<Message> Handled() {
    QCoreApplication::processEvents();
    return std::exchange(messages, {});
  }

  QApplication& app = TestApplication();
  QWidget window;
  QLineEdit* edit = nullptr;
  std::vector<Message> messages;
  X11KeyboardHook hook{&window, [this](int vk, bool release) {
                         messages.push_back({vk, release});
                       }};
};

TEST(WindowLocalSource, IsChosenOffX) {
  Listener l;
  EXPECT_EQ(l.hook.source(), KeySource::kWindowLocal);
  EXPECT_FALSE(l.hook.facts().system_wide);
  EXPECT_FALSE(l.hook.facts().xwayland);
}

// Native scan codes through the code table and the key-state filter.
TEST(WindowLocalSource, NativeScanCodesBecomeMessages) {
  struct Case {
    std::string name;
    int mode;
    std::vector<NativeKey> keys;
    std::vector<Message> messages;
  };
  // Qt reports a held key's repeats as release-press pairs marked auto-repeat.
  const std::vector<NativeKey> ctrl_c_held = {Down(37),       Down(54),     Up(54, true),
                                              Down(54, true), Up(54, true), Down(54, true),
                                              Up(54),         Up(37)};
  const std::vector<Case> cases = {
      {"recorder: ctrl+c with c held",
       kHookModeRecorder,
       ctrl_c_held,
       {{162, false}, {67, false}, {67, true}, {162, true}}},
      {"capture: ctrl+c with c held",
       kHookModeKeyCapture,
       ctrl_c_held,
       {{162, false}, {67, false}}},
      {"a release without its press", kHookModeRecorder, {Up(38)}, {}},
  };
  for (const Case& c : cases) {
    Listener l;
    ASSERT_TRUE(l.hook.Install(c.mode)) << c.name;
    for (const NativeKey& key : c.keys) l.Send(key);
    EXPECT_EQ(l.Handled(), c.messages) << c.name;
  }
}

// Keys beyond the letters, each pressed and released alone; 0 for a key
// without a usage or outside the catalogue, which gives nothing.
TEST(WindowLocalSource, KeysByTheirCodes) {
  struct Key {
    quint32 code;
    int vk;
  };
  const std::vector<Key> keys = {
      {134, 92}, {135, 93}, {104, 108}, {179, 181}, {234, 181}, {108, 165},
      {90, 96},  {94, 0},   {121, 0},   {191, 0},   {0, 0},
  };
  for (const Key& key : keys) {
    Listener l;
    ASSERT_TRUE(l.hook.Install(kHookModeRecorder));
    l.Send(Down(key.code));
    l.Send(Up(key.code));
    const std::vector<Message> expected =
        key.vk ? std::vector<Message>{{key.vk, false}, {key.vk, true}} : std::vector<Message>{};
    EXPECT_EQ(l.Handled(), expected) << "code " << key.code;
  }
}

// The sink runs from the posted message, never inside the key event.
TEST(WindowLocalSource, MessagesArePosted) {
  Listener l;
  ASSERT_TRUE(l.hook.Install(kHookModeRecorder));
  l.Send(Down(38));
  EXPECT_TRUE(l.messages.empty());
  EXPECT_EQ(l.Handled(), (std::vector<Message>{{65, false}}));
}

// A window that loses the focus no longer sees the releases: a key pressed
// before and pressed again after is a new press, not auto-repeat.
TEST(WindowLocalSource, FocusLossForgetsKeysDown) {
  Listener l;
  ASSERT_TRUE(l.hook.Install(kHookModeRecorder));
  l.Send(Down(38));
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(l.window.windowHandle(), &out);
  l.Send(Down(38));
  l.Send(Up(38));
  EXPECT_EQ(l.Handled(), (std::vector<Message>{{65, false}, {65, false}, {65, true}}));
}

TEST(WindowLocalSource, NothingAfterRemove) {
  Listener l;
  ASSERT_TRUE(l.hook.Install(kHookModeRecorder));
  l.Send(Down(38));  // posted, not yet handled
  l.hook.Remove();
  l.Send(Up(38));
  l.Send(Down(39));
  EXPECT_TRUE(l.Handled().empty());
  ASSERT_TRUE(l.hook.Install(kHookModeKeyCapture));
  l.Send(Down(39));
  EXPECT_EQ(l.Handled(), (std::vector<Message>{{83, false}}));
}

// One window at a time holds the hook in the whole program.
TEST(WindowLocalSource, OneHolderAtATime) {
  Listener panel;
  Listener manager;
  ASSERT_TRUE(panel.hook.Install(kHookModeKeyCapture));
  EXPECT_FALSE(manager.hook.Install(kHookModeRecorder));
  EXPECT_TRUE(panel.hook.Install(kHookModeKeyCapture));  // again, by the holder
  panel.hook.Remove();
  EXPECT_TRUE(manager.hook.Install(kHookModeRecorder));
  manager.Send(Down(38));
  panel.Send(Down(39));
  EXPECT_EQ(manager.Handled(), (std::vector<Message>{{65, false}}));
  EXPECT_TRUE(panel.Handled().empty());
}

constexpr char kNotice[] =
    "Keys are captured only while this window is active: this desktop does not let programs see "
    "keys system-wide, and keys it keeps for itself (such as Super or Alt+Tab) cannot be captured.";

TEST(CaptureNotice, NeededWithoutSystemWideKeysOrUnderWayland) {
  struct Case {
    CaptureFacts facts;
    bool needed;
  };
  const std::vector<Case> cases = {
      {{true, false, false}, false},                                 // X.Org with XInput 2.1
      {{true, true, false}, true},                                   // XWayland
      {{true, false, true}, true},                                   // WAYLAND_DISPLAY set
      {{true, true, true}, true},    {{false, false, false}, true},  // window-local source
      {{false, true, false}, true},  {{false, false, true}, true},   // Wayland without XWayland
      {{false, true, true}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureNoticeNeeded(c.facts), c.needed)
        << c.facts.system_wide << c.facts.xwayland << c.facts.wayland_display;
  }
}

TEST(CaptureNotice, GivenOncePerRunWhenNeeded) {
  CaptureNotice once;
  EXPECT_EQ(once.Take({true, false, false}), std::nullopt);  // not needed: not spent either
  EXPECT_FALSE(once.given());
  EXPECT_EQ(once.Take({true, true, false}), std::optional<std::string_view>(kNotice));
  EXPECT_EQ(once.Take({true, true, false}), std::nullopt);
  EXPECT_EQ(once.Take({false, false, false}), std::nullopt);
}

// The hook's own facts decide: offscreen has no system-wide keys, and a
// WAYLAND_DISPLAY in the environment counts as Wayland (how a test fakes
// XWayland).
TEST(CaptureNotice, HookTellsFromItsFacts) {
  Listener l;
  CaptureNotice once;
  EXPECT_EQ(l.hook.TakeNotice(once), std::optional<std::string_view>(kNotice));
  EXPECT_EQ(l.hook.TakeNotice(once), std::nullopt);

  qputenv("WAYLAND_DISPLAY", "wayland-0");
  QWidget window;  // after the Listener's application
  X11KeyboardHook hook(&window, [](int, bool) {});
  qunsetenv("WAYLAND_DISPLAY");
  EXPECT_TRUE(hook.facts().wayland_display);
}

}  // namespace
}  // namespace vantor::x11
