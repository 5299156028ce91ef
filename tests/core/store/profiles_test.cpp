/*
 * Tests ProfileFolder, which lists at most six profile files from the Configure folder under a
 * DataDir and creates, copies, saves, loads, deletes and renames them. Each test builds files in a
 * temporary root, makes a ProfileFolder, often selects an index, and checks three things: the
 * outcome's message (a text and a title), its error string and the files left on disk. The working
 * configuration is a ConfigState's image and key table; Save and Load move it between the selected
 * profile and an optional chosen file. Rename takes a pause callback, so a test records the waits
 * it asks for instead of sleeping.
 */
#include "store/profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "support/config_pattern.h"
#include "support/file_writers.h"
#include "support/profile_files.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProfilesTest : public ::testing::Test {
 protected:
  // A fresh ConfigState for each test keeps fills from one test out of the next.
  void SetUp() override { state_ = std::make_unique<ConfigState>(); }

  // Profile files in the folder, each holding a distinct pattern.
  void MakeProfiles(std::initializer_list<const char*> names) {
    std::vector<std::string> files;
    // ".bin" is always appended, so a name such as "x.bin" lands on disk as x.bin.bin; later tests
    // rely on this to show that only the final ".bin" is stripped.
    for (const char* name : names) files.push_back(std::string(name) + ".bin");
    MakeFilesIn(folder_, files);
  }
  std::vector<std::string> FilesInFolder() const { return FilesIn(folder_); }
  // Fills the working configuration with something recognisable.
  void EditWorkingConfiguration(Byte seed) { FillConfiguration(state_->image, state_->key_table, seed); }
  // The image comes first and the key table second, the same layout the tests compare against
  // whole profile files.
  std::vector<Byte> WorkingConfiguration() const {
    return ConfigurationBytes(state_->image, state_->key_table);
  }

  TempDir temp_{"vantor-profiles"};
  const fs::path root_ = temp_.path();
  // ProfileFolder is given root_ and works in its Configure subfolder, which exists only once
  // MakeProfiles or New has made it.
  const fs::path folder_ = root_ / "Configure";
  std::unique_ptr<ConfigState> state_;
};

// Every refused or failed rename returns this message: the rename-failed text with an empty title.
const ProfileMessage kFail{kRenameFailedText, ""};

TEST_F(ProfilesTest, NewOnAFreshInstallationCreatesTheFolderAndAnImageOfZeros) {
  // Configure does not exist yet, so New must create the folder before it writes.
  ProfileFolder profiles{DataDir(root_)};
  EXPECT_THAT(profiles.Names(), IsEmpty());
  const ProfileOutcome outcome = profiles.New();
  EXPECT_FALSE(outcome.message);
  EXPECT_EQ(outcome.error, "");
  EXPECT_THAT(profiles.Names(), ElementsAre(u"Profile_1"));
  // New writes 10056 zero bytes: an image alone, without the key table that Copy pads in.
  EXPECT_EQ(ReadBytes(folder_ / "Profile_1.bin"), std::vector<Byte>(10056, 0));
  EXPECT_EQ(profiles.Paths(), std::vector<fs::path>{folder_ / "Profile_1.bin"});
}

TEST_F(ProfilesTest, NewTakesTheFirstFreeName) {
  struct Case {
    std::initializer_list<const char*> existing;
    const char16_t* created;
  };
  // Each case starts from an empty folder. The lowest free number wins even when higher ones are
  // taken, and a copy's name never counts as a Profile_N.
  const Case cases[] = {
      {{"Profile_1", "Profile_2"}, u"Profile_3"},
      {{"Profile_2"}, u"Profile_1"},
      {{"profile_1"}, u"Profile_1"},  // names compare case-sensitively
      {{"Profile_1", "Profile_3", "Copy of ? Profile_1"}, u"Profile_2"},
  };
  for (const Case& c : cases) {
    // The folder is wiped between cases because each new ProfileFolder reads whatever is on disk.
    fs::remove_all(folder_);
    MakeProfiles(c.existing);
    ProfileFolder profiles{DataDir(root_)};
    profiles.New();
    const std::string file = ToUtf8(c.created) + ".bin";
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadBytes(folder_ / file), std::vector<Byte>(10056, 0));
    // New reads the list again, so the new file is counted in Names at once.
    EXPECT_EQ(profiles.Names().size(), c.existing.size() + 1);
  }
}

