/*
 * Gates the firmware offer at the end of a refresh. The version comparison decides whether the
 * prompt appears, and only a confirmed prompt runs the launch callback.
 */
#include "windows/firmware_offer.h"

namespace vantor {

bool FirmwareUpdateAvailable(const FirmwareVersion& file, const FirmwareVersion& keyboard) {
  return file > keyboard;
}

bool OfferFirmwareUpdate(bool full_refresh, const FirmwareVersion& file,
                         const FirmwareVersion& keyboard, Prompts& prompts,
                         const std::function<void()>& launch_updater) {
  if (!full_refresh || !FirmwareUpdateAvailable(file, keyboard)) return false;
  if (!prompts.Confirm(kFirmwareOfferText, kFirmwareOfferCaption)) return false;
  // An empty callback is skipped, yet the function still returns true.
  if (launch_updater) launch_updater();
  return true;
}

}  // namespace vantor
