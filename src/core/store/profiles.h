// The profile folder without its window: up to six named configuration files
// in the data directory's Configure folder, listed by name, with New, Copy,
// Save, Load, Delete and Rename. The window paints Names() and Selection(),
// forwards each command, and shows the message a command returns; nothing here
// blocks or asks the user.
//
// A profile file has the layout of keymap.bin (settings image + key table,
// 206916 bytes), except that New makes one of 10056 zero bytes (an image
// without a key table). Every write is atomic.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/key_table.h"
#include "format/settings_image.h"
#include "store/files.h"

namespace vantor {

inline constexpr std::size_t kMaxProfiles = 6;
// The path table keeps one entry more than the list: when the folder holds a
// seventh profile its path is recorded but it is not listed.
inline constexpr std::size_t kProfilePathEntries = kMaxProfiles + 1;

inline constexpr char kProfileCaption[] = "Profile";
inline constexpr char kSixProfilesText[] = "Only Create Six Profile mostly\n";
inline constexpr char kSelectToCopyText[] = "Please select a profile to copy\n";
inline constexpr char kSelectToSaveText[] = "Please select a profile to Save\n";
inline constexpr char kSelectToOpenText[] = "Please select a profile to Open\n";
inline constexpr char kKeepAProfileText[] = "Please keep a profile\n";
inline constexpr char kSelectToDeleteProfileText[] = "Please select a profile to delete\n";
inline constexpr char kDeleteProfileQuestion[] = "Delete current profile ?";  // asked by the window
inline constexpr char kRenameFailedText[] = "Fail";  // shown without a caption

// The file chooser of Save and Load: default extension, initial name, filter
// ("bin Files(*.bin)" for "*.bin"); it starts in the program directory and the
// chosen file must already exist.
inline constexpr char kProfileFileExtension[] = ".bin";
inline constexpr char kProfileFileInitialName[] = "*.bin";
inline constexpr char kProfileFileFilterName[] = "bin Files(*.bin)";
inline constexpr char kProfileFileFilterPattern[] = "*.bin";

// A message box for the window to show (OK button only).
struct ProfileMessage {
  std::string text;
  std::string caption = kProfileCaption;
  bool operator==(const ProfileMessage&) const = default;
};

struct ProfileOutcome {
  std::optional<ProfileMessage> message;  // to be shown to the user
  std::string error;  // what failed on disk, for the log (the user is not told, except by "Fail")
};

class ProfileFolder {
 public:
  // Asked for the short waits of a rename that pace the list's redraw
  // (100, 200 and 300 ms); without one, Rename does not wait.
  using Pause = std::function<void(std::chrono::milliseconds)>;

  // Reads the folder at once (Refresh). The DataDir is copied; its writer
  // must outlive the model.
  explicit ProfileFolder(DataDir dir, Pause pause = nullptr);

  const std::filesystem::path& Folder() const { return folder_; }
  // The listed profiles: file names with every ".bin" removed, at most six.
  const std::vector<std::u16string>& Names() const { return names_; }
  // The path table: entry i is the file of list item i; a seventh entry, when
  // present, is the unlisted seventh file.
  const std::vector<std::filesystem::path>& Paths() const { return paths_; }

  std::optional<std::size_t> Selection() const { return selection_; }
  // Selects list item `index`; anything outside the list clears the selection.
  void Select(std::optional<std::size_t> index);

  // Lists the folder again: its regular "*.bin" files (hidden ones left out)
  // in name order, ignoring case; the first six are listed, the seventh's path
  // is recorded. Clears the selection, as emptying the list does. A missing
  // folder lists nothing.
  void Refresh();

  // A new profile of 10056 zero bytes under the first free name Profile_1,
  // Profile_2, ... (Profile010 from 10, Profile99 from 99). The folder is
  // created when missing.
  ProfileOutcome New();
  // A copy of the selected profile, both blocks, named "Copy of ? <name>", then
  // "Copy of ? <name> 1", "Copy of ? <name> 2", ...
  ProfileOutcome Copy();
  // The working configuration into the selected profile and, when the user
  // chose one, into `chosen` too.
  ProfileOutcome Save(const SettingsImage& image, const KeyTable& key_table,
                      const std::optional<std::filesystem::path>& chosen);
  // `chosen` (when the user chose a file) into the working configuration (a
  // short file fills as far as it reaches), then the working configuration into
  // the selected profile, also when the chooser was cancelled.
  ProfileOutcome Load(SettingsImage& image, KeyTable& key_table,
                      const std::optional<std::filesystem::path>& chosen);

  // The refusal Delete would give before its question, if any. The window
  // calls this first; when it gives nothing, it asks kDeleteProfileQuestion
  // (OK and Cancel) and passes the answer to Delete.
  std::optional<ProfileMessage> CheckDelete() const;
  // Deletes the selected profile's file when `confirmed`; refreshes the list
  // whatever the answer. Refuses as CheckDelete does.
  ProfileOutcome Delete(bool confirmed);

  // After an in-place edit of list item `index` to `text`: renames its file to
  // "<text>.bin" (".bin" is not added again when the text ends with it). A
  // name already in the path table, or of any file in the folder, changes no
  // file. A name that would not make a listed file inside the folder (empty,
  // holding "/" or a control character, starting with ".", too long, not
  // valid text) is refused with "Fail". The list is read again in every case,
  // so a refused name shows the old one again.
  ProfileOutcome Rename(std::size_t index, std::u16string_view text);

 private:
  std::optional<std::filesystem::path> SelectedPath() const;
  std::u16string FreeName(const std::function<std::u16string(int)>& candidate, int first) const;
  bool NameTaken(const std::u16string& name) const;
  std::filesystem::path PathOf(const std::u16string& name) const;
  std::string EnsureFolder() const;
  void Wait(int ms) const;

  DataDir dir_;
  Pause pause_;
  std::filesystem::path folder_;
  std::vector<std::u16string> names_;
  std::vector<std::filesystem::path> paths_;
  std::optional<std::size_t> selection_;
};

// The file name a profile of this name is stored under ("<name>.bin"), or
// nothing when the name cannot be a profile file inside the folder.
std::optional<std::string> ProfileFileName(std::u16string_view name);
// The name a profile file is listed under: the file name with every ".bin"
// removed.
std::u16string ProfileDisplayName(std::string_view file_name);

}  // namespace vantor
