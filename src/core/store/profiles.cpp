/*
 * Keeps the list of profile files in the Configure folder and carries out the profile commands on
 * it. Refresh rebuilds two parallel tables, names_ with at most six display names and paths_ with
 * at most seven paths, and clears the selection. Every command that adds, removes or renames a
 * file ends with a Refresh. Failures on disk are gathered into one error text, while refusals come
 * back as a message for the window. File names are built from UTF-16 text and checked so that each
 * one names a listed file directly inside the folder.
 */
#include "store/profiles.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <tuple>
#include <utility>

#include "format/text.h"
#include "store/paths.h"

namespace vantor {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBin = ".bin";
constexpr char16_t kNewPrefix[] = u"Profile";
constexpr char16_t kCopyPrefix[] = u"Copy of ?";

// The digits are ASCII, so widening each char gives the same text in UTF-16.
std::u16string Number(int n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// "Profile_1" .. "Profile_9", then "Profile010" .. "Profile098", then
// "Profile99", "Profile100", ...
std::u16string NewProfileName(int n) {
  // For n = 5 this gives "Profile_5", for 10 "Profile010", for 98 "Profile098", for 99 "Profile99"
  // and for 100 "Profile100".
  const std::u16string_view separator = n < 10 ? u"_" : n < 99 ? u"0" : u"";
  return std::u16string(kNewPrefix) + std::u16string(separator) + Number(n);
}

// "Copy of ? <name>" for k = 0, "Copy of ? <name> <k>" from k = 1.
std::u16string CopyName(const std::u16string& name, int k) {
  // For the name "Game", k = 0 gives "Copy of ? Game" and k = 2 gives "Copy of ? Game 2".
  std::u16string text = std::u16string(kCopyPrefix) + u" " + name;
  if (k > 0) text += u" " + Number(k);
  return text;
}

// The order the folder is listed in: names compared with their letters made
// capitals (the order of the file systems the profiles come from), ties by
// the exact bytes.
struct ListedFile {
  std::u16string key;
  std::string file_name;
  fs::path path;
};

// Only ASCII a to z are raised, so "b.bin" (key "B.BIN") sorts after "A.bin", and letters outside
// ASCII keep their case.
std::u16string SortKey(std::string_view file_name) {
  std::u16string key = FromUtf8(file_name);
  for (char16_t& c : key) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return key;
}

// An empty error is ignored, so a step that succeeded adds nothing; later errors are appended
// after "; ".
void AddError(ProfileOutcome& outcome, const std::string& error) {
  if (error.empty()) return;
  if (!outcome.error.empty()) outcome.error += "; ";
  outcome.error += error;
}

// A refusal has a message and no error, since nothing was tried on disk.
ProfileOutcome Refusal(std::string text) { return {ProfileMessage{std::move(text)}, {}}; }

}  // namespace

std::optional<std::string> ProfileFileName(std::u16string_view name) {
  if (name.empty() || name.front() == u'.') return std::nullopt;  // hidden files are not listed
  for (const char16_t c : name) {
    if (c < 0x20 || c == 0x7F || c == u'/') return std::nullopt;
  }
  std::string file_name = ToUtf8(name);
  // A lone surrogate does not survive the trip through UTF-8, so the round trip no longer matches
  // and the name is refused.
  if (FromUtf8(file_name) != name) return std::nullopt;  // a lone surrogate has no file name
  if (!file_name.ends_with(kBin)) file_name += kBin;
  // "x" becomes "x.bin" and "x.bin" stays as it is; ".bin" alone leaves no name and is refused.
  // The 255-byte limit counts the UTF-8 bytes with ".bin" included.
  if (file_name.size() == kBin.size() || file_name.size() > kMaxFileNameBytes) return std::nullopt;
  return file_name;
}

std::u16string ProfileDisplayName(std::string_view file_name) {
  std::string shown;
  std::size_t at = 0;
  // Every occurrence is removed, not only the last one: "a.bin.bin" shows as "a" and "a.binx.bin"
  // as "ax".
  for (std::size_t found; (found = file_name.find(kBin, at)) != std::string_view::npos;
       at = found + kBin.size()) {
    shown.append(file_name.substr(at, found - at));
  }
  shown.append(file_name.substr(at));
  return FromUtf8(shown);
}

ProfileFolder::ProfileFolder(DataDir dir, Pause pause)
    : dir_(std::move(dir)), pause_(std::move(pause)), folder_(dir_.ProfileFolder()) {
  // folder_ is built from dir_, which is declared and therefore set before it.
  Refresh();
}

void ProfileFolder::Select(std::optional<std::size_t> index) {
  // Checked against names_, not paths_, so the unlisted seventh path can never be selected.
  selection_ = index && *index < names_.size() ? index : std::nullopt;
}

void ProfileFolder::Refresh() {
  names_.clear();
  paths_.clear();
  selection_.reset();

  std::vector<ListedFile> files;
  std::error_code ec;
  fs::directory_iterator it(folder_, ec);
  // An iteration error ends the loop and keeps the files gathered so far; a missing folder fails
  // at once and lists nothing.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string file_name = it->path().filename().string();
    if (!file_name.ends_with(kBin) || file_name.front() == '.') continue;
    std::error_code type_ec;
    // directory_entry::is_regular_file follows links, so a link to a regular file is listed; an
    // entry whose type cannot be read is skipped.
    if (!it->is_regular_file(type_ec)) continue;
    files.push_back({SortKey(file_name), std::move(file_name), it->path()});
  }
  std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
    // Ties on the key are broken by the exact bytes: "A.bin" and "a.bin" share a key, and "A.bin"
    // comes first.
    return std::tie(a.key, a.file_name) < std::tie(b.key, b.file_name);
  });
  for (const ListedFile& file : files) {
    if (paths_.size() == kProfilePathEntries) break;
    paths_.push_back(file.path);
    // Entry i of paths_ belongs to names_[i] for i below six; only the seventh path has no name.
    if (paths_.size() <= kMaxProfiles) names_.push_back(ProfileDisplayName(file.file_name));
  }
}

