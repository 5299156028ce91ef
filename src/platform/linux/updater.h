// The two programs the help window starts: the firmware updater, which lies
// beside the program (or in the data directory) together with the VER.bin
// that names the firmware it carries, and the desktop's handler for the home
// page. Both start detached; the program never waits for them.
#pragma once

#include <filesystem>
#include <string_view>

#include "format/status.h"
#include "platform/linux/launcher.h"

namespace vantor {

inline constexpr char kUpdaterName[] = "Vantor_Update";

// The folder of the updater and its VER.bin: the program directory when the
// updater lies there, else the data directory when it lies there, else the
// data directory (where VER.bin is then read from, and where a missing
// updater is reported).
std::filesystem::path FindUpdaterDir(const std::filesystem::path& program_dir,
                                     const std::filesystem::path& data_dir);

// Starts `updater` with no arguments in its own folder, detached. Never runs
// one that is missing, not a program, or that other users could replace (the
// file, or the folder holding it or holding what it links to, writable by
// group or others). A failure's error is one sentence naming the path.
Status StartUpdater(const std::filesystem::path& updater, LinuxLauncher& launcher);

// Opens `address` with the desktop's handler (xdg-open).
Status OpenHomePage(std::string_view address, LinuxLauncher& launcher);

}  // namespace vantor
