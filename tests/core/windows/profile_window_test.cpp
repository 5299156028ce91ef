// The profile manager window's model: click areas, commands, choosers and
// the messages it shows, on a temporary data directory.
#include "windows/profile_window_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "format/text.h"
#include "support/config_pattern.h"
#include "support/fake_prompts.h"
#include "support/other_user.h"
#include "support/profile_files.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Shown = FakePrompts::Shown;

// Each test gets a fresh temporary root: profiles live in its "Configure" folder, while the file
// choosers, keymap.bin and MacroDefine.bin use the root itself. program_ is the program's own
// folder, and it only exists where a test creates it.
class ProfileWindowTest : public ::testing::Test {
 protected:
  // Every test starts from a new ConfigState, so working-configuration edits made in one test
  // never reach another.
  void SetUp() override { state_ = std::make_unique<ConfigState>(); }

  // The names are whole file names with their ".bin" suffix. The model lists them without it, so
  // "a.bin" shows as "a".
  void MakeProfiles(std::initializer_list<const char*> names) {
    MakeFilesIn(folder_, std::vector<std::string>(names.begin(), names.end()));
  }
  std::vector<std::string> FilesInFolder() const { return FilesIn(folder_); }
  // Each call builds a new model that reads the folder as it stands at that moment, so files made
  // beforehand are listed. Every log line is kept in log_, which lets a test count the failures
  // that were logged.
  std::unique_ptr<ProfileWindowModel> Model(const FileWriter& writer = DefaultFileWriter()) {
    auto model = std::make_unique<ProfileWindowModel>(DataDir(root_, writer), program_,
                                                      state_->image, state_->key_table, prompts_);
    model->SetLog([this](std::string_view line) { log_.emplace_back(line); });
    return model;
  }
  // The seed fills both the image and the key table. WorkingConfiguration returns the same state
  // as the bytes a profile file holds, so it can be compared with ReadBytes directly.
  void EditWorkingConfiguration(Byte seed) { FillConfiguration(state_->image, state_->key_table, seed); }
  std::vector<Byte> WorkingConfiguration() const {
    return ConfigurationBytes(state_->image, state_->key_table);
  }

  // Members are initialised in declaration order, so temp_ must come before root_, which is taken
  // from temp_.path().
  TempDir temp_{"vantor-profile-window"};
  const fs::path root_ = temp_.path();
  const fs::path folder_ = root_ / "Configure";
  const fs::path program_ = root_ / "program";
  std::unique_ptr<ConfigState> state_;
  FakePrompts prompts_;
  std::vector<std::string> log_;
};

TEST_F(ProfileWindowTest, ClickAreasIncludeTheirCorners) {
  struct Case {
    Point p;
    int area;
  };
  const Case cases[] = {
      {{248, 11}, kProfileClose},   {{262, 24}, kProfileClose},   {{247, 11}, kNoProfileArea},
      {{248, 10}, kNoProfileArea},  {{263, 24}, kNoProfileArea},  {{262, 25}, kNoProfileArea},
      {{14, 576}, kProfileNew},     {{79, 624}, kProfileNew},     {{13, 576}, kNoProfileArea},
      {{14, 575}, kNoProfileArea},  {{80, 624}, kNoProfileArea},  {{79, 625}, kNoProfileArea},
      {{184, 576}, kProfileDelete}, {{249, 624}, kProfileDelete}, {{183, 600}, kNoProfileArea},
      {{250, 600}, kNoProfileArea}, {{249, 625}, kNoProfileArea}, {{100, 300}, kNoProfileArea},
  };
  // The point is added to the failure message so a failing case can be identified.
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileWindowModel::HitTest(c.p), c.area) << c.p.x << "," << c.p.y;
  }
}

// The folder starts empty. The first New makes Profile_1 and a second makes Profile_2. After the
// confirmed delete of index 0, only Profile_2 is left. A release on the close box returns kOk, and
// every other release returns kStay.
TEST_F(ProfileWindowTest, CloseBoxEndsWithOkAndTheButtonsAct) {
  auto model = Model();
  EXPECT_EQ(model->MouseRelease({255, 15}), ProfileWindowClose::kOk);
  EXPECT_EQ(model->MouseRelease({20, 600}), ProfileWindowClose::kStay);
  EXPECT_THAT(model->folder().Names(), ElementsAre(u"Profile_1"));
  model->MouseRelease({20, 600});
  model->Select(0);
  // The answer is queued before the press because the delete asks its question during the release.
  prompts_.confirm_answers = {true};
  EXPECT_EQ(model->MouseRelease({200, 600}), ProfileWindowClose::kStay);
  EXPECT_THAT(model->folder().Names(), ElementsAre(u"Profile_2"));
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<Shown>{{"confirm", "Delete current profile ?", "Profile"}}));
  EXPECT_EQ(model->MouseRelease({100, 300}), ProfileWindowClose::kStay);
}