TEST_F(ProfilesTest, NewNumbersFromTenWithALeadingZeroAndFromNinetyNineWithout) {
  // Folders in the way are not listed, but no profile may take their names.
  fs::create_directories(folder_);
  // Folders take Profile_1 to Profile_9 and still block those names, so New goes on to ten, spelt
  // Profile010.
  for (int n = 1; n <= 9; ++n) fs::create_directory(folder_ / ("Profile_" + std::to_string(n) + ".bin"));
  ProfileFolder profiles{DataDir(root_)};
  EXPECT_THAT(profiles.Names(), IsEmpty());
  profiles.New();
  EXPECT_THAT(profiles.Names(), ElementsAre(u"Profile010"));

  fs::remove(folder_ / "Profile010.bin");
  // With Profile010 to Profile098 blocked as well, the next free name is Profile99, with no
  // leading zero.
  for (int n = 10; n <= 98; ++n) fs::create_directory(folder_ / ("Profile0" + std::to_string(n) + ".bin"));
  profiles.Refresh();
  profiles.New();
  EXPECT_THAT(profiles.Names(), ElementsAre(u"Profile99"));
}

TEST_F(ProfilesTest, NewRefusesASeventhProfile) {
  // Six listed files fill the list, so New refuses with a message and writes nothing.
  MakeProfiles({"a", "b", "c", "d", "e", "f"});
  ProfileFolder profiles{DataDir(root_)};
  const ProfileOutcome outcome = profiles.New();
  ASSERT_TRUE(outcome.message);
  EXPECT_EQ(*outcome.message, (ProfileMessage{"Only Create Six Profile mostly\n", "Profile"}));
  EXPECT_EQ(FilesInFolder().size(), 6u);
}

TEST_F(ProfilesTest, EightFilesListSixInNameOrderIgnoringCaseAndRecordTheSeventh) {
  // The eight files are sorted ignoring case. The first six are listed, Paths keeps a seventh
  // ("g"), and "h" is in neither.
  MakeProfiles({"h", "B", "g", "a", "C", "f", "E", "d"});
  ProfileFolder profiles{DataDir(root_)};
  EXPECT_THAT(profiles.Names(), ElementsAre(u"a", u"B", u"C", u"d", u"E", u"f"));
  ASSERT_EQ(profiles.Paths().size(), 7u);
  EXPECT_EQ(profiles.Paths()[1], folder_ / "B.bin");
  EXPECT_EQ(profiles.Paths()[6], folder_ / "g.bin");
}

TEST_F(ProfilesTest, OnlyVisibleRegularBinFilesAreListedWithoutTheirFinalBin) {
  // On disk these become x.bin.bin, a.binder.bin and .hidden.bin; the last starts with a dot and
  // is not listed.
  MakeProfiles({"x.bin", "a.binder", ".hidden"});
  fs::create_directory(folder_ / "folder.bin");
  WriteBytes(folder_ / "notes.txt", {1});
  // A file named only ".bin" also starts with a dot, so it is skipped rather than listed under an
  // empty name.
  WriteBytes(folder_ / ".bin", {1});
  WriteBytes(folder_ / ".keymap.bin.0123abcd.tmp", {1});  // an atomic write's temporary
  ProfileFolder profiles{DataDir(root_)};
  EXPECT_THAT(profiles.Names(), ElementsAre(u"a.binder", u"x.bin"));
  // The path table keeps the real files, whatever the names show.
  EXPECT_EQ(profiles.Paths()[0], folder_ / "a.binder.bin");
  EXPECT_EQ(profiles.Paths()[1], folder_ / "x.bin.bin");
}

