// Whether this run is CI's (CI=true): there, a test that cannot run for want of
// Xvfb, xdotool or FUSE fails instead of skipping, because CI has them.
#pragma once

#include <cstdlib>
#include <string_view>

namespace vantor {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace vantor
