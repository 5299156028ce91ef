#include "platform/linux/font_config.h"

#include <fontconfig/fontconfig.h>

namespace vantor::platform {

// FcInit is safe to call from any thread and more than once: the first call
// loads the configuration, later ones find it.
FontConfigPreload::FontConfigPreload() : thread_([] { FcInit(); }) {}

FontConfigPreload::~FontConfigPreload() { Wait(); }

void FontConfigPreload::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vantor::platform
