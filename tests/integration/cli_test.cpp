// vantorctl end to end: the real hidraw backend, the device link and the
// listener thread against the simulated keyboard served through FUSE.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <thread>

#include "firmware/firmware.h"
#include "support/fuse.h"
#include "keys/catalogue.h"
#include "format/key_table.h"
#include "store/files.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {

using simtest::SimKeyboard;
namespace fs = std::filesystem;

// Feature-report codes that change the keyboard (the sets and the write runs).
bool IsChange(const std::string& line) {
  // Each entry is a trace substring for a report that changes the keyboard, either a feature set
  // with report ID 00 or a WRITE on the command handle. The surrounding spaces make each code
  // match only as the whole byte right after the ID.
  static const char* const kCodes[] = {" SET_FEATURE 00 08 ", " SET_FEATURE 00 01 ",
                                       " SET_FEATURE 00 04 ", " SET_FEATURE 00 14 ",
                                       " SET_FEATURE 00 0D ", " SET_FEATURE 00 0E ",
                                       " SET_FEATURE 00 11 ", " SET_FEATURE 00 12 ",
                                       " SET_FEATURE 00 13 ", " cmd WRITE "};
  return std::any_of(std::begin(kCodes), std::end(kCodes),
                     [&](const char* code) { return line.find(code) != std::string::npos; });
}

std::vector<std::string> Since(const std::vector<std::string>& lines, std::size_t from) {
  // The start index is clamped to the line count. For example, with 10 lines and from = 12, the
  // result is empty instead of an iterator past the end.
  return {lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end()};
}

std::vector<std::string> Changes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  // Only the change lines survive, so reads, feature gets and listener input do not count as
  // sending.
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), IsChange);
  return out;
}

// Every test gets a fresh simulator. It is built in SetUp after the FUSE check, so a skipped test
// never starts one, and a failed start aborts the test there.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    VANTOR_REQUIRE_FUSE();
    sim_ = std::make_unique<SimKeyboard>();
    ASSERT_TRUE(sim_->Started()) << sim_->error();
  }
  // This is valid only after SetUp has created the simulator.
  SimKeyboard& sim() { return *sim_; }
  std::unique_ptr<SimKeyboard> sim_;
};

