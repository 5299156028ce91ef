// The configuration as JSON: a round trip gives the same file and the same
// bytes; a bad file is refused whole, each error with its path.
#include "commands/config_json.h"

#include <gtest/gtest.h>

#include <fstream>

#include "commands/edits.h"
#include "firmware/firmware.h"
#include "harness/temp_dir.h"
#include "keys/catalogue.h"
#include "support/factory_config.h"

namespace vantor {
namespace {

// A configuration as the keyboard comes from the factory, in a folder.
void Fresh(WorkingConfiguration& configuration) {
  // Source, copy and all start from the same factory state, so they differ only in the edits
  // applied afterwards.
  configuration.state().image = sim::FactoryDefaults();
  SetFactoryState(configuration.state());
  configuration.macros() = MacroTable{};
}

// ASSERT_TRUE returns only from this helper, so the calling test goes on after a failed edit, with
// the edit's error in the failure message.
void Must(const Edit& edit, WorkingConfiguration& configuration) {
  const EditOutcome outcome = edit(configuration);
  ASSERT_TRUE(outcome.ok) << outcome.error;
}

TEST(ConfigurationJson, ARoundTripGivesTheSameFileAndTheSameBytes) {
  TempDir temp("vantor-json");
  // A real file at the path that the sound: assignment below names.
  std::ofstream(temp.path() / "chime.mp3") << "ID3";
  WorkingConfiguration source{DataDir(temp.path())};
  Fresh(source);
  // The imported macro is named Burst, and the F1 assignment refers to it by that name.
  Must(MacroImport("name: Burst\nloop: 3\ndown LCtrl\ndown C\ndelay 20\nup C\ndelay 300\nup LCtrl\n"), source);
  Must(MacroNew("Greeting"), source);
  Must(KeySet("Caps", "key:LCtrl"), source);
  Must(KeySet("F1", "macro:Burst"), source);
  Must(KeySet("F2", "macro:#1"), source);
  Must(KeySet("Numpad Enter", "combo:LCtrl+Plus"), source);
  Must(KeySet("F5", "function:Play/Pause"), source);
  Must(KeySet("F6", "sound:" + (temp.path() / "chime.mp3").string()), source);
  Must(KeySet("F7", "folder:" + temp.path().string()), source);
  Must(KeySet("F12", "disable"), source);
  Must(KeySet("Q", "key:W", true), source);
  Must(ChangeImage([](SettingsImage& image) {
         image.lighting = {.effect = 52, .speed = 4, .brightness = 30, .colour = 8, .direction = 3};
         image.palette[2] = {1, 2, 3};
         image.key_colour_tables[1][ColourEntryOffset(42) + 1] = 255;  // Q, blue
         image.key_colour_tables[1][ColourEntryOffset(43) + 3] = 0x80;  // W, red
         image.game_mode = 0;
         image.win_lock = 1;
         image.response_time = 7;
         image.report_rate = 2;
       }),
       source);
  // false gives the export without --all; the export further down passes true to name every key.
  const std::string exported = ExportConfiguration(source, false);

  WorkingConfiguration copy{DataDir(temp.path())};
  Fresh(copy);
  const ParsedConfiguration parsed = ParseConfiguration(exported);
  ASSERT_TRUE(parsed.edit) << (parsed.errors.empty() ? "" : parsed.errors.front());
  Must(*parsed.edit, copy);
  // The rebuilt copy must export the same text byte for byte, not merely equal settings.
  EXPECT_EQ(ExportConfiguration(copy, false), exported);
  // Only the travelling fields are compared as a whole; win_lock is checked on its own.
  EXPECT_EQ(sim::TravellingFields(copy.state().image), sim::TravellingFields(source.state().image));
  EXPECT_EQ(copy.state().image.win_lock, source.state().image.win_lock);
  EXPECT_TRUE(copy.state().key_table == source.state().key_table);
  EXPECT_TRUE(copy.macros() == source.macros());

  // --all names every key; the same configuration comes back.
  WorkingConfiguration all{DataDir(temp.path())};
  Fresh(all);
  // The --all export is parsed and applied to a third fresh configuration, which must end with the
  // same image and key table as copy.
  Must(*ParseConfiguration(ExportConfiguration(source, true)).edit, all);
  EXPECT_TRUE(all.state().image == copy.state().image && all.state().key_table == copy.state().key_table);
}

TEST(ConfigurationJson, ABadFileIsRefusedWholeWithEveryErrorsPath) {
  TempDir temp("vantor-json");
  WorkingConfiguration configuration{DataDir(temp.path())};
  Fresh(configuration);
  std::string good = ExportConfiguration(configuration, false);
  struct Case {
    std::string from, to;  // a change to the good file
    std::string error;
  };
  // Each case replaces the first occurrence of from in the good export. "\"speed\": " becomes
  // "\"speed\": 1", which puts a 1 in front of the exported value. "{" becomes "[" only at the
  // opening brace, so the text is no longer JSON.
  const Case cases[] = {
      {"\"speed\": ", "\"speed\": 1", "/lighting/speed: 1"},
      {"\"effect\": \"Static\"", "\"effect\": \"Wavy\"", "/lighting/effect: unknown effect \"Wavy\" (did you mean Wave?)"},
      {"\"direction\": \"left\"", "\"direction\": \"up\"", "/lighting/direction: \"up\" is none of left, right, top, bottom"},
      {"\"#ff0000\"", "\"red\"", "/lighting/palette/0: must be a colour \"#rrggbb\""},
      {"\"game_mode\": false", "\"game_mode\": 7", "/options/game_mode: must be true or false"},
      {"\"response_time_ms\": ", "\"response_time_ms\": 7, \"x\": ", "/options/x: unknown field"},
      {"\"keys\": {}", "\"keys\": {\"Cpas\": \"key:B\"}", "/keys/Cpas: unknown key (did you mean Caps"},
      {"\"keys\": {}", "\"keys\": {\"Fn\": \"key:B\"}", "/keys/Fn: this key takes no action"},
      {"\"keys\": {}", "\"keys\": {\"F1\": \"macro:Burst\"}", "/keys/F1: no macro named \"Burst\""},
      {"\"macros\": []", "\"macros\": [[\"name: M\", \"down Ctlr\"]]", "/macros/0: line 2: unknown key \"Ctlr\""},
      {"\"version\": 1", "\"version\": 2", "/version: 2 is out of range (1..1)"},
      {"{", "[", "not JSON"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    // If the export no longer contains from, the case would test nothing, so the test stops here
    // and prints the export.
    ASSERT_NE(at, std::string::npos) << c.from << "\n" << good;
    text.replace(at, c.from.size(), c.to);
    const ParsedConfiguration parsed = ParseConfiguration(text);
    // Any error refuses the whole file, so no edit at all is returned.
    EXPECT_FALSE(parsed.edit) << c.to;
    bool found = false;
    // The expected text may appear in any of the errors; a fragment such as "did you mean Caps"
    // need only occur inside one of them.
    for (const std::string& error : parsed.errors) found = found || error.find(c.error) != std::string::npos;
    EXPECT_TRUE(found) << c.error << "\n" << (parsed.errors.empty() ? "(none)" : parsed.errors.front());
  }
}

}  // namespace
}  // namespace vantor
