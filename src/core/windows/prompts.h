// Everything a window asks of the user or tells the user goes through one
// interface: message boxes, the OK/Cancel question, and the file and folder
// choosers. The Qt layer shows real dialogs; tests script the answers.
//
// Texts and captions are UTF-8. An empty caption shows a box without one.
// Messages the windows add of their own (a failed write, a launch that could
// not start) are captioned with the main window's title.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

inline constexpr char kMainWindowTitle[] = "Tarvos - Professional Gaming Keyboard";

// One entry of a chooser's type list: the text shown ("mp3 Files(*.mp3)") and
// the pattern it stands for ("*.mp3").
struct FileFilter {
  std::string text;
  std::string pattern;
  bool operator==(const FileFilter&) const = default;
};

struct FileRequest {
  std::string title;                  // empty: the chooser's own title
  std::filesystem::path start_folder;  // where the chooser opens
  std::vector<FileFilter> filters;    // empty: any file
  std::string default_suffix;         // added to a typed name without one ("bin")
  bool must_exist = true;             // open choosers only
  bool executables_only = false;      // a program is wanted
  bool operator==(const FileRequest&) const = default;
};

enum class FolderChoiceKind {
  kChosen,     // `path` holds the folder
  kCancelled,  // the user cancelled
  kNotLocal,   // the user confirmed a folder that has no local path
};

struct FolderChoice {
  FolderChoiceKind kind = FolderChoiceKind::kCancelled;
  std::filesystem::path path;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A message box with an OK button.
  virtual void Inform(std::string_view text, std::string_view caption) = 0;
  // A message box with OK and Cancel; true for OK.
  virtual bool Confirm(std::string_view text, std::string_view caption) = 0;
  // Choosers; nothing when cancelled. A save chooser asks before it replaces
  // an existing file.
  virtual std::optional<std::filesystem::path> OpenFile(const FileRequest& request) = 0;
  virtual std::optional<std::filesystem::path> SaveFile(const FileRequest& request) = 0;
  virtual FolderChoice ChooseFolder(std::string_view title,
                                    const std::filesystem::path& start_folder) = 0;
};

}  // namespace vantor