TEST_F(ProfilesTest, ListOfAMissingFolderIsEmpty) {
  ProfileFolder profiles{DataDir(root_)};
  EXPECT_THAT(profiles.Names(), IsEmpty());
  EXPECT_THAT(profiles.Paths(), IsEmpty());
  // Listing a missing folder must not create it.
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(ProfilesTest, SelectionStaysInsideTheListAndRefreshClearsIt) {
  MakeProfiles({"a", "b"});
  ProfileFolder profiles{DataDir(root_)};
  profiles.Select(1);
  EXPECT_EQ(profiles.Selection(), 1u);
  profiles.Select(2);
  // An index past the two listed items clears the selection instead of keeping the old one.
  EXPECT_EQ(profiles.Selection(), std::nullopt);
  profiles.Select(0);
  // A selection is set first, so this shows that Refresh clears it.
  profiles.Refresh();
  EXPECT_EQ(profiles.Selection(), std::nullopt);
}

TEST_F(ProfilesTest, CopiesOfCopiesAreNumbered) {
  MakeProfiles({"Profile_1"});
  const auto original = ReadBytes(folder_ / "Profile_1.bin");
  ProfileFolder profiles{DataDir(root_)};

  profiles.Select(0);
  // Copy adds "Copy of ? " before the name and then reads the list again.
  EXPECT_EQ(profiles.Copy().error, "");
  // The list is read again: "Copy of ? Profile_1" sorts first.
  ASSERT_THAT(profiles.Names(), ElementsAre(u"Copy of ? Profile_1", u"Profile_1"));
  // After the reread, index 1 is Profile_1 again, so this second copy of it takes the suffix " 1".
  profiles.Select(1);
  EXPECT_EQ(profiles.Copy().error, "");
  // Listed in file-name order: "Copy of ? Profile_1 1.bin" before "Copy of ? Profile_1.bin".
  EXPECT_THAT(profiles.Names(),
              ElementsAre(u"Copy of ? Profile_1 1", u"Copy of ? Profile_1", u"Profile_1"));

  // A copy holds both blocks: the short original padded with zeros to 206916 bytes.
  std::vector<Byte> expected = original;
  // MakeProfiles writes short files, and a copy is always padded with zeros to the full
  // image-plus-key-table size.
  expected.resize(206916, 0);
  EXPECT_EQ(ReadBytes(folder_ / "Copy of ? Profile_1.bin"), expected);
  EXPECT_EQ(ReadBytes(folder_ / "Copy of ? Profile_1 1.bin"), expected);

  // A copy of the copy.
  profiles.Select(1);
  // Index 1 is now "Copy of ? Profile_1", so the prefix is added a second time instead of a
  // number.
  profiles.Copy();
  EXPECT_THAT(profiles.Names(), ElementsAre(u"Copy of ? Copy of ? Profile_1", u"Copy of ? Profile_1 1",
                                            u"Copy of ? Profile_1", u"Profile_1"));
}

TEST_F(ProfilesTest, CopyNeedsASelectionAndRoom) {
  MakeProfiles({"a"});
  ProfileFolder profiles{DataDir(root_)};
  // With no selection, Copy answers with a message and writes nothing.
  const ProfileOutcome outcome = profiles.Copy();
  ASSERT_TRUE(outcome.message);
  EXPECT_EQ(*outcome.message, (ProfileMessage{"Please select a profile to copy\n", "Profile"}));

  MakeProfiles({"b", "c", "d", "e", "f"});
  profiles.Refresh();
  profiles.Select(0);
  const ProfileOutcome full = profiles.Copy();
  EXPECT_FALSE(full.message);  // six listed: stops without a word
  EXPECT_EQ(FilesInFolder().size(), 6u);
}

TEST_F(ProfilesTest, SaveWritesTheWorkingConfigurationToTheProfileAndTheChosenFile) {
  MakeProfiles({"a", "b"});
  ProfileFolder profiles{DataDir(root_)};
  EditWorkingConfiguration(5);

  // With no selection, Save refuses even though no chosen file is given, and nothing is written.
  const ProfileOutcome refused = profiles.Save(state_->image, state_->key_table, std::nullopt);
  ASSERT_TRUE(refused.message);
  EXPECT_EQ(*refused.message, (ProfileMessage{"Please select a profile to Save\n", "Profile"}));

  profiles.Select(1);
  const fs::path chosen = root_ / "elsewhere.bin";
  // One Save writes the same bytes to the selected profile and to the chosen path, and it keeps
  // the selection.
  EXPECT_EQ(profiles.Save(state_->image, state_->key_table, chosen).error, "");
  EXPECT_EQ(ReadBytes(folder_ / "b.bin"), WorkingConfiguration());
  EXPECT_EQ(ReadBytes(chosen), WorkingConfiguration());
  // The unselected profile still holds exactly what MakeProfiles wrote.
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), Pattern(64, 1));
  EXPECT_EQ(profiles.Selection(), 1u);
}