TEST_F(ProfileWindowTest, MenuTexts) {
  std::vector<std::u16string> texts;
  for (const ProfileMenuEntry& entry : kProfileMenu) texts.emplace_back(entry.text);
  EXPECT_THAT(texts, ElementsAre(u"New", u"Copy", u"Save", u"Load", u"Delete"));
  // Copy's command value is fixed to this number.
  EXPECT_EQ(static_cast<int>(kProfileMenu[1].command), 32817);
}

// With eight files, only the first six in order are listed. New refuses with a message and writes
// nothing, so the folder still holds eight files.
TEST_F(ProfileWindowTest, EightFilesListSix) {
  MakeProfiles({"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin", "g.bin", "h.bin"});
  auto model = Model();
  EXPECT_THAT(model->folder().Names(), ElementsAre(u"a", u"b", u"c", u"d", u"e", u"f"));
  model->RunCommand(ProfileCommand::kNew);
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<Shown>{{"inform", "Only Create Six Profile mostly\n", "Profile"}}));
  EXPECT_EQ(FilesInFolder().size(), 8u);
}

// With a single profile the refusal comes first: the queued "yes" is never used, because no
// question is shown.
TEST_F(ProfileWindowTest, DeleteWithOneProfileIsRefusedWithoutAQuestion) {
  MakeProfiles({"only.bin"});
  auto model = Model();
  model->Select(0);
  prompts_.confirm_answers = {true};
  model->Press(kProfileDelete);
  EXPECT_EQ(prompts_.Messages(), (std::vector<Shown>{{"inform", "Please keep a profile\n", "Profile"}}));
  EXPECT_THAT(FilesInFolder(), ElementsAre("only.bin"));
}

// Nothing is selected, so each command shows its own text: Load says "Open" and Save is
// capitalised.
TEST_F(ProfileWindowTest, CommandsWithoutASelectionSaySo) {
  MakeProfiles({"a.bin", "b.bin"});
  auto model = Model();
  for (const ProfileCommand command :
       {ProfileCommand::kCopy, ProfileCommand::kSave, ProfileCommand::kLoad, ProfileCommand::kDelete}) {
    model->RunCommand(command);
  }
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<Shown>{{"inform", "Please select a profile to copy\n", "Profile"},
                                {"inform", "Please select a profile to Save\n", "Profile"},
                                {"inform", "Please select a profile to Open\n", "Profile"},
                                {"inform", "Please select a profile to delete\n", "Profile"}}));
  EXPECT_TRUE(prompts_.file_requests.empty());  // no chooser either
}

