#include "platform/linux/font_config.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace vantor::platform {

// FcInit is safe to call from any thread and more than once: the first call
// loads the configuration, later ones find it.
FontConfigPreload::FontConfigPreload() {
  try {
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had: the toolkit loads it when it first needs it.
  }
}

FontConfigPreload::~FontConfigPreload() { Wait(); }

void FontConfigPreload::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vantor::platform