TEST_F(ProfilesTest, LoadReadsTheChosenFileIntoTheWorkingConfigurationAndTheProfile) {
  MakeProfiles({"a"});
  ProfileFolder profiles{DataDir(root_)};
  const ProfileOutcome refused = profiles.Load(state_->image, state_->key_table, std::nullopt);
  ASSERT_TRUE(refused.message);
  EXPECT_EQ(*refused.message, (ProfileMessage{"Please select a profile to Open\n", "Profile"}));

  const fs::path chosen = root_ / "chosen.bin";
  const auto content = Pattern(206916, 9);
  WriteBytes(chosen, content);
  profiles.Select(0);
  // The chosen file becomes the working configuration, and that working configuration is then
  // written into the selected profile.
  EXPECT_EQ(profiles.Load(state_->image, state_->key_table, chosen).error, "");
  EXPECT_EQ(WorkingConfiguration(), content);
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), content);
}

TEST_F(ProfilesTest, LoadOfAShortFileFillsOnlyWhatItReaches) {
  MakeProfiles({"a"});
  ProfileFolder profiles{DataDir(root_)};
  EditWorkingConfiguration(3);
  const auto before = WorkingConfiguration();
  const fs::path chosen = root_ / "new-profile.bin";
  WriteBytes(chosen, std::vector<Byte>(10056, 0));  // what New makes: an image alone
  profiles.Select(0);
  // A 10056-byte file reaches only the image, so the image turns to zeros while the key table
  // keeps its earlier bytes.
  profiles.Load(state_->image, state_->key_table, chosen);
  EXPECT_EQ(state_->image, SettingsImage{});
  EXPECT_TRUE(std::equal(state_->key_table.bytes().begin(), state_->key_table.bytes().end(),
                         before.begin() + 10056));
}

TEST_F(ProfilesTest, CancelledLoadStillWritesTheWorkingConfigurationIntoTheProfile) {
  MakeProfiles({"a"});
  ProfileFolder profiles{DataDir(root_)};
  EditWorkingConfiguration(7);
  const auto before = WorkingConfiguration();
  profiles.Select(0);
  // With no chosen file, Load still succeeds: the working configuration stays as it was and is
  // written into the profile.
  EXPECT_EQ(profiles.Load(state_->image, state_->key_table, std::nullopt).error, "");
  EXPECT_EQ(WorkingConfiguration(), before);
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), before);
}

TEST_F(ProfilesTest, DeleteKeepsTheLastProfileAndNeedsASelection) {
  MakeProfiles({"only"});
  ProfileFolder profiles{DataDir(root_)};
  profiles.Select(0);
  const ProfileMessage keep{"Please keep a profile\n", "Profile"};
  // With a single profile, delete is refused even though it is selected; CheckDelete and Delete
  // give the same message.
  EXPECT_EQ(profiles.CheckDelete(), keep);
  EXPECT_EQ(profiles.Delete(true).message, keep);
  EXPECT_TRUE(fs::exists(folder_ / "only.bin"));

  MakeProfiles({"other"});
  // Refresh drops the selection, so this time the refusal is for having no selection.
  profiles.Refresh();
  const ProfileMessage select{"Please select a profile to delete\n", "Profile"};
  EXPECT_EQ(profiles.CheckDelete(), select);
  EXPECT_EQ(profiles.Delete(true).message, select);
  EXPECT_EQ(FilesInFolder().size(), 2u);
}