// A name that is already listed, with or without ".bin", is dropped without any message. A path, a
// hidden name or a 300-character name shows "Fail" with an empty caption. Every case starts from a
// fresh model over the unchanged a.bin and b.bin.
TEST_F(ProfileWindowTest, RenameToAListedUnsafeOrOverLongNameChangesNoFile) {
  MakeProfiles({"a.bin", "b.bin"});
  struct Case {
    std::u16string text;
    std::vector<Shown> shown;
  };
  const std::vector<Shown> fail = {{"inform", "Fail", ""}};
  const Case cases[] = {
      {u"b", {}},
      {u"b.bin", {}},
      {u"../outside", fail},
      {u"/tmp/x", fail},
      {u".hidden", fail},
      {std::u16string(300, u'x'), fail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // prompts_ is shared by all the cases, so each case clears what the previous one showed.
    prompts_.shown.clear();
    auto model = Model();
    model->Rename(0, c.text);
    EXPECT_EQ(prompts_.Messages(), c.shown);
    EXPECT_THAT(model->folder().Names(), ElementsAre(u"a", u"b"));
    EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin", "b.bin"));
  }
  // Seen from Configure, "../outside" would land in the root, so the test checks that no such file
  // was written there.
  EXPECT_FALSE(fs::exists(root_ / "outside.bin"));
  auto model = Model();
  prompts_.shown.clear();
  model->Rename(1, u"Gaming");
  EXPECT_TRUE(prompts_.Messages().empty());
  EXPECT_THAT(model->folder().Names(), ElementsAre(u"a", u"Gaming"));
}

// Both choosers start in the root, not in Configure. They filter for *.bin and add "bin" as the
// suffix. Only Load requires an existing file. No answer is queued, so both choosers come back
// empty.
TEST_F(ProfileWindowTest, ChoosersStartInTheDataDirectory) {
  MakeProfiles({"a.bin"});
  auto model = Model();
  model->Select(0);
  model->RunCommand(ProfileCommand::kLoad);
  model->RunCommand(ProfileCommand::kSave);
  ASSERT_EQ(prompts_.file_requests.size(), 2u);
  FileRequest load;
  load.start_folder = root_;
  load.filters = {{"bin Files(*.bin)", "*.bin"}};
  load.default_suffix = "bin";
  load.must_exist = true;
  FileRequest save = load;
  save.must_exist = false;  // a new name is fine: the chooser asks before replacing
  EXPECT_EQ(prompts_.file_requests[0], load);
  EXPECT_EQ(prompts_.file_requests[1], save);
  EXPECT_EQ(prompts_.shown[0].kind, "open");
  EXPECT_EQ(prompts_.shown[1].kind, "save");
}

// The working configuration is written into a.bin before the chooser runs, so a cancelled chooser
// still leaves a.bin equal to the edited state, and shows no message.
TEST_F(ProfileWindowTest, CancelledLoadStillWritesTheWorkingConfigurationIntoTheProfile) {
  MakeProfiles({"a.bin"});
  auto model = Model();
  model->Select(0);
  EditWorkingConfiguration(3);
  model->RunCommand(ProfileCommand::kLoad);  // the chooser answers Cancel
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), WorkingConfiguration());
  EXPECT_TRUE(prompts_.Messages().empty());
}

// The chosen file's bytes become the working configuration and are also written into the selected
// profile.
TEST_F(ProfileWindowTest, LoadReadsTheChosenFile) {
  MakeProfiles({"a.bin"});
  const auto content = Pattern(206916, 11);
  WriteBytes(root_ / "chosen.bin", content);
  auto model = Model();
  model->Select(0);
  prompts_.file_answers = {root_ / "chosen.bin"};
  model->RunCommand(ProfileCommand::kLoad);
  EXPECT_EQ(WorkingConfiguration(), content);
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), content);
}

// keymap.bin and MacroDefine.bin in the root, and VER.bin in the program folder, are all refused
// under the main window's title. Even so, a.bin receives the working configuration each time.
// Afterwards keymap.bin is unchanged, the other two were never created, and an ordinary name such
// as backup.bin saves without any message.
TEST_F(ProfileWindowTest, SaveToTheProgramsOwnFilesIsRefusedAndTheProfileStillSaved) {
  MakeProfiles({"a.bin"});
  fs::create_directories(program_);
  const auto keymap = Pattern(500, 2);
  WriteBytes(root_ / "keymap.bin", keymap);
  auto model = Model();
  for (const fs::path& chosen : {root_ / "keymap.bin", root_ / "MacroDefine.bin", program_ / "VER.bin"}) {
    SCOPED_TRACE(chosen.string());
    prompts_.shown.clear();
    model->Select(0);
    EditWorkingConfiguration(static_cast<Byte>(chosen.string().size()));
    prompts_.file_answers = {chosen};
    model->RunCommand(ProfileCommand::kSave);
    EXPECT_EQ(prompts_.Messages(),
              (std::vector<Shown>{{"inform",
                                   "This file holds the program's own data; please choose another",
                                   "Tarvos - Professional Gaming Keyboard"}}));
    EXPECT_EQ(ReadBytes(folder_ / "a.bin"), WorkingConfiguration());
  }
  EXPECT_EQ(ReadBytes(root_ / "keymap.bin"), keymap);
  EXPECT_FALSE(fs::exists(root_ / "MacroDefine.bin"));
  EXPECT_FALSE(fs::exists(program_ / "VER.bin"));

  prompts_.shown.clear();
  model->Select(0);
  prompts_.file_answers = {root_ / "backup.bin"};
  model->RunCommand(ProfileCommand::kSave);
  EXPECT_TRUE(prompts_.Messages().empty());
  EXPECT_EQ(ReadBytes(root_ / "backup.bin"), WorkingConfiguration());
}

