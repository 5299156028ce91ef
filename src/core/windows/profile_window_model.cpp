/*
 * Carries out the profile manager's clicks, context-menu commands and renames by handing each to
 * the ProfileFolder and then showing the outcome it returns through Prompts. Every folder call
 * ends in Show, which informs of any message, adds a second box when the outcome marks the chosen
 * file as refused, and logs any error, showing it with the command's failure prefix. Save and Load
 * ask for a file only when a profile is selected. Compose paints the fixed picture; the profile
 * list is not part of it.
 */
#include "windows/profile_window_model.h"

#include <utility>

namespace vantor {

namespace {

// What leads each failure's reason in its message.
constexpr std::string_view kNewFailed = "The new profile could not be created: ";
constexpr std::string_view kCopyFailed = "The profile could not be copied: ";
constexpr std::string_view kSaveFailed = "The profile could not be saved: ";
constexpr std::string_view kLoadFailed = "The profile could not be loaded: ";
constexpr std::string_view kDeleteFailed = "The profile could not be deleted: ";

constexpr int kTitleHeight = 15;
constexpr int kButtonTextHeight = 16;

}  // namespace

// dir_ is declared before folder_, so it is initialised from `dir` before `dir` is moved into the
// folder; reordering those members would leave dir_ holding a moved-from value.
ProfileWindowModel::ProfileWindowModel(DataDir dir, std::filesystem::path program_dir,
                                       SettingsImage& image, KeyTable& key_table, Prompts& prompts,
                                       ProfileFolder::Pause pause)
    : dir_(dir),
      image_(image),
      key_table_(key_table),
      prompts_(prompts),
      folder_(std::move(dir), std::move(pause), std::move(program_dir)) {}

void ProfileWindowModel::Log(std::string_view text) const {
  // Until SetLog is called, reasons are dropped without being recorded anywhere.
  if (log_) log_(text);
}

void ProfileWindowModel::Show(const ProfileOutcome& outcome, std::string_view failed) {
  if (outcome.message) prompts_.Inform(outcome.message->text, outcome.message->caption);
  if (outcome.chosen_refused) prompts_.Inform(kProgramFileText, kMainWindowTitle);
  // The reason always reaches the log; a box follows only when a prefix was given, so a rename's
  // error, with its empty prefix, stays in the log alone.
  if (!outcome.error.empty()) {
    Log(outcome.error);
    // A failed rename already said "Fail", as it always has.
    if (!failed.empty()) prompts_.Inform(std::string(failed) + outcome.error, kMainWindowTitle);
  }
}

// ---- Input ----------------------------------------------------------------------

int ProfileWindowModel::HitTest(Point p) {
  // The three areas do not overlap, so at most one can match; a point outside all of them gives
  // kNoProfileArea, which Press ignores.
  for (int area = 0; area < kProfileAreaCount; ++area) {
    if (kProfileAreas[static_cast<std::size_t>(area)].area.Contains(p)) return area;
  }
  return kNoProfileArea;
}

ProfileWindowClose ProfileWindowModel::MouseRelease(Point p) { return Press(HitTest(p)); }

WindowReaction ProfileWindowModel::KeyPressed(WindowKey key) {
  if (key == WindowKey::kEscape) return WindowReaction(false, WindowClose::kCancel);
  return {};
}

std::vector<WindowItem> ProfileWindowModel::Items() const {
  std::vector<WindowItem> items;
  for (const ProfileAreaSpec& spec : kProfileAreas) items.emplace_back(spec.area, std::u16string(spec.name));
  return items;
}

ProfileWindowClose ProfileWindowModel::Press(int area) {
  switch (area) {
    // Close ends the window at once with OK; New and Delete act and keep it open.
    case kProfileClose: return ProfileWindowClose::kOk;
    case kProfileNew: New(); break;
    case kProfileDelete: Delete(); break;
    default: break;
  }
  return ProfileWindowClose::kStay;
}

void ProfileWindowModel::RunCommand(ProfileCommand command) {
  switch (command) {
    case ProfileCommand::kNew: New(); break;
    case ProfileCommand::kCopy: Copy(); break;
    case ProfileCommand::kSave: Save(); break;
    case ProfileCommand::kLoad: Load(); break;
    case ProfileCommand::kDelete: Delete(); break;
  }
}

void ProfileWindowModel::Rename(std::size_t start_index, std::u16string_view text) {
  Show(folder_.Rename(start_index, text), {});
}

void ProfileWindowModel::New() { Show(folder_.New(), kNewFailed); }

void ProfileWindowModel::Copy() { Show(folder_.Copy(), kCopyFailed); }

FileRequest ProfileWindowModel::ChooserRequest(ProfileCommand command) const {
  FileRequest request;
  request.start_folder = dir_.Path();
  request.filters = {{kProfileFileFilterName, kProfileFileFilterPattern}};
  // substr(1) drops the extension's first character, because the chooser wants the suffix on its
  // own.
  request.default_suffix = std::string(kProfileFileExtension).substr(1);  // "bin"
  // Load reads an existing file; Save may name a new one (its chooser asks
  // before it replaces a file).
  request.must_exist = command == ProfileCommand::kLoad;
  return request;
}

void ProfileWindowModel::Save() {
  // No chooser without a profile to save into.
  if (!folder_.Selection()) {
    Show(folder_.Save(image_, key_table_, std::nullopt), kSaveFailed);
    return;
  }
  const std::optional<std::filesystem::path> chosen =
      prompts_.SaveFile(ChooserRequest(ProfileCommand::kSave));
  Show(folder_.Save(image_, key_table_, chosen), kSaveFailed);
}

void ProfileWindowModel::Load() {
  // Without a selection the folder is still called, with no path, so its outcome decides what is
  // shown; a cancelled chooser below also passes no path.
  if (!folder_.Selection()) {
    Show(folder_.Load(image_, key_table_, std::nullopt), kLoadFailed);
    return;
  }
  const std::optional<std::filesystem::path> chosen =
      prompts_.OpenFile(ChooserRequest(ProfileCommand::kLoad));
  Show(folder_.Load(image_, key_table_, chosen), kLoadFailed);
}

void ProfileWindowModel::Delete() {
  // A refusal is shown as an outcome holding only its message, with no error, so nothing is logged
  // and the question is never asked.
  if (std::optional<ProfileMessage> refusal = folder_.CheckDelete()) {
    Show({std::move(refusal), {}, false}, kDeleteFailed);
    return;
  }
  // The answer goes to the folder even when it is Cancel, leaving the folder to decide that
  // nothing is deleted.
  const bool confirmed = prompts_.Confirm(kDeleteProfileQuestion, kProfileCaption);
  Show(folder_.Delete(confirmed), kDeleteFailed);
}

// ---- Painting ---------------------------------------------------------------------

DrawList ProfileWindowModel::Compose() const {
  // The background comes first so that everything after it paints on top; each label sits 17 px
  // right of and 3 px below its button picture (13 to 30, 575 to 578).
  DrawList list;
  AddPicture(list, SkinFolder::kConfig, kProfileBackground, {0, 0});
  AddText(list, kProfileWindowTitle, {10, 10}, kTitleHeight);
  AddPicture(list, SkinFolder::kConfig, "button-close-normal.png", {247, 10});
  AddPicture(list, SkinFolder::kConfig, "New.png", {13, 575});
  AddText(list, u"New", {30, 578}, kButtonTextHeight);
  AddPicture(list, SkinFolder::kConfig, "Delete.png", {183, 575});
  AddText(list, u"Delete", {200, 578}, kButtonTextHeight);
  return list;
}

}  // namespace vantor
