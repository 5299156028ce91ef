#include "platform/x11/capture_notice.h"

#include "platform/x11/hook_log.h"

namespace vantor::x11 {

bool CaptureNoticeNeeded(const CaptureFacts& facts) {
  return !facts.system_wide || facts.xwayland || facts.wayland_display;
}

std::optional<std::string_view> CaptureNotice::Take(const CaptureFacts& facts) {
  if (given_ || !CaptureNoticeNeeded(facts)) return std::nullopt;
  given_ = true;
  qCInfo(lcKeyboardHook).nospace()
      << "notice (system-wide " << facts.system_wide << ", XWayland " << facts.xwayland
      << ", WAYLAND_DISPLAY " << facts.wayland_display << "): " << kCaptureNoticeText;
  return kCaptureNoticeText;
}

CaptureNotice& RunCaptureNotice() {
  static CaptureNotice notice;
  return notice;
}

}  // namespace vantor::x11
