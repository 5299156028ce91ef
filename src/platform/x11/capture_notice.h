// Whether the user must be told that keys are seen only while our window is
// active, and the telling itself, once per run.
//
// The system-wide source needs an X server that shows us every key. Under
// XWayland the X server itself sees keys only while one of its windows has
// the focus, and the compositor keeps some for itself; with the window-local
// source we see only what reaches our window. In both cases the notice is
// shown over the panel or the macro manager at its first install of the run,
// before the hook listens.
#pragma once

#include <optional>
#include <string_view>

namespace vantor::x11 {

inline constexpr char kCaptureNoticeText[] =
    "Keys are captured only while this window is active: this desktop does not let programs see "
    "keys system-wide, and keys it keeps for itself (such as Super or Alt+Tab) cannot be captured.";

// What the hook found about the desktop when it was made.
struct CaptureFacts {
  bool system_wide = false;      // XInput raw key events on the X server
  bool xwayland = false;         // the X server has the XWAYLAND extension
  bool wayland_display = false;  // WAYLAND_DISPLAY is set
  bool operator==(const CaptureFacts&) const = default;
};

bool CaptureNoticeNeeded(const CaptureFacts& facts);

// Gives the notice once: the first Take() whose facts need it returns the text
// (and logs it); every later call returns nothing.
class CaptureNotice {
 public:
  std::optional<std::string_view> Take(const CaptureFacts& facts);
  bool given() const { return given_; }

 private:
  bool given_ = false;
};

// The one of this run, used by the hook unless a caller passes its own.
CaptureNotice& RunCaptureNotice();

}  // namespace vantor::x11