std::optional<fs::path> ProfileFolder::SelectedPath() const {
  if (!selection_ || *selection_ >= names_.size()) return std::nullopt;
  return paths_[*selection_];
}

bool ProfileFolder::NameTaken(const std::u16string& name) const {
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) return true;
  // A file that is not listed (a seventh one, a folder, a link) is never
  // overwritten by a new profile either.
  const std::optional<std::string> file_name = ProfileFileName(name);
  // A name that cannot be a file counts as free, so FreeName stops on it and PathOf then gives an
  // empty path.
  return file_name && Exists(folder_ / *file_name);
}

std::u16string ProfileFolder::FreeName(const std::function<std::u16string(int)>& candidate,
                                       int first) const {
  // The loop ends at the first candidate that NameTaken does not report.
  for (int n = first;; ++n) {
    std::u16string name = candidate(n);
    if (!NameTaken(name)) return name;
  }
}

fs::path ProfileFolder::PathOf(const std::u16string& name) const {
  const std::optional<std::string> file_name = ProfileFileName(name);
  return file_name ? folder_ / *file_name : fs::path();
}

std::string ProfileFolder::EnsureFolder() const {
  std::error_code ec;
  // An existing directory gives no error. Otherwise the whole chain of folders is created, and a
  // failure is reported with the system's reason.
  if (fs::is_directory(folder_, ec)) return {};
  fs::create_directories(folder_, ec);
  return ec ? "cannot create " + Quoted(folder_) + ": " + ec.message() : std::string();
}

void ProfileFolder::Wait(int ms) const {
  // Without a pause function, Rename runs without waiting.
  if (pause_) pause_(std::chrono::milliseconds(ms));
}

ProfileOutcome ProfileFolder::New() {
  if (names_.size() >= kMaxProfiles) return Refusal(kSixProfilesText);
  ProfileOutcome outcome;
  // A folder error is recorded, but the write is still tried and adds its own error when it fails.
  AddError(outcome, EnsureFolder());
  const std::u16string name = FreeName(NewProfileName, 1);
  // An image without a key table.
  const std::vector<Byte> zeros(kSettingsImageSize, 0);
  AddError(outcome, WriteFileAtomically(PathOf(name), {zeros}, dir_.Writer()).error);
  Refresh();
  return outcome;
}

ProfileOutcome ProfileFolder::Copy() {
  const std::optional<fs::path> source = SelectedPath();
  if (!source) return Refusal(kSelectToCopyText);
  // A full list returns an empty outcome: no message and no error.
  if (names_.size() >= kMaxProfiles) return {};

  ProfileOutcome outcome;
  auto image = std::make_unique<SettingsImage>();
  auto key_table = std::make_unique<KeyTable>();
  // The copy is read in full before a name is chosen, so a source that cannot be read produces no
  // file.
  if (const Status read = ReadConfigurationFile(*source, *image, *key_table); !read) {
    // The profile vanished or cannot be read: a copy would hold nothing of it.
    AddError(outcome, read.error);
    Refresh();
    return outcome;
  }
  const std::u16string& original = names_[*selection_];
  // The copy is named after the listed name, not the file name, and counting starts at 0, the name
  // without a number.
  const std::u16string name = FreeName([&](int k) { return CopyName(original, k); }, 0);
  const fs::path path = PathOf(name);
  // An empty path means the copy's name went past 255 bytes.
  if (path.empty()) {
    AddError(outcome, "the name of a copy of " + Quoted(*source) + " is too long");
  } else {
    AddError(outcome, WriteConfigurationFile(dir_, path, *image, *key_table).error);
  }
  Refresh();
  return outcome;
}

