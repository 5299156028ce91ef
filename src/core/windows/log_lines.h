// Lines the program writes to its log at the moments other programs (its
// tests, its benchmarks, a user's script) wait for. One place for each text.
#pragma once

namespace vantor::log_lines {

inline constexpr char kNoKeyboardAtStart[] = "no keyboard at start";
inline constexpr char kSettingsTakenOver[] = "keyboard settings taken over";
inline constexpr char kHiddenToTray[] = "window hidden to the tray";
inline constexpr char kMinimisedNoTray[] = "window minimised (no tray)";
inline constexpr char kStaysShownNoTray[] = "window stays shown (no tray)";
inline constexpr char kLaterStartAsked[] = "a later start asked for the window";
inline constexpr char kKeyMapOpen[] = "open, capturing keys";
inline constexpr char kCapturedKey[] = "captured virtual key";
inline constexpr char kSkinsFrom[] = "skins from";
// Before every change of the window's notice line, followed by its text.
inline constexpr char kNotice[] = "notice: ";

}  // namespace vantor::log_lines