TEST_F(ProfilesTest, DeleteRemovesTheFileOnlyWhenConfirmed) {
  MakeProfiles({"a", "b", "c", "d", "e", "f", "g"});
  ProfileFolder profiles{DataDir(root_)};
  profiles.Select(1);
  EXPECT_EQ(profiles.CheckDelete(), std::nullopt);
  // An unconfirmed Delete removes nothing but still rereads the list, which clears the selection.
  EXPECT_FALSE(profiles.Delete(false).message);
  EXPECT_TRUE(fs::exists(folder_ / "b.bin"));
  EXPECT_EQ(profiles.Selection(), std::nullopt);  // the list was read again

  profiles.Select(1);
  EXPECT_EQ(profiles.Delete(true).error, "");
  EXPECT_FALSE(fs::exists(folder_ / "b.bin"));
  // The seventh file moves into the list.
  EXPECT_THAT(profiles.Names(), ElementsAre(u"a", u"c", u"d", u"e", u"f", u"g"));
}

TEST_F(ProfilesTest, RenameMovesTheFileAndAddsBinOnlyWhenMissing) {
  struct Case {
    const char16_t* text;
    const char* file;
    const char16_t* listed;
  };
  // ".bin" is added only when the text lacks a final ".bin". A backslash stays a plain character
  // of the file name.
  const Case cases[] = {
      {u"Gaming", "Gaming.bin", u"Gaming"},
      {u"Gaming.bin", "Gaming.bin", u"Gaming"},
      {u"my.binary", "my.binary.bin", u"my.binary"},  // a name that holds ".bin" still ends in it
      {u"Spiel \u00fc 2", "Spiel \u00fc 2.bin", u"Spiel \u00fc 2"},
      {u"back\\slash", "back\\slash.bin", u"back\\slash"},  // an ordinary character here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(folder_);
    MakeProfiles({"old", "zzz"});
    const auto content = ReadBytes(folder_ / "old.bin");
    std::vector<std::chrono::milliseconds> pauses;
    // The callback records each requested wait instead of sleeping.
    ProfileFolder profiles{DataDir(root_), [&](std::chrono::milliseconds ms) { pauses.push_back(ms); }};
    const ProfileOutcome outcome = profiles.Rename(0, c.text);
    EXPECT_FALSE(outcome.message);
    EXPECT_EQ(outcome.error, "");
    EXPECT_FALSE(fs::exists(folder_ / "old.bin"));
    EXPECT_EQ(ReadBytes(folder_ / c.file), content);
    EXPECT_NE(std::find(profiles.Names().begin(), profiles.Names().end(), c.listed),
              profiles.Names().end());
    using std::chrono::milliseconds;
    // A rename that moves the file asks for three waits in rising order: 100, 200 and 300 ms.
    EXPECT_THAT(pauses, ElementsAre(milliseconds(100), milliseconds(200), milliseconds(300)));
  }
}

TEST_F(ProfilesTest, RenameToAnExistingNameChangesNoFile) {
  MakeProfiles({"a", "b", "c", "d", "e", "f", "g"});
  fs::create_directory(folder_ / "sub.bin");
  const auto before = FilesInFolder();
  const auto a = ReadBytes(folder_ / "a.bin");
  const auto b = ReadBytes(folder_ / "b.bin");
  // The texts name another listed file (with and without ".bin"), the item itself, a seventh file
  // that is not listed, and a folder. None of them moves a file or raises a message.
  for (const char16_t* text : {u"b", u"b.bin", u"a", u"g", u"sub"}) {
    SCOPED_TRACE(ToUtf8(text));
    std::vector<std::chrono::milliseconds> pauses;
    ProfileFolder profiles{DataDir(root_), [&](std::chrono::milliseconds ms) { pauses.push_back(ms); }};
    const ProfileOutcome outcome = profiles.Rename(0, text);
    EXPECT_FALSE(outcome.message);
    EXPECT_EQ(FilesInFolder(), before);
    EXPECT_EQ(ReadBytes(folder_ / "a.bin"), a);
    EXPECT_EQ(ReadBytes(folder_ / "b.bin"), b);
    EXPECT_EQ(profiles.Names()[0], u"a");
    // Only the single 300 ms wait is asked for here, not the 100 and 200 ms waits of a real move.
    EXPECT_THAT(pauses, ElementsAre(std::chrono::milliseconds(300)));
  }
}

