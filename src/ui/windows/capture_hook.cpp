/*
 * Adapts x11::X11KeyboardHook to the CaptureHook interface by forwarding install, remove and the
 * capture notice. X11CaptureHooks returns a maker that builds one such hook for each window and
 * sink.
 */
#include "ui/windows/capture_hook.h"

#include "platform/x11/keyboard_hook.h"

namespace vantor::ui {

namespace {

class X11CaptureHook final : public CaptureHook {
 public:
  X11CaptureHook(QWidget* window, CaptureSink sink) : hook_(window, std::move(sink)) {}
  bool Install(int mode) override { return hook_.Install(mode); }
  void Remove() override { hook_.Remove(); }
  std::optional<std::string> TakeNotice() override {
    const auto notice = hook_.TakeNotice();
    if (!notice) return std::nullopt;
    // An empty notice from the X11 hook becomes nullopt; otherwise its text is returned as a
    // std::string.
    return std::string(*notice);
  }

 private:
  x11::X11KeyboardHook hook_;
};

}  // namespace

CaptureHookMaker X11CaptureHooks() {
  return [](QWidget* window, CaptureSink sink) -> std::unique_ptr<CaptureHook> {
    return std::make_unique<X11CaptureHook>(window, std::move(sink));
  };
}

}  // namespace vantor::ui