TEST_F(Cli, DumpShowsWhatTheKeyboardHolds) {
  const auto text = sim().Ctl({"dump"});
  ASSERT_EQ(text.status, 0) << text.err;
  const SettingsImage memory = sim().Memory();
  const std::string lighting = "Lighting: effect " + std::to_string(memory.lighting.effect);
  EXPECT_NE(text.out.find(lighting), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("brightness " + std::to_string(memory.lighting.brightness)),
            std::string::npos);
  EXPECT_NE(text.out.find("firmware 1.1"), std::string::npos);
  EXPECT_NE(text.out.find("Esc"), std::string::npos);

  // The first character must be '{', meaning nothing is printed ahead of the JSON document.
  const auto json = sim().Ctl({"dump", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["keys"].size(), kKeyCount);
  EXPECT_TRUE(document["lighting"].contains("effect_name"));
  EXPECT_EQ(json.out.front(), '{');
}

// The document parsed back holds what the keyboard holds, under the names and
// in the order it always had.
TEST_F(Cli, JsonDumpParsedBack) {
  // Effect 3 and brightness 17 are set first. One macro slot (4) and one colour table (1) are then
  // edited in a backup and applied, and the dump must list exactly those entries below.
  ASSERT_EQ(sim().Ctl({"set", "lighting", "--effect", "3", "--brightness", "17"}).status, 0);
  const fs::path file = sim().scratch() / "k.bin";
  ASSERT_EQ(sim().Ctl({"backup", file.string()}).status, 0);
  SettingsImage image{};
  KeyTable table{};
  ASSERT_TRUE(ReadConfigurationFile(file, image, table));
  image.macro_slots[4].fill(0xA5);
  image.key_colour_tables[1][0] = 0x3C;
  ASSERT_TRUE(WriteConfigurationFile(DataDir(sim().scratch()), file, image, table));
  ASSERT_EQ(sim().Ctl({"apply", file.string()}).status, 0);

  const auto result = sim().Ctl({"dump", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  // ordered_json keeps the keys in document order, so the order itself can be compared.
  const auto document = nlohmann::ordered_json::parse(result.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : document.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"device", "lighting", "options", "palette", "keys", "macros",
                                            "macro_slots", "colour_tables"}));
  const SettingsImage m = sim().Memory();
  EXPECT_EQ(document["device"]["command"], (sim().mount() / "dev/hidraw0").string());
  EXPECT_EQ(document["device"]["firmware"], "1.1");
  // Effect 3 appears as "Wave" with colour 8, matching the set test. Speed and direction were not
  // set, so they are taken from the simulator's memory.
  EXPECT_EQ(document["lighting"], nlohmann::ordered_json::parse(
      "{\"effect\": 3, \"effect_name\": \"Wave\", \"speed\": " + std::to_string(m.lighting.speed) +
      ", \"brightness\": 17, \"colour\": 8, \"direction\": " +
      std::to_string(m.lighting.direction) + "}"));
  // The dump shows the stored response time doubled. A stored 3, for example, reads as 6 ms,
  // matching `set response-time 6`, which stores 3.
  EXPECT_EQ(document["options"]["response_time_ms"], 2 * m.response_time);
  EXPECT_EQ(document["options"]["report_rate"], m.report_rate);
  EXPECT_EQ(document["palette"][6], (std::vector<int>{m.palette[6][0], m.palette[6][1],
                                                      m.palette[6][2]}));
  const auto& esc = document["keys"][0];
  EXPECT_EQ(esc["index"], 0);
  EXPECT_EQ(esc["entry"].size(), 4u);
  EXPECT_TRUE(esc["enabled"].is_boolean());
  // What each key does and the macros, in the words of key set and macro show.
  EXPECT_EQ(esc["assignment"], "default");
  EXPECT_TRUE(document["macros"].is_array());
  ASSERT_EQ(document["macro_slots"].size(), 1u);
  EXPECT_EQ(document["macro_slots"][0]["slot"], 4);
  // The bytes are printed as space-separated hex, so the first eight characters hold three bytes.
  EXPECT_EQ(document["macro_slots"][0]["bytes"].get<std::string>().substr(0, 8), "A5 A5 A5");
  ASSERT_EQ(document["colour_tables"].size(), 1u);
  EXPECT_EQ(document["colour_tables"][0]["table"], 1);
}

TEST_F(Cli, SetChangesTheKeyboardsMemory) {
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const SettingsImage&)> holds;
  };
  // The cases run in order against the same simulator, so each one starts from the memory left by
  // the case before it.
  const Case cases[] = {
      {{"set", "lighting", "--effect", "3", "--speed", "7", "--brightness", "20", "--direction", "2"},
       [](const SettingsImage& m) {
         // The fields run effect, speed, brightness, colour, direction, the same order as the
         // designated initialiser in the forced-apply test.
         return m.lighting == Lighting{3, 7, 20, 8, 2};  // choosing Wave sets colour 8
       }},
      {{"set", "lighting", "--effect", "1", "--colour", "4"},
       [](const SettingsImage& m) { return m.lighting.effect == 1 && m.lighting.colour == 4; }},
      {{"set", "report-rate", "2"}, [](const SettingsImage& m) { return m.report_rate == 2; }},
      {{"set", "response-time", "6"}, [](const SettingsImage& m) { return m.response_time == 3; }},
      {{"set", "game-mode", "off"}, [](const SettingsImage& m) { return m.game_mode == 0; }},
      {{"set", "win-lock", "on"}, [](const SettingsImage& m) { return (m.key_bitmap[0] & 0x02) == 0; }},
      {{"set", "win-lock", "off"}, [](const SettingsImage& m) { return (m.key_bitmap[0] & 0x02) != 0; }},
  };
  for (const Case& c : cases) {
    // Every case has at least three arguments, so args[2] is always present.
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const auto result = sim().Ctl(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(c.holds(sim().Memory()));
  }
}