TEST_F(ProfilesTest, RenameToTheNameShownChangesNoFile) {
  // Closing the in-place editor without a change reports the same text; a file
  // listed under a shorter name ("x.bin.bin" shows as "x.bin") stays where it
  // is.
  MakeProfiles({"x.bin", "y"});
  const auto before = FilesInFolder();
  for (const std::size_t index : {0u, 1u}) {
    std::vector<std::chrono::milliseconds> pauses;
    ProfileFolder profiles{DataDir(root_), [&](std::chrono::milliseconds ms) { pauses.push_back(ms); }};
    const std::u16string shown = profiles.Names()[index];
    SCOPED_TRACE(ToUtf8(shown));
    const ProfileOutcome outcome = profiles.Rename(index, shown);
    EXPECT_FALSE(outcome.message);
    EXPECT_EQ(FilesInFolder(), before);
    EXPECT_THAT(pauses, ElementsAre(std::chrono::milliseconds(300)));
  }
}

TEST_F(ProfilesTest, RenameRefusesNamesThatLeaveTheFolderOrCannotBeListed) {
  MakeProfiles({"keep", "other"});
  const auto content = ReadBytes(folder_ / "keep.bin");
  const std::u16string with_nul(u"a\0b", 3);
  const std::u16string lone_surrogate = u"a" + std::u16string(1, char16_t{0xD800});
  // 252 characters plus ".bin" make 256 bytes, one past the limit; 251 characters make 255, which
  // is accepted.
  const std::u16string too_long(252, u'x');  // 256 bytes with ".bin"
  const std::u16string longest(251, u'x');   // 255 bytes: fine
  // Refused texts include: empty, anything with a separator or a parent step, dot and hidden
  // names, an embedded NUL, a newline, an unpaired surrogate and an over-long name. Each must
  // return kFail with a non-empty error.
  const std::u16string refused[] = {
      u"",       u"/tmp/evil", u"../escape", u"a/b",     u"..",           u".",
      u".bin",   u".hidden",   with_nul,     u"line\nbreak", lone_surrogate, too_long,
  };
  for (const std::u16string& text : refused) {
    SCOPED_TRACE(ToUtf8(text));
    ProfileFolder profiles{DataDir(root_)};
    const ProfileOutcome outcome = profiles.Rename(0, text);
    EXPECT_EQ(outcome.message, kFail);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_THAT(profiles.Names(), ElementsAre(u"keep", u"other"));
    EXPECT_EQ(ReadBytes(folder_ / "keep.bin"), content);
  }
  EXPECT_THAT(FilesInFolder(), ElementsAre("keep.bin", "other.bin"));
  // "../escape" must not have created a file beside the Configure folder.
  EXPECT_FALSE(fs::exists(root_ / "escape.bin"));

  ProfileFolder profiles{DataDir(root_)};
  // The longest name renames fine, and it then sorts after "other" in the list.
  EXPECT_EQ(profiles.Rename(0, longest).error, "");
  EXPECT_EQ(ReadBytes(folder_ / (ToUtf8(longest) + ".bin")), content);
  // A profile of the longest name can be saved into like any other.
  ASSERT_THAT(profiles.Names(), ElementsAre(u"other", longest));
  profiles.Select(1);
  EditWorkingConfiguration(4);
  EXPECT_EQ(profiles.Save(state_->image, state_->key_table, std::nullopt).error, "");
  EXPECT_EQ(ReadBytes(folder_ / (ToUtf8(longest) + ".bin")), WorkingConfiguration());
  EXPECT_THAT(FilesInFolder(), ElementsAre("other.bin", ToUtf8(longest) + ".bin"));
}