ProfileOutcome ProfileFolder::Save(const SettingsImage& image, const KeyTable& key_table,
                                   const std::optional<fs::path>& chosen) {
  // Both writes are tried, and both errors are collected. There is no Refresh, so the selection
  // stays.
  const std::optional<fs::path> target = SelectedPath();
  if (!target) return Refusal(kSelectToSaveText);
  ProfileOutcome outcome;
  AddError(outcome, WriteConfigurationFile(dir_, *target, image, key_table).error);
  if (chosen) AddError(outcome, WriteConfigurationFile(dir_, *chosen, image, key_table).error);
  return outcome;
}

ProfileOutcome ProfileFolder::Load(SettingsImage& image, KeyTable& key_table,
                                   const std::optional<fs::path>& chosen) {
  const std::optional<fs::path> target = SelectedPath();
  if (!target) return Refusal(kSelectToOpenText);
  ProfileOutcome outcome;
  // A chosen file that cannot be opened leaves the working configuration as it was, and that
  // configuration is still written to the profile.
  if (chosen) AddError(outcome, ReadConfigurationFile(*chosen, image, key_table).error);
  // Also when nothing was chosen: the profile takes the working configuration.
  AddError(outcome, WriteConfigurationFile(dir_, *target, image, key_table).error);
  return outcome;
}

std::optional<ProfileMessage> ProfileFolder::CheckDelete() const {
  // Exactly one listed profile is refused even when it is selected; an empty list falls through to
  // the selection check.
  if (names_.size() == 1) return ProfileMessage{kKeepAProfileText};
  if (!SelectedPath()) return ProfileMessage{kSelectToDeleteProfileText};
  return std::nullopt;
}

ProfileOutcome ProfileFolder::Delete(bool confirmed) {
  // A refusal returns at once, without a Refresh, so the selection is kept.
  if (std::optional<ProfileMessage> refusal = CheckDelete()) return {std::move(refusal), {}};
  ProfileOutcome outcome;
  if (confirmed) {
    // CheckDelete has returned nothing, so a selection exists here.
    const fs::path path = *SelectedPath();
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) AddError(outcome, "cannot delete " + Quoted(path) + ": " + ec.message());
  }
  // The list is refreshed also when the deletion was not confirmed, which clears the selection.
  Refresh();
  return outcome;
}

ProfileOutcome ProfileFolder::Rename(std::size_t index, std::u16string_view text) {
  ProfileOutcome outcome;
  // Both exits, failure and success, wait 200 ms, list again and then wait 300 ms.
  const auto finish = [&] {
    Wait(200);
    Refresh();
    Wait(300);
    return outcome;
  };
  const auto fail = [&](std::string error) {
    // The "Fail" box has an empty caption, unlike the other messages.
    outcome.message = ProfileMessage{kRenameFailedText, ""};
    AddError(outcome, error);
    return finish();
  };

  if (index >= names_.size()) return fail("no profile at list index " + std::to_string(index));
  // A rename that changes nothing skips the 200 ms wait before the list is read again.
  const auto unchanged = [&] {
    Refresh();
    Wait(300);
    return outcome;
  };
  // The editor closed without a change: the file stays, also when its name
  // holds more than the list shows ("x.bin.bin" is listed as "x").
  if (text == names_[index]) return unchanged();
  const fs::path old_path = paths_[index];
  const std::optional<std::string> file_name = ProfileFileName(text);
  if (!file_name) return fail("\"" + ToUtf8(text) + "\" cannot name a profile file");
  const fs::path new_path = folder_ / *file_name;

  // The old name itself, another profile's name, or any other file: no file changes.
  if (std::find(paths_.begin(), paths_.end(), new_path) != paths_.end() || Exists(new_path)) {
    return unchanged();
  }

  std::error_code ec;
  fs::rename(old_path, new_path, ec);
  if (ec) {
    return fail("cannot rename " + Quoted(old_path) + " to " + Quoted(new_path) + ": " +
                ec.message());
  }
  // After the rename succeeds, the move waits 100 ms before finish adds its own waits.
  Wait(100);
  paths_[index] = new_path;
  return finish();
}

}  // namespace vantor
