// The profile manager window (CConfigureDlg) without its widget: its three
// click areas, the context menu's commands, the file choosers, the picture in
// painting order, and the messages of the profile folder, each shown.
//
// The widget places the profile list (mode 3) over the picture, runs the draw
// list, keeps the list equal to folder().Names() and its selection equal to
// folder().Selection(), and ends an open in-place edit (committing it) before
// any command or closing. Commands act on the selected profile; the context
// menu leaves the selection as it is.
//
// Failures the folder reports are shown with the file and the reason, under
// the main window's title; a failed rename shows the plain "Fail".
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/key_table.h"
#include "store/files.h"
#include "store/profiles.h"
#include "format/settings_image.h"
#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"
#include "toolkit/window_model.h"
#include "windows/prompts.h"

namespace vantor {

// The click areas, acting on left button release.
enum ProfileArea : int {
  kProfileClose = 0,   // closes with OK
  kProfileNew = 1,
  kProfileDelete = 2,
};
inline constexpr int kProfileAreaCount = 3;
inline constexpr int kNoProfileArea = -1;

struct ProfileAreaSpec {
  HitRect area;  // both corners included
  std::u16string_view name;
};
inline constexpr std::array<ProfileAreaSpec, kProfileAreaCount> kProfileAreas{{
    {{248, 11, 262, 24}, u"Close"},
    {{14, 576, 79, 624}, u"New"},
    {{184, 576, 249, 624}, u"Delete"},
}};

// The context menu's commands, in menu order.
enum class ProfileCommand : int {
  kNew = 32785,
  kCopy = 32817,
  kSave = 32786,
  kLoad = 32787,
  kDelete = 32788,
};
struct ProfileMenuEntry {
  ProfileCommand command;
  std::u16string_view text;
};
inline constexpr std::array<ProfileMenuEntry, 5> kProfileMenu{{
    {ProfileCommand::kNew, u"New"},
    {ProfileCommand::kCopy, u"Copy"},
    {ProfileCommand::kSave, u"Save"},
    {ProfileCommand::kLoad, u"Load"},
    {ProfileCommand::kDelete, u"Delete"},
}};

inline constexpr char kProfileBackground[] = "Config.png";
// The window's top-left corner, from the main window's.
inline constexpr Point kProfileWindowOffset{-1, -1};
// The profile list: mode 3, Arial 15 bold, white, cyan when selected.
inline constexpr Rect kProfileListArea{1, 34, 260, 540};
inline constexpr int kProfileListFontHeight = 15;
inline constexpr Rgb kProfileListText = kWhite;
inline constexpr Rgb kProfileListSelected{0, 255, 255};
// The window's title (it paints it too).
inline constexpr char16_t kProfileWindowTitle[] = u"Profile";

// How a click leaves the window: kStay or kOk (the close box).
using ProfileWindowClose = WindowClose;

class ProfileWindowModel final : public WindowModel {
 public:
  // `image` and `key_table` are the working configuration that Save writes
  // and Load replaces; they, `dir`'s writer and `prompts` must outlive the
  // model. `pause` paces a rename (see ProfileFolder). `program_dir` is the
  // executable's folder.
  ProfileWindowModel(DataDir dir, std::filesystem::path program_dir, SettingsImage& image,
                     KeyTable& key_table, Prompts& prompts, ProfileFolder::Pause pause = nullptr);

  // Receives every failure's reason, also those shown.
  void SetLog(std::function<void(std::string_view)> log) { log_ = std::move(log); }

  const ProfileFolder& folder() const { return folder_; }

  // ---- Input ------------------------------------------------------------------------
  void Select(std::optional<std::size_t> index) { folder_.Select(index); }
  static int HitTest(Point p);
  // Left button up: the area's action.
  ProfileWindowClose MouseRelease(Point p);
  // An area's action (its click, Space on it, an accessibility press).
  ProfileWindowClose Press(int area);
  void RunCommand(ProfileCommand command);
  // The list's rename (item edited): the item that was edited, from its
  // edit start index, now reads `text`.
  void Rename(std::size_t start_index, std::u16string_view text);

  // The choosers of Save and Load.
  FileRequest ChooserRequest(ProfileCommand command) const;

  // ---- Painting -------------------------------------------------------------------------
  DrawList Compose() const;

  // ---- As a window -----------------------------------------------------------------------
  DrawList Compose() override { return std::as_const(*this).Compose(); }
  WindowReaction PointerPress(Point) override { return {}; }
  WindowReaction PointerRelease(Point p) override { return WindowReaction(true, MouseRelease(p)); }
  WindowReaction PointerMove(Point, bool) override { return {}; }
  WindowReaction PointerLeave() override { return {}; }
  // Escape closes the window (as Cancel: nothing more is written).
  WindowReaction KeyPressed(WindowKey key) override;
  // The three click areas.
  std::vector<WindowItem> Items() const override;
  WindowReaction Activate(int area) override { return WindowReaction(true, Press(area)); }

 private:
  void New();
  void Copy();
  void Save();
  void Load();
  void Delete();
  // Shows what an outcome holds; `failed` leads the reason of a failure.
  void Show(const ProfileOutcome& outcome, std::string_view failed);
  void Log(std::string_view text) const;

  DataDir dir_;
  SettingsImage& image_;
  KeyTable& key_table_;
  Prompts& prompts_;
  ProfileFolder folder_;
  std::function<void(std::string_view)> log_;
};

}  // namespace vantor