TEST_F(ProfilesTest, RenameOfAnItemThatIsNotListedFails) {
  MakeProfiles({"a"});
  ProfileFolder profiles{DataDir(root_)};
  EXPECT_EQ(profiles.Rename(3, u"b").message, kFail);
  EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin"));
}

TEST_F(ProfilesTest, ProfileFileNamesAndListedNames) {
  // ProfileFileName adds ".bin" only when it is missing, and it gives nullopt for a text with a
  // slash.
  EXPECT_EQ(ProfileFileName(u"Profile_1"), "Profile_1.bin");
  EXPECT_EQ(ProfileFileName(u"a.bin"), "a.bin");
  EXPECT_EQ(ProfileFileName(u"a/b"), std::nullopt);
  // Only the final ".bin" goes: a ".bin" inside the name is part of it.
  const std::pair<const char*, const char16_t*> listed[] = {
      {"Profile_1.bin", u"Profile_1"}, {"a.binds.bin", u"a.binds"},
      {"a.bin.bin", u"a.bin"},         {"a.b.binin.bin", u"a.b.binin"},
      {"binary.bin", u"binary"},       {"x.BIN", u"x.BIN"},
  };
  // Only a final lower-case ".bin" is stripped, so "x.BIN" keeps its extension.
  for (const auto& [file, name] : listed) EXPECT_EQ(ProfileDisplayName(file), name) << file;
}

TEST_F(ProfilesTest, ProfilesWhoseNamesHoldBinKeepTheirNames) {
  // On disk these are a.binds.bin and one.bin.bin.
  MakeProfiles({"a.binds", "one.bin"});
  ProfileFolder profiles{DataDir(root_)};
  ASSERT_THAT(profiles.Names(), ElementsAre(u"a.binds", u"one.bin"));
  // A copy and a rename of such a profile keep the whole name as well.
  profiles.Select(0);
  EXPECT_EQ(profiles.Copy().error, "");
  EXPECT_TRUE(fs::exists(folder_ / "Copy of ? a.binds.bin"));
  EXPECT_THAT(profiles.Names(), ElementsAre(u"a.binds", u"Copy of ? a.binds", u"one.bin"));
}

TEST_F(ProfilesTest, FailedWritesKeepTheOldProfileAndAreReported) {
  MakeProfiles({"a", "b"});
  const auto before = ReadBytes(folder_ / "a.bin");
  // The writer is passed through DataDir, so profile writes go through it and fail once 10 bytes
  // have been written.
  const DiskFullWriter writer(10);  // the disk fills after 10 bytes
  ProfileFolder profiles{DataDir(root_, writer)};
  profiles.Select(0);
  EditWorkingConfiguration(2);
  // Save and Load (with no chosen file) both report an error, and the profile keeps its old bytes.
  EXPECT_NE(profiles.Save(state_->image, state_->key_table, std::nullopt).error, "");
  EXPECT_NE(profiles.Load(state_->image, state_->key_table, std::nullopt).error, "");
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), before);

  // New fails as well, leaving no file behind and the list unchanged.
  EXPECT_NE(profiles.New().error, "");
  EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin", "b.bin"));
  EXPECT_THAT(profiles.Names(), ElementsAre(u"a", u"b"));
}

