// The root under which the hidraw tree is looked up: "/" on a normal system,
// the mount directory of the simulated keyboard in tests and demos. Discovery
// reads <root>/sys/class/hidraw/ and opens <root>/dev/hidrawN.
#pragma once

#include <filesystem>
#include <string_view>

namespace vantor::hidraw {

inline constexpr const char* kSysrootVariable = "VANTOR_SYSROOT";

// `option` (from --sysroot) when given, else $VANTOR_SYSROOT when set and not
// empty, else "/".
std::filesystem::path ResolveSysroot(std::string_view option = {});

// `absolute` ("/sys/class/hidraw") placed under `root`.
std::filesystem::path UnderRoot(const std::filesystem::path& root, std::string_view absolute);

}  // namespace vantor::hidraw
