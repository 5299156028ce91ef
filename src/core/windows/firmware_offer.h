// The firmware offer at the end of a full refresh: when the updater carries a
// newer firmware than the keyboard runs, the window asks whether to update,
// and on OK starts the updater.
#pragma once

#include <functional>

#include "format/firmware_version.h"
#include "windows/prompts.h"

namespace vantor {

// The question ends in a full-width question mark (U+FF1F).
inline constexpr char kFirmwareOfferText[] = "Update new firmware\xEF\xBC\x9F";
inline constexpr char kFirmwareOfferCaption[] = "Firmware Update";

// True when the file's version is above the keyboard's (major first, each an
// unsigned byte). A missing VER.bin reads as 0.0 and is never above anything;
// a keyboard not read yet (0.0) is below any other file version.
bool FirmwareUpdateAvailable(const FirmwareVersion& file, const FirmwareVersion& keyboard);

// The last step of a refresh. Only a full refresh (the one after a read from
// the keyboard) checks; a refresh only for the display stays silent. When an
// update is available the window asks, and OK calls `launch_updater` (which
// reports its own failures). Returns true when the updater was launched.
bool OfferFirmwareUpdate(bool full_refresh, const FirmwareVersion& file,
                         const FirmwareVersion& keyboard, Prompts& prompts,
                         const std::function<void()>& launch_updater);

}  // namespace vantor