// A chosen file that cannot be read (missing, a folder, not a regular file)
// is reported with its path and the reason; the working configuration and the
// profile stay as they were.
TEST_F(ProfilesTest, LoadOfAFileThatCannotBeReadChangesNothing) {
  MakeProfiles({"a"});
  const auto profile_before = ReadBytes(folder_ / "a.bin");
  fs::create_directory(root_ / "folder.bin");
  struct Case {
    fs::path chosen;
    const char* reason;
  };
  const Case cases[] = {
      {root_ / "missing.bin", "No such file or directory"},
      {root_ / "folder.bin", "Is a directory"},
      {root_ / "nowhere" / "x.bin", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.string());
    ProfileFolder profiles{DataDir(root_)};
    profiles.Select(0);
    EditWorkingConfiguration(6);
    const auto working_before = WorkingConfiguration();
    const ProfileOutcome outcome = profiles.Load(state_->image, state_->key_table, c.chosen);
    EXPECT_FALSE(outcome.message);
    // The error takes the form: cannot read, the quoted path, a colon and the system's reason.
    EXPECT_EQ(outcome.error, "cannot read \"" + c.chosen.string() + "\": " + c.reason);
    EXPECT_EQ(WorkingConfiguration(), working_before);
    EXPECT_EQ(ReadBytes(folder_ / "a.bin"), profile_before);
  }
}

TEST_F(ProfilesTest, CopyOfAProfileThatCannotBeReadIsReportedAndWritesNothing) {
  MakeProfiles({"a", "b"});
  ProfileFolder profiles{DataDir(root_)};
  profiles.Select(0);
  // The profile was listed, then went away (or became a folder).
  fs::remove(folder_ / "a.bin");
  fs::create_directory(folder_ / "a.bin");
  const ProfileOutcome outcome = profiles.Copy();
  EXPECT_EQ(outcome.error, "cannot read \"" + (folder_ / "a.bin").string() + "\": Is a directory");
  EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin", "b.bin"));
  EXPECT_THAT(profiles.Names(), ElementsAre(u"b"));
}

// Save never writes the chosen file over keymap.bin, MacroDefine.bin or
// VER.bin, of the data directory or of the program's, however the path is
// spelt; the profile itself is saved all the same. Any other file, new or
// not, is written.
TEST_F(ProfilesTest, SaveRefusesTheProgramsOwnFiles) {
  MakeProfiles({"a"});
  const fs::path program = root_ / "program";
  fs::create_directories(program);
  // The symlink gives a second spelling of the same root files.
  fs::create_directory_symlink(root_, root_ / "link");
  const std::vector<Byte> original = Pattern(300, 40);
  for (const char* name : {"keymap.bin", "MacroDefine.bin", "VER.bin"}) {
    WriteBytes(root_ / name, original);
    WriteBytes(program / name, original);
  }
  const fs::path refused[] = {
      root_ / "keymap.bin",         root_ / "MacroDefine.bin", root_ / "VER.bin",
      program / "keymap.bin",       program / "MacroDefine.bin", program / "VER.bin",
      root_ / "link" / "keymap.bin", program / ".." / "MacroDefine.bin",
  };
  // No pause callback is passed; the program folder is the third argument.
  ProfileFolder profiles{DataDir(root_), nullptr, program};
  Byte seed = 1;
  for (const fs::path& chosen : refused) {
    SCOPED_TRACE(chosen.string());
    profiles.Select(0);
    EditWorkingConfiguration(seed++);
    const ProfileOutcome outcome = profiles.Save(state_->image, state_->key_table, chosen);
    // chosen_refused is set with no message and no error: the chosen file keeps its bytes while
    // the profile is still written.
    EXPECT_TRUE(outcome.chosen_refused);
    EXPECT_FALSE(outcome.message);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(ReadBytes(chosen), original);
    EXPECT_EQ(ReadBytes(folder_ / "a.bin"), WorkingConfiguration());
  }
  // Files of the same names elsewhere, and new files, are fine.
  for (const fs::path& chosen : {folder_ / "keymap.bin", root_ / "backup.bin", root_ / "MACRODEFINE.BIN"}) {
    SCOPED_TRACE(chosen.string());
    const ProfileOutcome outcome = profiles.Save(state_->image, state_->key_table, chosen);
    EXPECT_FALSE(outcome.chosen_refused);
    EXPECT_EQ(ReadBytes(chosen), WorkingConfiguration());
  }
}

}  // namespace
}  // namespace vantor