// Copy or Load of a file that cannot be read: the file and the reason are
// shown under the main window's title, and nothing changes.
TEST_F(ProfileWindowTest, CopyOrLoadOfAFileThatCannotBeReadIsShownAndChangesNothing) {
  // The model lists a and b when it is built. a.bin is replaced by a directory only afterwards, so
  // the copy finds a listed profile it cannot read.
  MakeProfiles({"a.bin", "b.bin"});
  auto model = Model();
  EditWorkingConfiguration(8);
  const auto working = WorkingConfiguration();
  const auto b = ReadBytes(folder_ / "b.bin");

  // The listed profile a went away and a folder took its name.
  fs::remove(folder_ / "a.bin");
  fs::create_directory(folder_ / "a.bin");
  model->Select(0);
  model->RunCommand(ProfileCommand::kCopy);
  // Failure texts follow the pattern: cannot read "path": system reason.
  const std::string a_error = "cannot read \"" + (folder_ / "a.bin").string() + "\": Is a directory";
  ASSERT_EQ(prompts_.Messages().size(), 1u);
  EXPECT_EQ(prompts_.Messages()[0],
            (Shown{"inform", "The profile could not be copied: " + a_error,
                   "Tarvos - Professional Gaming Keyboard"}));
  // The failed copy creates no third file.
  EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin", "b.bin"));

  // Load of a file that vanished between the chooser and the reading.
  prompts_.shown.clear();
  model->Select(0);  // b, now the only one listed
  prompts_.file_answers = {root_ / "gone.bin"};
  model->RunCommand(ProfileCommand::kLoad);
  // The load fails before anything is adopted, so neither the working configuration nor b.bin
  // changes.
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<Shown>{{"inform",
                                 "The profile could not be loaded: cannot read \"" +
                                     (root_ / "gone.bin").string() +
                                     "\": No such file or directory",
                                 "Tarvos - Professional Gaming Keyboard"}}));
  EXPECT_EQ(WorkingConfiguration(), working);
  EXPECT_EQ(ReadBytes(folder_ / "b.bin"), b);
  // Each of the two failures writes one log line.
  EXPECT_EQ(log_.size(), 2u);
}

// Only the final ".bin" is removed: "a.binds.bin" lists as "a.binds" and "b.bin.bin" as "b.bin".
TEST_F(ProfileWindowTest, NamesHoldingBinLoseOnlyTheFinalOne) {
  MakeProfiles({"a.binds.bin", "b.bin.bin"});
  auto model = Model();
  EXPECT_THAT(model->folder().Names(), ElementsAre(u"a.binds", u"b.bin"));
}

// A non-empty directory cannot be removed. messages[0] is the confirm question and messages[1] is
// the failure. The system's reason varies, so only the prefix is checked.
TEST_F(ProfileWindowTest, DeleteThatFailsIsShown) {
  MakeProfiles({"a.bin", "b.bin"});
  auto model = Model();
  // A folder that holds something took the profile's place: it cannot go.
  fs::remove(folder_ / "a.bin");
  fs::create_directory(folder_ / "a.bin");
  WriteBytes(folder_ / "a.bin" / "inside", {1});
  model->Select(0);
  prompts_.confirm_answers = {true};
  model->RunCommand(ProfileCommand::kDelete);
  const auto messages = prompts_.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].caption, "Tarvos - Professional Gaming Keyboard");
  EXPECT_THAT(messages[1].text, ::testing::StartsWith("The profile could not be deleted: cannot delete \"" +
                                                      (folder_ / "a.bin").string() + "\": "));
}

