// The skin set: every picture the windows draw, with the folder it lies in and
// the size the layouts were made for. This table is the one list of pictures:
// the skin generator draws exactly these, the loader looks them up by these
// names, and the tests check a skin set against it.
//
// Skin folders lie under the skin directory (the program directory followed
// by "png/english/"): the main window's pictures directly in it, each editor
// window's in its own sub-folder. The built-in pictures (slider tracks, tree
// marks, the list background and icons, the application icon) ship inside the
// program rather than in the skin directory.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "toolkit/geometry.h"

namespace vantor {

enum class SkinFolder {
  kMain,             // png/english/
  kConfig,           // png/english/Config/      profile manager
  kCustom,           // png/english/Custom/      key map panel
  kMacroManagement,  // png/english/MacroManagement/
  kBuiltIn,          // inside the program
};

struct SkinPicture {
  SkinFolder folder;
  std::string_view name;  // file name with its letter case, "kb_BK.png"
  Size size;
};

std::span<const SkinPicture> SkinManifest();

// A picture by its folder and file name.
struct SkinPictureName {
  SkinFolder folder;
  std::string_view name;
  bool operator==(const SkinPictureName&) const = default;
};

// The folder's path below the skin directory, with a trailing slash ("" for
// the main window's folder, "Config/" ...); empty for the built-in pictures.
std::string_view SkinFolderPath(SkinFolder folder);

// The manifest entry of a picture (exact name), or nullptr.
const SkinPicture* FindSkinPicture(SkinFolder folder, std::string_view name);

// Names of the built-in pictures.
namespace builtin {
inline constexpr std::string_view kTrackEmpty = "track_empty.png";    // dark grey slider track
inline constexpr std::string_view kTrackFilled = "track_filled.png";  // red slider track
inline constexpr std::string_view kThumb = "thumb.png";               // slider thumb window
inline constexpr std::string_view kTreePlus = "tree_plus.png";        // collapsed tree item
inline constexpr std::string_view kTreeMinus = "tree_minus.png";      // expanded tree item
inline constexpr std::string_view kListBackground = "list_background.png";
inline constexpr std::string_view kArrowDown = "arrow_down.png";  // key press line (red)
inline constexpr std::string_view kArrowUp = "arrow_up.png";      // key release line
inline constexpr std::string_view kClock = "clock.png";           // delay line (cyan)
inline constexpr std::string_view kAppIcon16 = "app_icon_16.png";
inline constexpr std::string_view kAppIcon32 = "app_icon_32.png";
inline constexpr std::string_view kAppIcon48 = "app_icon_48.png";
inline constexpr std::string_view kAppIcon256 = "app_icon_256.png";
// The application's icon at 16, 32, 48 and 256 pixels.
inline constexpr std::array<std::string_view, 4> kAppIcons = {kAppIcon16, kAppIcon32, kAppIcon48, kAppIcon256};
}  // namespace builtin

}  // namespace vantor
