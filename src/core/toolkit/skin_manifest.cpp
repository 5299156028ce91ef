/*
 * Holds the single constant table of skin pictures and the lookups over it. SkinManifest exposes
 * the table as a span, FindSkinPicture searches it by folder and exact name, and SkinFolderPath
 * gives the prefix that goes before a name. The same file name recurs across folders with
 * different sizes, so a picture is identified only by its folder and name together.
 */
#include "toolkit/skin_manifest.h"

#include <array>

namespace vantor {
namespace {

using F = SkinFolder;

// Sizes follow the window layouts: every picture lines up with the hit areas
// and drawing positions of its window.
constexpr std::array kManifest = {
    // Main window.
    SkinPicture{F::kMain, "main.png", {1000, 640}},
    SkinPicture{F::kMain, "button-help-normal.png", {17, 16}},
    SkinPicture{F::kMain, "button-help-over.png", {17, 16}},
    SkinPicture{F::kMain, "button-min-normal.png", {17, 16}},
    SkinPicture{F::kMain, "button-min-over.png", {17, 16}},
    SkinPicture{F::kMain, "button-close-normal.png", {17, 16}},
    SkinPicture{F::kMain, "button-close-over.png", {17, 16}},
    SkinPicture{F::kMain, "logo.png", {243, 68}},
    SkinPicture{F::kMain, "kb_BK.png", {693, 400}},
    SkinPicture{F::kMain, "kb_hl.png", {693, 400}},
    SkinPicture{F::kMain, "button-cancel-normal.png", {58, 36}},
    SkinPicture{F::kMain, "button-cancel-over.png", {58, 36}},
    SkinPicture{F::kMain, "Config.png", {73, 31}},
    SkinPicture{F::kMain, "itemBK.png", {243, 20}},
    SkinPicture{F::kMain, "LEDEffect_open.png", {243, 205}},
    SkinPicture{F::kMain, "Light_Item.png", {221, 17}},
    SkinPicture{F::kMain, "freq.png", {243, 90}},
    SkinPicture{F::kMain, "Direction-T-Enable.png", {36, 16}},
    SkinPicture{F::kMain, "Direction-T-Disable.png", {36, 16}},
    SkinPicture{F::kMain, "Direction-B-Enable.png", {36, 16}},
    SkinPicture{F::kMain, "Direction-B-Disable.png", {36, 16}},
    SkinPicture{F::kMain, "Direction-L-Enable.png", {36, 16}},
    SkinPicture{F::kMain, "Direction-L-Disable.png", {36, 16}},
    SkinPicture{F::kMain, "Direction-R-Enable.png", {36, 16}},
    SkinPicture{F::kMain, "Direction-R-Disable.png", {36, 16}},
    SkinPicture{F::kMain, "Enable.png", {11, 10}},
    SkinPicture{F::kMain, "Disable.png", {11, 10}},
    SkinPicture{F::kMain, "MacroManagementBK.png", {243, 55}},
    SkinPicture{F::kMain, "MacroButton3.png", {241, 19}},
    SkinPicture{F::kMain, "gamemode_Close.png", {243, 20}},
    SkinPicture{F::kMain, "gamemode_open.png", {243, 55}},
    SkinPicture{F::kMain, "responsetime_close.png", {243, 20}},
    SkinPicture{F::kMain, "responsetime_open.png", {243, 75}},
    SkinPicture{F::kMain, "reportrate_Close.png", {243, 20}},
    SkinPicture{F::kMain, "reportrate_Open.png", {243, 60}},
    SkinPicture{F::kMain, "Thumb.png", {15, 14}},
    SkinPicture{F::kMain, "HelpWindow.png", {167, 78}},
    // Profile manager.
    SkinPicture{F::kConfig, "Config.png", {264, 630}},
    SkinPicture{F::kConfig, "button-close-normal.png", {16, 15}},
    SkinPicture{F::kConfig, "New.png", {67, 50}},
    SkinPicture{F::kConfig, "Delete.png", {67, 50}},
    // Key map panel.
    SkinPicture{F::kCustom, "Custom_BK.png", {326, 276}},
    SkinPicture{F::kCustom, "button-close-normal.png", {16, 16}},
    SkinPicture{F::kCustom, "button-close-over.png", {16, 16}},
    SkinPicture{F::kCustom, "large_button.png", {81, 27}},
    SkinPicture{F::kCustom, "single_combine_option.png", {326, 7}},
    SkinPicture{F::kCustom, "Enable.png", {11, 10}},
    SkinPicture{F::kCustom, "enable.png", {11, 10}},
    SkinPicture{F::kCustom, "Disable.png", {11, 10}},
    SkinPicture{F::kCustom, "button-cancel-normal.png", {42, 23}},
    SkinPicture{F::kCustom, "button-cancel-over.png", {42, 23}},
    SkinPicture{F::kCustom, "button-save-normal.png", {42, 23}},
    SkinPicture{F::kCustom, "button-save-over.png", {42, 23}},
    SkinPicture{F::kCustom, "Advanced.png", {161, 16}},
    SkinPicture{F::kCustom, "view.png", {47, 16}},
    SkinPicture{F::kCustom, "view02.png", {47, 16}},
    SkinPicture{F::kCustom, "cursor.png", {81, 3}},
    SkinPicture{F::kCustom, "Macro_BK.png", {326, 185}},
    // Macro manager.
    SkinPicture{F::kMacroManagement, "MacroManagement.png", {400, 432}},
    SkinPicture{F::kMacroManagement, "Record-normal.png", {90, 25}},
    SkinPicture{F::kMacroManagement, "Record-over.png", {90, 25}},
    SkinPicture{F::kMacroManagement, "Pane.png", {15, 15}},
    SkinPicture{F::kMacroManagement, "PaneMakingTick.png", {15, 15}},
    SkinPicture{F::kMacroManagement, "button-new-normal.png", {58, 25}},
    SkinPicture{F::kMacroManagement, "button-new-over.png", {58, 25}},
    // Built into the program.
    SkinPicture{F::kBuiltIn, builtin::kTrackEmpty, {220, 17}},
    SkinPicture{F::kBuiltIn, builtin::kTrackFilled, {220, 17}},
    SkinPicture{F::kBuiltIn, builtin::kThumb, {15, 14}},
    SkinPicture{F::kBuiltIn, builtin::kTreePlus, {9, 9}},
    SkinPicture{F::kBuiltIn, builtin::kTreeMinus, {9, 9}},
    SkinPicture{F::kBuiltIn, builtin::kListBackground, {127, 305}},
    SkinPicture{F::kBuiltIn, builtin::kArrowDown, {10, 14}},
    SkinPicture{F::kBuiltIn, builtin::kArrowUp, {10, 14}},
    SkinPicture{F::kBuiltIn, builtin::kClock, {14, 14}},
    SkinPicture{F::kBuiltIn, builtin::kAppIcon16, {16, 16}},
    SkinPicture{F::kBuiltIn, builtin::kAppIcon32, {32, 32}},
    SkinPicture{F::kBuiltIn, builtin::kAppIcon48, {48, 48}},
    SkinPicture{F::kBuiltIn, builtin::kAppIcon256, {256, 256}},
};

}  // namespace

// The span views the static array, so entries and their name views stay valid for the program's
// lifetime. Iteration follows table order: main window, profile manager, key map panel, macro
// manager, then built-in pictures. For example, button-close-normal.png is 17 x 16 in kMain, 16 x
// 15 in kConfig and 16 x 16 in kCustom.
std::span<const SkinPicture> SkinManifest() { return kManifest; }

// Skin directory, prefix and name joined give the file path. For example, kCustom with
// "large_button.png" gives "Custom/large_button.png" under the skin directory. kMain and kBuiltIn
// both give "", so only the folder value, not the path, tells a main-window picture from a
// built-in one.
std::string_view SkinFolderPath(SkinFolder folder) {
  switch (folder) {
    case SkinFolder::kMain: return "";
    case SkinFolder::kConfig: return "Config/";
    case SkinFolder::kCustom: return "Custom/";
    case SkinFolder::kMacroManagement: return "MacroManagement/";
    case SkinFolder::kBuiltIn: return "";
  }
  // This is reached only for a value outside the enum, which also gets the empty prefix.
  return "";
}

// The search is linear and the first match wins. Names compare byte by byte, so "enable.png" and
// "Enable.png" in kCustom are separate entries, and kMain's "Thumb.png" never matches the built-in
// "thumb.png". The result points into the static table; an unknown pair gives nullptr.
const SkinPicture* FindSkinPicture(SkinFolder folder, std::string_view name) {
  for (const SkinPicture& picture : kManifest) {
    if (picture.folder == folder && picture.name == name) return &picture;
  }
  return nullptr;
}

}  // namespace vantor
