// The keyboard hook as the key map panel and the macro manager listen
// through it: the core's KeyboardHook with the capture notice, made for the
// window that listens. Tests make fakes; the program makes the X11 hook.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "macros/hook.h"

namespace vantor::ui {

class CaptureHook : public KeyboardHook {
 public:
  // The notice to give before the first install of the run, or nothing when
  // this desktop needs none or it was given already.
  virtual std::optional<std::string> TakeNotice() = 0;
};

// Receives each keystroke the hook reports (virtual key, release).
using CaptureSink = std::function<void(int vk, bool release)>;
// Makes the hook for a window.
using CaptureHookMaker =
    std::function<std::unique_ptr<CaptureHook>(QWidget* window, CaptureSink sink)>;

// The X11 keyboard hook with this run's notice.
CaptureHookMaker X11CaptureHooks();

}  // namespace vantor::ui