TEST_F(Cli, BadValuesAreRefusedBeforeAnythingIsSent) {
  // Since the stored response time ranges over 1..10 and is shown doubled, the accepted
  // milliseconds are the even values 2..20. That is why 7 and 22 are both refused.
  const std::vector<std::vector<std::string>> cases = {
      {"set", "report-rate", "4"},
      {"set", "response-time", "7"},
      {"set", "response-time", "22"},
      {"set", "lighting", "--brightness", "51"},
      {"set", "lighting", "--effect", "7"},
      {"set", "lighting", "--speed"},
      {"set", "lighting"},
      {"set", "game-mode", "maybe"},
      {"set", "volume", "3"},
      {"apply"},
      {"apply", "a.bin", "b.bin"},
      {"frobnicate"},
      {"dump", "--bogus"},
      {"--trace"},
      {"set", "win-lock"},
      {"set", "lighting", "--colour", "9"},
      {"set", "lighting", "--direction", "x"},
  };
  // Each case must exit with status 2 and a message. The trace length is taken once before all of
  // them, so together they must send nothing, not even a read.
  const std::size_t before = sim().TraceLines().size();
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const auto result = sim().Ctl(args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_FALSE(result.err.empty());
  }
  EXPECT_EQ(sim().TraceLines().size(), before);
  // Help for each command must succeed and print the usage text.
  for (const char* command : {"list", "dump", "apply", "set", "backup", "reset"}) {
    const auto help = sim().Ctl({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: vantorctl"), std::string::npos) << command;
  }
}

TEST_F(Cli, ApplySendsOnlyWhatDiffers) {
  const fs::path file = sim().scratch() / "profile.bin";
  ASSERT_EQ(sim().Ctl({"backup", file.string()}).status, 0);
  SettingsImage image{};
  KeyTable table{};
  ASSERT_TRUE(ReadConfigurationFile(file, image, table));
  // Flipping a single byte in slot 7 and changing the brightness makes exactly two regions differ
  // from the keyboard.
  image.macro_slots[7][100] ^= 0x5A;
  image.lighting.brightness = 33;
  ASSERT_TRUE(WriteConfigurationFile(DataDir(sim().scratch()), file, image, table));

  // `from` marks the trace length so that Since yields only this apply's lines.
  std::size_t from = sim().TraceLines().size();
  auto result = sim().Ctl({"apply", file.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto sent = Changes(Since(sim().TraceLines(), from));
  // Six change lines are expected: the opening lighting frame, the set for slot 7, write runs at
  // positions 2 and 4, and the closing lighting frame last. The line at position 3 is not checked.
  ASSERT_EQ(sent.size(), 6u) << ::testing::PrintToString(sent);
  EXPECT_NE(sent[0].find("SET_FEATURE 00 08 01 "), std::string::npos);           // phase 1
  EXPECT_NE(sent[1].find("SET_FEATURE 00 11 00 07 03 00 00 00 E4"), std::string::npos);  // slot 7
  EXPECT_NE(sent[2].find(" WRITE "), std::string::npos);
  EXPECT_NE(sent[4].find(" WRITE "), std::string::npos);
  EXPECT_NE(sent[5].find("SET_FEATURE 00 08 02 "), std::string::npos);           // phase 2
  const SettingsImage memory = sim().Memory();
  EXPECT_EQ(memory.macro_slots[7], image.macro_slots[7]);
  EXPECT_EQ(memory.lighting.brightness, 33);

  // The keyboard now holds the file: a second apply sends nothing.
  from = sim().TraceLines().size();
  result = sim().Ctl({"apply", file.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  // After the first apply, the keyboard matches the file, so a second apply must find nothing to
  // send.
  EXPECT_TRUE(Changes(Since(sim().TraceLines(), from)).empty());
}

TEST_F(Cli, ApplyRefusesAFileThatIsNotASettingsImage) {
  const fs::path file = sim().scratch() / "short.bin";
  // The 100-byte file cannot be a valid image. It is refused with status 2, the message includes
  // the number 10056, and nothing is sent.
  std::ofstream(file, std::ios::binary) << std::string(100, 'x');
  const std::size_t before = sim().TraceLines().size();
  const auto result = sim().Ctl({"apply", file.string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("10056"), std::string::npos) << result.err;
  EXPECT_EQ(sim().TraceLines().size(), before);
  // A file that does not exist is also refused with status 2.
  EXPECT_EQ(sim().Ctl({"apply", (sim().scratch() / "missing.bin").string()}).status, 2);
}

TEST_F(Cli, BackupRoundTrip) {
  const fs::path file = sim().scratch() / "keymap.bin";
  ASSERT_EQ(sim().Ctl({"set", "lighting", "--brightness", "12"}).status, 0);
  const SettingsImage before = sim().Memory();
  auto result = sim().Ctl({"backup", file.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  // A backup has the fixed configuration file size, and its travelling fields equal the keyboard's
  // memory at the time of the backup.
  EXPECT_EQ(fs::file_size(file), kConfigurationFileSize);
  SettingsImage saved{};
  KeyTable table{};
  ASSERT_TRUE(ReadConfigurationFile(file, saved, table));
  EXPECT_EQ(sim::TravellingFields(saved), before);
  EXPECT_EQ(table.records[0].vk, DefaultVirtualKey(0));

  ASSERT_EQ(sim().Ctl({"set", "lighting", "--brightness", "40"}).status, 0);
  // Brightness is changed after the backup, then the backup is applied, which must bring the whole
  // memory back to what it held before.
  ASSERT_EQ(sim().Ctl({"apply", file.string()}).status, 0);
  EXPECT_EQ(sim().Memory(), before);

  // A folder that does not exist: an error, and nothing left behind.
  result = sim().Ctl({"backup", (sim().scratch() / "no/such/dir/k.bin").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(result.err.empty());
}

TEST_F(Cli, ResetRestoresFactorySettings) {
  const fs::path file = sim().scratch() / "profile.bin";
  ASSERT_EQ(sim().Ctl({"backup", file.string()}).status, 0);
  SettingsImage image{};
  KeyTable table{};
  ASSERT_TRUE(ReadConfigurationFile(file, image, table));
  image.macro_slots[3].fill(0x11);
  image.key_colour_tables[2].fill(0x22);
  image.lighting.brightness = 1;
  ASSERT_TRUE(WriteConfigurationFile(DataDir(sim().scratch()), file, image, table));
  ASSERT_EQ(sim().Ctl({"apply", file.string()}).status, 0);
  // Applying a non-factory macro slot, colour table and brightness first means the reset below has
  // real differences to undo.
  ASSERT_NE(sim().Memory(), sim::TravellingFields(sim::FactoryDefaults()));

  const auto result = sim().Ctl({"reset"});
  ASSERT_EQ(result.status, 0) << result.err;
  SettingsImage expected = sim::TravellingFields(sim::FactoryDefaults());
  SettingsImage memory = sim().Memory();
  // Game mode is copied from memory because the reset sequence sets it last.
  expected.game_mode = memory.game_mode;  // the reset ends with SET_GAME_MODE 1
  EXPECT_EQ(memory, expected);
}

TEST_F(Cli, SilentKeyboardFailsWithoutLosingTheChange) {
  // In silent mode, no acknowledgement comes, so the set fails with status 1 and a one-line "did
  // not confirm" message.
  sim().Control("silent on");
  auto result = sim().Ctl({"set", "report-rate", "1"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("did not confirm"), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  sim().Control("silent off");
  // Once acknowledgements resume, the same set goes through.
  result = sim().Ctl({"set", "report-rate", "1"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sim().Memory().report_rate, 1);
}

TEST_F(Cli, SlowAcknowledgementsStillSucceed) {
  // Delayed acknowledgements must still fall within the confirmation wait. The requested 10 ms is
  // stored halved, as 5.
  sim().Control("ack-delay 300");
  const auto result = sim().Ctl({"set", "response-time", "10"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sim().Memory().response_time, 5);
}

TEST_F(Cli, UnpluggedKeyboard) {
  sim().Control("unplug");
  // Commands that need the keyboard fail with status 1 and exactly this one message.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump"}, {"list"}, {"reset"}}) {
    const auto result = sim().Ctl(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.err, "vantorctl: no keyboard connected\n") << args[0];
  }
  // An edit is kept in the files, and the command says it was not sent.
  const auto kept = sim().Ctl({"set", "report-rate", "1"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "vantorctl: the change is kept in the files but was not sent: no keyboard connected\n");
  sim().Control("plug");
  EXPECT_EQ(sim().Ctl({"dump"}).status, 0);
}

TEST_F(Cli, HostTraceHasTheSameFormat) {
  const fs::path trace = sim().scratch() / "host.trace";
  ASSERT_EQ(sim().Ctl({"--trace", trace.string(), "set", "report-rate", "3"}).status, 0);
  std::ifstream in(trace);
  std::size_t lines = 0;
  bool saw_ack = false;
  for (std::string line; std::getline(in, line); ++lines) {
    // <seconds with 6 decimals> <cmd|lis> <KIND> <XX XX ...>
    std::istringstream fields(line);
    std::string seconds, handle, kind, byte;
    fields >> seconds >> handle >> kind;
    // The field after the dot must be six digits long. For example, "12.345678" has length 9 with
    // the dot at index 2, and 9 − 2 = 7. A missing dot makes find return npos, so the assertion
    // fails.
    ASSERT_EQ(seconds.size() - seconds.find('.'), 7u) << line;
    ASSERT_TRUE(handle == "cmd" || handle == "lis") << line;
    while (fields >> byte) ASSERT_EQ(byte.size(), 2u) << line;
    // An acknowledgement on the listener handle must appear in the host's own trace.
    if (line.find("lis INPUT 04 04 00 00") != std::string::npos) saw_ack = true;
  }
  EXPECT_GT(lines, 100u);
  EXPECT_TRUE(saw_ack);
}

// ---- Two programs at once, the trace file, values the keyboard does not take -------

// A settings image that differs from the keyboard's in every region that
// travels, marked with `salt` so that a mix of two of them shows.
SettingsImage Distinct(const SettingsImage& base, Byte salt) {
  // The values stay within the keyboard's ranges. Salt 0x11 (17) gives brightness 17 and response
  // time 8, while 0x22 (34) gives 34 and 5.
  SettingsImage image = base;
  image.lighting.brightness = salt % 50;
  image.response_time = static_cast<Byte>(salt % 10 + 1);
  image.key_matrix[4] = salt;
  for (auto& slot : image.macro_slots) slot.fill(salt);
  for (auto& table : image.key_colour_tables) table.fill(salt);
  return image;
}

TEST_F(Cli, TwoAppliesAtOnceNeverMixTheirFiles) {
  const fs::path base = sim().scratch() / "base.bin";
  ASSERT_EQ(sim().Ctl({"backup", base.string()}).status, 0);
  SettingsImage image{};
  KeyTable table{};
  ASSERT_TRUE(ReadConfigurationFile(base, image, table));
  const fs::path a = sim().scratch() / "a.bin";
  const fs::path b = sim().scratch() / "b.bin";
  const DataDir dir(sim().scratch());
  ASSERT_TRUE(WriteConfigurationFile(dir, a, Distinct(image, 0x11), table));
  ASSERT_TRUE(WriteConfigurationFile(dir, b, Distinct(image, 0x22), table));

  // Three rounds of two concurrent applies give interleavings more than one chance to show a mix.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    simtest::RunResult first;
    simtest::RunResult second;
    std::thread one([&] { first = sim().Ctl({"apply", a.string()}); });
    std::thread two([&] { second = sim().Ctl({"apply", b.string()}); });
    one.join();
    two.join();
    // Each waits for the other or is told the keyboard is busy; none fails otherwise.
    for (const simtest::RunResult* r : {&first, &second}) {
      EXPECT_TRUE(r->status == 0 || r->err.find("busy") != std::string::npos) << r->err;
    }
    const SettingsImage memory = sim().Memory();
    // The macro slots decide which file won. If they match neither file, b is assumed, and the
    // comparisons below report the mix.
    const bool is_a = memory.macro_slots == Distinct(image, 0x11).macro_slots;
    const Byte salt = is_a ? 0x11 : 0x22;
    const SettingsImage expected = Distinct(image, salt);
    // Every region from the same file (compared whole, printed short).
    EXPECT_TRUE(memory.macro_slots == expected.macro_slots) << "macro slots mixed";
    EXPECT_TRUE(memory.key_colour_tables == expected.key_colour_tables) << "colour tables mixed";
    EXPECT_TRUE(memory.key_matrix == expected.key_matrix) << "key matrix from the other file";
    EXPECT_TRUE(memory.lighting == expected.lighting) << "lighting from the other file";
    EXPECT_EQ(memory.response_time, expected.response_time);
  }
}

TEST_F(Cli, TwoBackupsAtOnceBothHoldTheKeyboard) {
  const fs::path a = sim().scratch() / "a.bin";
  const fs::path b = sim().scratch() / "b.bin";
  simtest::RunResult first;
  simtest::RunResult second;
  // Two concurrent backups must both succeed, and each file must match the keyboard's memory.
  std::thread one([&] { first = sim().Ctl({"backup", a.string()}); });
  std::thread two([&] { second = sim().Ctl({"backup", b.string()}); });
  one.join();
  two.join();
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  for (const fs::path& file : {a, b}) {
    SettingsImage image{};
    KeyTable table{};
    ASSERT_TRUE(ReadConfigurationFile(file, image, table));
    EXPECT_TRUE(sim::TravellingFields(image) == sim().Memory()) << file << " holds no state of it";
  }
}

TEST_F(Cli, TheTraceFileIsNeverTheCommandsFileNorMadeBeforeTheCommandLineIsRight) {
  const fs::path file = sim().scratch() / "k.bin";
  ASSERT_EQ(sim().Ctl({"backup", file.string()}).status, 0);
  const auto content = ReadBytes(file);
  // relative() spells the same file relative to the current folder, so the refusal must compare
  // the files themselves, not the strings.
  const fs::path relative = fs::relative(file);  // the same file under another name
  const std::size_t before = sim().TraceLines().size();
  // Each case names the command's file as the trace file: once by another name, once for backup,
  // and once with --trace after the command. Each must exit 2, name --trace and leave the file
  // unchanged.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--trace", file.string(), "apply", file.string()},
           {"--trace", relative.string(), "apply", file.string()},
           {"--trace", file.string(), "backup", file.string()},
           {"apply", file.string(), "--trace", file.string()},
       }) {
    SCOPED_TRACE(args[1]);
    const auto result = sim().Ctl(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--trace"), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(file), content);
  }
  // A command line that is wrong leaves an existing trace file as it was.
  const fs::path trace = sim().scratch() / "old.trace";
  // "earlier run\n" is 12 bytes: 7 for "earlier", 1 for the space, 3 for "run" and 1 for the
  // newline. Each wrong command line below must leave exactly those 12 bytes.
  std::ofstream(trace) << "earlier run\n";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--trace", trace.string(), "apply", (sim().scratch() / "missing.bin").string()},
           {"--trace", trace.string(), "set", "report-rate", "9"},
           {"--trace", trace.string(), "frobnicate"},
       }) {
    EXPECT_EQ(sim().Ctl(args).status, 2);
    EXPECT_EQ(ReadBytes(trace).size(), 12u);
  }
  // None of these runs sent anything to the keyboard.
  EXPECT_EQ(sim().TraceLines().size(), before);
}

TEST_F(Cli, ApplyRefusesValuesTheKeyboardDoesNotTakeUnlessForced) {
  const fs::path file = sim().scratch() / "wild.bin";
  ASSERT_EQ(sim().Ctl({"backup", file.string()}).status, 0);
  SettingsImage image{};
  KeyTable table{};
  ASSERT_TRUE(ReadConfigurationFile(file, image, table));
  // Every lighting field is set outside the range that the refusal message names for it, together
  // with report rate 4 and response time 0.
  image.lighting = {.effect = 0, .speed = 200, .brightness = 255, .colour = 0, .direction = 9};
  image.report_rate = 4;
  image.response_time = 0;
  ASSERT_TRUE(WriteConfigurationFile(DataDir(sim().scratch()), file, image, table));

  const std::size_t before = sim().TraceLines().size();
  const auto refused = sim().Ctl({"apply", file.string()});
  EXPECT_EQ(refused.status, 2);
  // The refusal must name each bad value with its accepted range and point to --force.
  for (const char* named : {"report rate 4 (takes 0..3)", "response time 0 (takes 1..10)",
                            "effect 0 (takes 1..6, 10..16, 51..55)", "speed 200 (takes 0..9)",
                            "brightness 255 (takes 0..50)", "colour 0 (takes 1..8)",
                            "direction 9 (takes 1..4)", "--force"}) {
    EXPECT_NE(refused.err.find(named), std::string::npos) << named << "\n" << refused.err;
  }
  EXPECT_EQ(sim().TraceLines().size(), before) << "nothing is sent";

  // With --force, the same out-of-range file is sent and stored as given.
  const auto forced = sim().Ctl({"apply", "--force", file.string()});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(sim().Memory().lighting, image.lighting);
  EXPECT_EQ(sim().Memory().report_rate, 4);
}

TEST_F(Cli, AKeyboardUnpluggedWhileItConfirmsIsSaidToBeDisconnected) {
  sim().Control("silent on");  // the confirmation wait runs its full second
  simtest::RunResult result;
  std::thread run([&] { result = sim().Ctl({"set", "report-rate", "1"}); });
  // The wait begins right after the lighting frame opens.
  bool opened = false;
  for (int i = 0; i < 500 && !opened; ++i) {
    for (const std::string& line : sim().TraceLines()) {
      if (line.find("SET_FEATURE 00 08 01 ") != std::string::npos) opened = true;
    }
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sim().Control("unplug");
  run.join();
  // The assertion comes after join, so the thread is always joined before the test can stop here.
  ASSERT_TRUE(opened);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("the keyboard was disconnected"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find((sim().mount() / "dev/hidraw1").string()), std::string::npos)
      << result.err;
  // The disconnection must be reported, naming the listener node, instead of the timeout message.
  EXPECT_EQ(result.err.find("did not confirm"), std::string::npos) << result.err;
}

TEST(SimState, TheTraceIsNeverTheStateFile) {
  VANTOR_REQUIRE_FUSE();
  const TempDir temp("vantor-state");
  const fs::path state = temp.path() / "flash.bin";
  // The state file is filled with a full settings image's worth of bytes, so its size is valid and
  // any refusal can only come from the path clash.
  std::ofstream(state, std::ios::binary) << std::string(kSettingsImageSize, '\x01');
  fs::create_directory(temp.path() / "mnt");
  const auto result = simtest::RunProgram(
      {VANTOR_SIM_PATH, (temp.path() / "mnt").string(), "--state", state.string(), "--trace",
       (temp.path() / "." / "flash.bin").string()},
      temp.path());
  // The clash is refused with status 2 before anything is written or mounted.
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("same file"), std::string::npos) << result.err;
  EXPECT_EQ(fs::file_size(state), kSettingsImageSize);
  EXPECT_FALSE(simtest::IsMountPoint(temp.path() / "mnt"));
}

TEST(SimState, MemorySurvivesARestartAndABadStateFileIsRefused) {
  VANTOR_REQUIRE_FUSE();
  const TempDir temp("vantor-state");
  const fs::path state = temp.path() / "flash.bin";
  {
    SimKeyboard sim({"--state", state.string()});
    ASSERT_TRUE(sim.Started()) << sim.error();
    ASSERT_EQ(sim.Ctl({"set", "lighting", "--brightness", "9"}).status, 0);
    EXPECT_TRUE(sim.Stop());
    // Stopping the simulator writes its memory to the state file at full image size, and the
    // restart reads it back.
    EXPECT_EQ(fs::file_size(state), kSettingsImageSize);
    ASSERT_TRUE(sim.Restart({"--state", state.string()})) << sim.error();
    EXPECT_EQ(sim.Memory().lighting.brightness, 9);
  }
  // The state file is cut down to the 5 bytes of "short", which the simulator must refuse to start
  // from, leaving the file as it is.
  std::ofstream(state, std::ios::binary | std::ios::trunc) << "short";
  SimKeyboard bad({"--state", state.string()});
  EXPECT_FALSE(bad.Started());
  EXPECT_NE(bad.error().find("not a settings image"), std::string::npos) << bad.error();
  EXPECT_EQ(fs::file_size(state), 5u);  // left as it was
}

// ---- Editing as the window does ---------------------------------------------------

namespace cli_edits {

SettingsImage FilesImage(const fs::path& data) {
  SettingsImage image{};
  KeyTable table{};
  // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a function that
  // returns a value. On failure, a zeroed image is returned.
  EXPECT_TRUE(ReadConfigurationFile(data / "keymap.bin", image, table));
  return image;
}

}  // namespace cli_edits

TEST_F(Cli, KeySetSendsOnlyTheKeysRegionsAndKeepsTheFilesWithTheKeyboard) {
  const fs::path data = sim().scratch() / "ctl-data";
  const SettingsImage before = sim().Memory();
  std::size_t from = sim().TraceLines().size();
  auto result = sim().Ctl({"key", "set", "caps", "key:LCtrl"});
  ASSERT_EQ(result.status, 0) << result.err;
  SettingsImage after = sim().Memory();
  // Index 62 is the Caps key in this image's key matrix.
  const int caps = 62;
  EXPECT_EQ(MatrixEntry(after, caps), (KeyAction{0, 0, 0xE0, 0}));
  // Nothing but the key matrix changed on the keyboard (the read's opening
  // command sets game mode, as every read of the keyboard does).
  SettingsImage unchanged = after;
  // The matrix and game mode are copied back from before, so the equality proves nothing else on
  // the keyboard changed.
  unchanged.key_matrix = before.key_matrix;
  unchanged.game_mode = before.game_mode;
  EXPECT_EQ(sim::TravellingFields(unchanged), sim::TravellingFields(before));
  EXPECT_FALSE(Changes(Since(sim().TraceLines(), from)).empty());
  // keymap.bin holds what the keyboard holds, and the key's record.
  EXPECT_EQ(sim::TravellingFields(cli_edits::FilesImage(data)), sim::TravellingFields(after));
  result = sim().Ctl({"key", "show", "Caps"});
  EXPECT_EQ(result.out, "Caps\tkey:LCtrl\tenabled\n");

  // The same again sends nothing; disabling sends the bitmap only.
  from = sim().TraceLines().size();
  // Key names and key values are matched without regard to case, so this repeats the earlier edit
  // and must send nothing.
  ASSERT_EQ(sim().Ctl({"key", "set", "CAPS", "key:lctrl"}).status, 0);
  EXPECT_TRUE(Changes(Since(sim().TraceLines(), from)).empty());
  // "#62" names the same key by index. Disabling it must change only the key bitmap.
  ASSERT_EQ(sim().Ctl({"key", "set", "#62", "key:LCtrl", "--disable"}).status, 0);
  unchanged = sim().Memory();
  EXPECT_FALSE(KeyEnabled(unchanged, caps));
  unchanged.key_bitmap = after.key_bitmap;
  EXPECT_EQ(sim::TravellingFields(unchanged), sim::TravellingFields(after));
}

TEST_F(Cli, BadEditsChangeNothingAndSayWhatIsWrong) {
  const fs::path data = sim().scratch() / "ctl-data";
  // This first edit creates the files, so the test can compare them afterwards.
  ASSERT_EQ(sim().Ctl({"key", "set", "F1", "key:B"}).status, 0);
  const SettingsImage files = cli_edits::FilesImage(data);
  const std::size_t before = sim().TraceLines().size();
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Each case must exit 2 with a message containing its phrase. "plain decimal" covers numbers
  // written with a leading zero, a plus sign or a 0x prefix.
  const Case cases[] = {
      {{"key", "set", "Cpas", "key:B"}, "did you mean Caps"},
      {{"key", "set", "F1", "combo:A+B+C+D"}, "at most 3 keys"},
      {{"key", "set", "F1", "macro:Nothing"}, "no macro"},
      {{"key", "set", "F1", "sound:/no/such/file.mp3"}, "does not exist"},
      {{"key", "set", "Fn", "key:B"}, "cannot be given another action"},
      {{"key", "set", "F1"}, "usage"},
      {{"macro", "rename", "Nothing", "X"}, "no macro"},
      {{"macro", "import", "/no/such/macro.txt"}, "cannot read"},
      {{"profile", "load", "Nothing"}, "no profile"},
      {{"set", "lighting", "--brightness", "010"}, "plain decimal"},
      {{"set", "lighting", "--speed", "+3"}, "plain decimal"},
      {{"set", "report-rate", "0x2"}, "plain decimal"},
      {{"set", "lighting", "--direction", "04"}, "plain decimal"},
      {{"set", "lighting", "--effect", "Wavy"}, "did you mean Wave"},
  };
  for (const Case& c : cases) {
    const auto result = sim().Ctl(c.args);
    EXPECT_EQ(result.status, 2) << ::testing::PrintToString(c.args) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
  // No bad edit sent any change, and the files still hold the image from the first edit.
  EXPECT_TRUE(Changes(Since(sim().TraceLines(), before)).empty());
  EXPECT_EQ(cli_edits::FilesImage(data), files);
}

TEST_F(Cli, WithoutSendingOrWithoutAKeyboardTheEditIsKeptInTheFiles) {
  const fs::path data = sim().scratch() / "ctl-data";
  std::size_t before = sim().TraceLines().size();
  // With --no-send, the edit goes to the files without even reading the keyboard, so the trace
  // stays the same length.
  auto result = sim().Ctl({"--no-send", "key", "set", "F2", "key:B"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sim().TraceLines().size(), before) << "the keyboard is not even read";
  EXPECT_EQ(sim().Ctl({"--no-send", "key", "show", "F2"}).out, "F2\tkey:B\tenabled\n");
  // The keyboard's entry for index 2 now differs from the one in the files.
  EXPECT_NE(MatrixEntry(sim().Memory(), 2), MatrixEntry(cli_edits::FilesImage(data), 2));

  sim().Control("unplug");
  // Without the keyboard, the edit exits with status 1, but the files still take it.
  result = sim().Ctl({"key", "set", "F3", "key:C"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("kept in the files but was not sent: no keyboard connected"), std::string::npos);
  EXPECT_EQ(sim().Ctl({"--no-send", "key", "show", "F3"}).out, "F3\tkey:C\tenabled\n");
  sim().Control("plug");
  // The next edit with the keyboard sends the key table's keys as they stand.
  ASSERT_EQ(sim().Ctl({"set", "report-rate", "1"}).status, 0);
  EXPECT_EQ(sim().Memory().report_rate, 1);
}

TEST_F(Cli, MacrosAndProfilesFromTheCommandLine) {
  const fs::path burst = sim().scratch() / "burst.txt";
  const std::string text = "name: Burst\nloop: 3\nrecord-delay: off\ndown LCtrl\ndown C\ndelay 20\nup C\nup LCtrl\n";
  std::ofstream(burst) << text;
  ASSERT_EQ(sim().Ctl({"macro", "import", burst.string()}).status, 0);
  // Showing the macro must reproduce the imported text exactly.
  EXPECT_EQ(sim().Ctl({"macro", "show", "#0"}).out, text);
  EXPECT_EQ(sim().Ctl({"macro", "new"}).out, "Macro_001\n");
  ASSERT_EQ(sim().Ctl({"key", "set", "F1", "macro:Burst"}).status, 0);
  const SettingsImage memory = sim().Memory();
  // The key refers to macro slot 0, where Burst was stored.
  EXPECT_EQ(MatrixEntry(memory, 1), KeyAction::Macro(0));
  EXPECT_EQ(memory.macro_slots[0][1], 3) << "the loop count, big-endian";

  // Six profiles can be made, named Profile_1 to Profile_6 in order, and a seventh is refused with
  // status 2.
  for (int i = 1; i <= 6; ++i) {
    const auto made = sim().Ctl({"profile", "new"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "Profile_" + std::to_string(i) + "\n");
  }
  auto result = sim().Ctl({"profile", "new"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("Only Create Six Profile mostly"), std::string::npos);
  // A new profile holds zeros, which the keyboard takes none of.
  result = sim().Ctl({"profile", "load", "Profile_1"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("save a configuration into it first"), std::string::npos) << result.err;

  // Profile names are matched without regard to case. Loading the profile brings back the
  // brightness held at the time it was saved.
  ASSERT_EQ(sim().Ctl({"profile", "save", "profile_1"}).status, 0);
  ASSERT_EQ(sim().Ctl({"set", "lighting", "--brightness", "7"}).status, 0);
  ASSERT_EQ(sim().Ctl({"profile", "load", "Profile_1"}).status, 0);
  EXPECT_EQ(sim().Memory().lighting.brightness, memory.lighting.brightness);
  ASSERT_EQ(sim().Ctl({"profile", "rename", "Profile_1", "Gaming"}).status, 0);
  for (const char* name : {"Profile_2", "Profile_3", "Profile_4", "Profile_5", "Profile_6"})
    ASSERT_EQ(sim().Ctl({"--yes", "profile", "delete", name}).status, 0);
  EXPECT_EQ(sim().Ctl({"profile", "list"}).out, "Gaming\n");
  // The last remaining profile cannot be deleted.
  result = sim().Ctl({"--yes", "profile", "delete", "Gaming"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("Please keep a profile"), std::string::npos);
}

TEST_F(Cli, AnExportedConfigurationImportedElsewhereGivesTheSameKeyboard) {
  // Several kinds of key action and a named lighting effect are set before exporting, so the round
  // trip carries all of them.
  ASSERT_EQ(sim().Ctl({"key", "set", "Caps", "key:LCtrl"}).status, 0);
  ASSERT_EQ(sim().Ctl({"key", "set", "Numpad Enter", "combo:LCtrl+Plus"}).status, 0);
  ASSERT_EQ(sim().Ctl({"key", "set", "F12", "disable"}).status, 0);
  ASSERT_EQ(sim().Ctl({"set", "lighting", "--effect", "DIY3", "--speed", "2"}).status, 0);
  const fs::path file = sim().scratch() / "tarvos.json";
  ASSERT_EQ(sim().Ctl({"export", file.string()}).status, 0);

  SimKeyboard other;
  ASSERT_TRUE(other.Started()) << other.error();
  const auto imported = other.Ctl({"import", file.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // A second, independent simulator must end up with the same travelling fields.
  EXPECT_EQ(sim::TravellingFields(other.Memory()), sim::TravellingFields(sim().Memory()));
  const fs::path again = other.scratch() / "again.json";
  ASSERT_EQ(other.Ctl({"export", again.string()}).status, 0);
  std::ifstream a(file), b(again);
  // Exporting again from the second simulator must produce a file identical to the first export.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}
}  // namespace
}  // namespace vantor