// The same commands in a data directory the program may not write: each
// failure is shown with the file and the reason, and no listed name lacks
// its file. Run as another user when the tests run as root (root writes
// anywhere).
TEST_F(ProfileWindowTest, FailuresInAReadOnlyFolderAreShown) {
  // The folder becomes read and search only (0555), while the root stays readable (0755), so the
  // other user can still read chosen.bin.
  MakeProfiles({"a.bin", "b.bin"});
  const auto chosen = Pattern(206916, 21);
  WriteBytes(root_ / "chosen.bin", chosen);
  ::chmod(folder_.c_str(), 0555);
  ::chmod(root_.c_str(), 0755);

  // The model is built and driven inside the lambda. Everything checked later comes back as the
  // one string it returns.
  const std::string report = AsAnotherUser([&] {
    std::string text;
    auto model = Model();
    model->RunCommand(ProfileCommand::kNew);
    model->Select(0);
    model->RunCommand(ProfileCommand::kCopy);
    model->Select(0);
    EditWorkingConfiguration(5);
    model->RunCommand(ProfileCommand::kSave);
    // New and Copy both failed, so a and b are still listed and index 1 is b.
    model->Select(1);
    prompts_.file_answers = {root_ / "chosen.bin"};
    model->RunCommand(ProfileCommand::kLoad);
    model->Select(1);
    prompts_.confirm_answers = {true};
    // The delete lines in the report come from this command: the confirm question, then the
    // failure naming b.bin.
    model->RunCommand(ProfileCommand::kDelete);
    for (const Shown& shown : prompts_.Messages()) text += shown.caption + "|" + shown.text + "\n";
    for (const std::u16string& name : model->folder().Names()) text += "listed " + ToUtf8(name) + "\n";
    text += WorkingConfiguration() == chosen ? "loaded\n" : "not loaded\n";
    return text;
  });
  ::chmod(folder_.c_str(), 0755);

  const std::string title = "Tarvos - Professional Gaming Keyboard|";
  const std::string denied = "Permission denied";
  std::vector<std::string> lines;
  // The report is split at each '\n'. Every line, including the last, ends with one, so all nine
  // are kept.
  for (std::size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(report.substr(at, end - at));
  }
  // Nine lines: five failures and one question, then two listed names, then the loaded flag.
  ASSERT_EQ(lines.size(), 9u) << report;
  EXPECT_THAT(lines[0], ::testing::StartsWith(title + "The new profile could not be created: "));
  EXPECT_THAT(lines[1], ::testing::StartsWith(title + "The profile could not be copied: "));
  EXPECT_THAT(lines[2], ::testing::StartsWith(title + "The profile could not be saved: "));
  EXPECT_THAT(lines[3], ::testing::StartsWith(title + "The profile could not be loaded: "));
  // The confirm question keeps its "Profile" caption and is left out of the checks below.
  EXPECT_EQ(lines[4], "Profile|Delete current profile ?");
  EXPECT_THAT(lines[5], ::testing::StartsWith(title + "The profile could not be deleted: cannot delete \"" +
                                              (folder_ / "b.bin").string()));
  // Index 4 is skipped because the question names no file and no reason.
  for (int i : {0, 1, 2, 3, 5}) {
    EXPECT_THAT(lines[std::size_t(i)], ::testing::HasSubstr(folder_.string())) << i;
    EXPECT_THAT(lines[std::size_t(i)], ::testing::HasSubstr(denied)) << i;
  }
  EXPECT_EQ(lines[6], "listed a");
  EXPECT_EQ(lines[7], "listed b");
  EXPECT_EQ(lines[8], "loaded");  // the working configuration took the file all the same
  EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin", "b.bin"));
  // a.bin keeps the bytes it was made with, because the save was denied.
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), Pattern(64, 1));
}

// Only New and Delete are drawn as buttons. Each picture sits one pixel up and left of its click
// area: the close box is drawn at 247,10 and clicked from 248,11, and New is drawn at 13,575 and
// clicked from 14,576. Every text is light and white.
TEST_F(ProfileWindowTest, PaintingOrderAndTexts) {
  auto model = Model();
  const DrawList list = model->Compose();
  std::vector<std::string> described;
  for (const DrawOp& op : list) {
    // Only picture and text operations are described. Any other kind of operation in the list is
    // skipped.
    if (const auto* picture = std::get_if<PictureOp>(&op)) {
      EXPECT_EQ(picture->folder, SkinFolder::kConfig);
      described.push_back(picture->name + " " + std::to_string(picture->at.x) + "," +
                          std::to_string(picture->at.y));
    } else if (const auto* text = std::get_if<TextOp>(&op)) {
      EXPECT_EQ(text->weight, FontWeight::kLight);
      EXPECT_EQ(text->colour, kWhite);
      described.push_back(ToUtf8(text->text) + " " + std::to_string(text->at.x) + "," +
                          std::to_string(text->at.y) + " h" + std::to_string(text->height));
    }
  }
  EXPECT_THAT(described, ElementsAre("Config.png 0,0", "Profile 10,10 h15",
                                     "button-close-normal.png 247,10", "New.png 13,575",
                                     "New 30,578 h16", "Delete.png 183,575", "Delete 200,578 h16"));
}

}  // namespace
}  // namespace vantor
