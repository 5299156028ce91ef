// vantorctl: everything the window edits, from the command line, through the
// same device link, the same edits and the same files as the application.
//
// Exit status: 0 done; 1 a keyboard or file failure, or an edit kept in the
// files but not sent; 2 the command line or its input was wrong (nothing
// changed); 3 busy: another program holds the keyboard, or the running
// Vantor cannot take the request now.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <span>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "commands/config_json.h"
#include "commands/edits.h"
#include "commands/requests.h"
#include "commands/working_configuration.h"
#include "format/lighting.h"
#include "format/text.h"
#include "keys/catalogue.h"
#include "keys/key_actions.h"
#include "keys/key_names.h"
#include "macros/macro_text.h"
#include "platform/linux/connection.h"
#include "platform/linux/data_dir.h"
#include "platform/linux/lock_holder.h"
#include "platform/linux/runtime_dir.h"
#include "platform/linux/discovery.h"
#include "platform/linux/durable_file_writer.h"
#include "platform/linux/instance_client.h"
#include "platform/linux/sysroot.h"
#include "platform/linux/timer_slack.h"
#include "platform/linux/trace_file.h"
#include "store/files.h"
#include "store/macro_file.h"
#include "store/profiles.h"

namespace vantor::cli {
namespace {

namespace fs = std::filesystem;
using hidraw::Connection;

// Fail, Busy and Usage return the last three statuses. AskRunningVantor instead passes on whatever
// status the running Vantor answers with.
constexpr int kExitOk = 0;
constexpr int kExitDevice = 1;
constexpr int kExitUsage = 2;
constexpr int kExitBusy = 3;

// Printed on standard output for the program's --help. When no command is given, Main prints it on
// standard error and returns kExitUsage.
constexpr const char* kMainHelp =
    "Usage: vantorctl [OPTIONS] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  list                  the keyboards found, their nodes and firmware\n"
    "  dump [--json]         everything the keyboard holds\n"
    "  apply FILE [--force]  send a keymap.bin or profile, only what differs\n"
    "  set WHAT VALUE...     change one setting (see vantorctl set --help)\n"
    "  backup FILE           save the keyboard's settings as a keymap.bin file\n"
    "  reset                 restore the keyboard's factory settings\n"
    "  key list|show|set     what each key does (see vantorctl key --help)\n"
    "  macro list|show|new|rename|delete|export|import\n"
    "                        the macros (see vantorctl macro --help)\n"
    "  profile list|new|copy|save|load|rename|delete\n"
    "                        the profiles (see vantorctl profile --help)\n"
    "  export [FILE|-] [--all]  the whole configuration as JSON\n"
    "  import FILE           a configuration exported before, checked whole, then applied\n"
    "\n"
    "Options:\n"
    "  --sysroot DIR         look for the keyboard under DIR (default $VANTOR_SYSROOT or /)\n"
    "  --data-dir DIR        the data folder (default: the one vantor uses: beside the\n"
    "                        vantor executable when it may write there, else\n"
    "                        $XDG_CONFIG_HOME/vantor/)\n"
    "  --no-send             edit the files only; the keyboard is neither read nor sent to\n"
    "  --trace FILE          write every transfer to FILE\n"
    "  --version             the program's version\n"
    "  --help                this text; COMMAND --help for a command\n"
    "\n"
    "An edit works as the window does: the keyboard is read over keymap.bin, the\n"
    "edit made, only what changed sent, and keymap.bin, MacroDefine.bin and the\n"
    "profiles written. Numbers are plain decimal.\n"
    "\n"
    "While vantor runs for the user, an edit is made by it, as if in its window.\n"
    "\n"
    "Exit status: 0 done; 1 keyboard or file failure, or an edit kept in the files\n"
    "but not sent; 2 bad usage or input, nothing changed; 3 busy: another program\n"
    "holds the keyboard, or the running Vantor cannot take the request now.\n";

// The keys are the top-level command names. Each command CommandLine adds has an entry, and a new
// command needs one too, because make_help uses find's result without checking it.
const std::map<std::string, const char*, std::less<>> kCommandHelp = {
    {"list", "usage: vantorctl list\n\nLists the keyboards found with their command and listener\n"
             "nodes and firmware version.\n"},
    {"dump", "usage: vantorctl dump [--json]\n\nReads everything from the keyboard and prints "
             "the lighting,\noptions, palette, every key's matrix entry and enabled state, and "
             "the\nmacro slots and colour tables that are not empty.\n"},
    {"apply", "usage: vantorctl apply FILE [--force]\n\nReads the keyboard, then sends the "
              "settings image of FILE (a keymap.bin\nor profile; its first 10056 bytes), only the "
              "parts that differ. A file\nwith lighting or option values the keyboard does not "
              "take is refused\n(nothing is sent) unless --force is given.\n"},
    {"set",
     "usage: vantorctl set lighting [--effect N|NAME] [--speed 0..9] [--brightness 0..50]\n"
     "                              [--colour 1..8] [--direction 1..4]\n"
     "       vantorctl set game-mode on|off\n"
     "       vantorctl set win-lock on|off\n"
     "       vantorctl set response-time MS      (2, 4, ... 20)\n"
     "       vantorctl set report-rate 0..3\n"
     "\nReads the keyboard, changes the one setting and sends it. Effects: 1 Static,\n"
     "2 Breathing, 3 Wave, 4 Reactive, 5 Sidewinder, 6 Ripple, 10 Raindrop, 11 Vortex,\n"
     "12 Spotlight, 13 Radar, 14 Running water run mode, 15 Running mold, 16 Shade mold,\n"
     "51..55 DIY1..DIY5. Directions: 1 left, 2 right, 3 top, 4 bottom.\n"},
    {"backup", "usage: vantorctl backup FILE\n\nReads everything from the keyboard and writes it "
               "to FILE in the keymap.bin\nlayout (the file is replaced in one step).\n"},
    {"reset", "usage: vantorctl reset\n\nRestores the keyboard's factory settings; the key table is cleared\n"
              "and keymap.bin written with what the keyboard then holds.\n"},
    {"key",
     "usage: vantorctl key list\n"
     "       vantorctl key show KEY\n"
     "       vantorctl key set KEY ACTION [--disable]\n"
     "\nKEY is a key's name as key list prints it (\"Caps\", \"Numpad Enter\"), or #N with N\n"
     "its index from 0; case, spaces, '-' and '_' do not matter. ACTION is one of:\n"
     "  key:NAME              a single key (key:B, key:Esc, key:LCtrl, key:Volume UP)\n"
     "  combo:A+B[+C]         a combination of up to three keys (\"+\" is Plus)\n"
     "  function:NAME         a basic function (function:Search, function:Play/Pause)\n"
     "  macro:NAME, macro:#N  a macro of the macro list\n"
     "  sound:PATH  startup:PATH  file:PATH  folder:PATH\n"
     "                        what the program does when the key is pressed\n"
     "  default               the key's factory action (and the key enabled)\n"
     "  disable               the factory action, the key disabled\n"
     "--disable gives the action and disables the key. key list prints actions in\n"
     "the same words.\n"},
    {"macro",
     "usage: vantorctl macro list\n"
     "       vantorctl macro show M | export M [FILE]\n"
     "       vantorctl macro new [NAME] | rename M NAME | delete M\n"
     "       vantorctl macro import FILE\n"
     "\nM is a macro's name or #N, N from 0. show and export print a macro in its\n"
     "text form and import reads it (it replaces the macro of the same name, or is\n"
     "added):\n"
     "  name: Burst\n  loop: 3\n  record-delay: off\n  down LCtrl\n  down C\n  delay 20\n  up C\n  up LCtrl\n"
     "Each step may follow a delay line, the wait before it (0..60000 ms).\n"},
    {"profile",
     "usage: vantorctl profile list | new | copy P | save P | load P | rename P NAME\n"
     "       vantorctl [--yes] profile delete P\n"
     "\nP is a profile's name or #N. save writes the working configuration into P;\n"
     "load takes P into the working configuration and sends what changed. delete\n"
     "asks first on a terminal (--yes answers it).\n"},
    {"export",
     "usage: vantorctl export [FILE|-] [--all]\n\nWrites the working configuration as JSON (to standard output without FILE):\n"
     "lighting (effect by name, speed, brightness, colour, direction, palette, the DIY\n"
     "layouts per key), options, every key's action in the words of key set (only those\n"
     "that differ from the factory, unless --all), the macros in their text form.\n"},
    {"import",
     "usage: vantorctl import FILE\n\nChecks the whole file first (each error with its JSON path; nothing changes\n"
     "on an error), then applies it in one step: what it names replaces what the\n"
     "configuration holds, keys it does not name get their factory action.\n"},
    {"names", "usage: vantorctl names keys|effects|profiles|macros|actions\n\nOne name a line, for completion.\n"},
};

// Every help request prints our own text: the program's, or its command's
// (the settings of `set` share one).
class HelpText : public CLI::FormatterBase {
 public:
  // Climbs to the top-level command. From `set lighting` or `key show` it stops at `set` or `key`,
  // whose parent is the root app. The root has no parent and gets kMainHelp.
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    while (app->get_parent() != nullptr && app->get_parent()->get_parent() != nullptr) {
      app = app->get_parent();
    }
    if (app->get_parent() == nullptr) return kMainHelp;
    return kCommandHelp.find(app->get_name())->second;
  }
};

// A command line that is wrong: said before anything is opened or sent.
struct UsageError {
  std::string text;
};

// Fail, Busy and Usage write the message after the program's prefix on standard error and return
// the matching status, so a command can end with `return Fail(...)`.
int Fail(const std::string& message) {
  std::cerr << "vantorctl: " << message << "\n";
  return kExitDevice;
}

int Busy(const std::string& message) {
  std::cerr << "vantorctl: " << message << "\n";
  return kExitBusy;
}

int Usage(const std::string& message) {
  std::cerr << "vantorctl: " << message << "\n(vantorctl --help for help)\n";
  return kExitUsage;
}

// ---- What the command line asks for ---------------------------------------------

struct LightingOptions {
  // Kept as the words given; SettingRequest passes only those present to the edit, which parses
  // and checks them.
  std::optional<std::string> effect, speed, brightness, colour, direction;
  bool Any() const { return effect || speed || brightness || colour || direction; }
};

// CommandLine binds each option and argument to a field here by reference, so the Request must
// outlive the parse; Main keeps both in the same scope.
struct Request {
  std::string sysroot;
  std::string trace;
  std::optional<std::string> data_dir;
  bool no_send = false;
  bool yes = false;      // profile delete
  bool json = false;     // dump
  // Shared by apply, backup, import and export; Main also compares it with --trace before anything
  // is created.
  std::string file;      // apply, backup, macro import/export
  bool force = false;    // apply
  LightingOptions lighting;  // set lighting
  std::string value;     // set game-mode / win-lock / response-time / report-rate
  // One vector serves every verb, since a parse chooses exactly one. Words checks how many words
  // the chosen verb received.
  std::vector<std::string> args;  // key, macro, profile and names arguments
  bool disable = false;  // key set --disable
  bool all_keys = false;  // export --all
};

// The command line's options and arguments, one subcommand per command.
class CommandLine {
 public:
  explicit CommandLine(Request& r) {
    app_.formatter(std::make_shared<HelpText>());
    // The global options stay bound to the same Request fields when given after a command.
    app_.fallthrough();  // the program's options also after the command
    app_.set_version_flag("--version", "vantorctl " VANTOR_VERSION);
    app_.add_option("--sysroot", r.sysroot);
    app_.add_option("--trace", r.trace);
    app_.add_option("--data-dir", r.data_dir);
    app_.add_flag("--no-send", r.no_send);
    app_.add_flag("--yes", r.yes);

    app_.add_subcommand("list");
    app_.add_subcommand("dump")->add_flag("--json", r.json);
    CLI::App* apply = app_.add_subcommand("apply");
    apply->add_option("FILE", r.file)->required();
    apply->add_flag("--force", r.force);
    app_.add_subcommand("backup")->add_option("FILE", r.file)->required();
    app_.add_subcommand("reset");

    CLI::App* set = app_.add_subcommand("set");
    // Exactly one setting. Without one the parse throws, and Main turns that into "set needs
    // WHAT".
    set->require_subcommand(1);
    CLI::App* lighting = set->add_subcommand("lighting");
    lighting->add_option("--effect", r.lighting.effect);
    lighting->add_option("--speed", r.lighting.speed);
    lighting->add_option("--brightness", r.lighting.brightness);
    // Both spellings fill the same field.
    lighting->add_option("--colour,--color", r.lighting.colour);
    lighting->add_option("--direction", r.lighting.direction);
    // The four plain settings share r.value, which stays unambiguous because only one of them can
    // be chosen.
    for (const char* name : {"game-mode", "win-lock", "response-time", "report-rate"}) {
      set->add_subcommand(name)->add_option("VALUE", r.value)->required();
    }

    // key, macro, profile, names: a verb and its words.
    const auto group = [&](const char* name, std::initializer_list<const char*> verbs) {
      CLI::App* command = app_.add_subcommand(name);
      command->require_subcommand(1);
      for (const char* verb : verbs) command->add_subcommand(verb)->add_option("ARGS", r.args);
      return command;
    };
    group("key", {"list", "show", "set"})->get_subcommand("set")->add_flag("--disable", r.disable);
    group("macro", {"list", "show", "new", "rename", "delete", "export", "import"});
    group("profile", {"list", "new", "copy", "save", "load", "rename", "delete"});
    // The empty group keeps `names` out of CLI11's own subcommand listings. Completion calls it by
    // name.
    group("names", {"keys", "effects", "profiles", "macros", "actions"})->group("");  // for completion
    CLI::App* exporting = app_.add_subcommand("export");
    // Optional: empty, or "-", sends the JSON to standard output.
    exporting->add_option("FILE", r.file);
    exporting->add_flag("--all", r.all_keys);
    app_.add_subcommand("import")->add_option("FILE", r.file)->required();
  }

  // Throws CLI::ParseError (CLI::CallForHelp for --help).
  void Parse(int argc, char** argv) { app_.parse(argc, argv); }
  // Goes through the HelpText formatter, so it returns the program's text or the command's text.
  std::string Help() const { return app_.help(); }

  // The command and its verb ("" when none was given).
  std::string Command() const { return Name(&app_); }
  // The first chosen subcommand under the command, e.g. "lighting" for `set lighting`. Main also
  // reads it after a failed parse to choose its message.
  std::string Setting() const {
    const auto chosen = app_.get_subcommands();
    return chosen.empty() ? std::string() : Name(chosen.front());
  }

 private:
  // The first subcommand chosen under `app`, or "" when none was.
  static std::string Name(const CLI::App* app) {
    const auto chosen = app->get_subcommands();
    return chosen.empty() ? std::string() : chosen.front()->get_name();
  }

  CLI::App app_{"vantorctl", "vantorctl"};
};

// ---- A session with the keyboard ----------------------------------------------

// The keyboard, opened and held (its lock taken) for the whole command, so
// that no other program's transfers come between the command's operations.
class Session {
 public:
  // The trace hook is passed only when the trace file is open; otherwise an empty TraceFn is
  // passed.
  Session(const fs::path& sysroot, TraceFile& trace)
      : connection_(sysroot, {}, trace.IsOpen() ? trace.Hook() : TraceFn()) {}
  ~Session() {
    // Release runs only if Open both opened the connection and reserved the link, so a failed Open
    // leaves nothing to release.
    if (held_) connection_.link().Release();
  }

  Status Open(Connection::Listening listening) {
    Status status = connection_.Open(listening);
    // The link is reserved only after the connection opens. held_ records whether both steps
    // succeeded.
    if (status) status = connection_.link().Reserve();
    held_ = status.ok;
    return status;
  }
  Connection& connection() { return connection_; }
  DeviceLink& link() { return connection_.link(); }

  // Read all into the state and take it as the device copy.
  Status ReadKeyboard(ConfigState& state) {
    // TakeDeviceCopy runs only after a complete read, so a failed read never becomes the device
    // copy.
    Status status = link().ReadAll(state.image);
    if (status) state.TakeDeviceCopy();
    return status;
  }

 private:
  Connection connection_;
  bool held_ = false;
};

// ---- Commands -------------------------------------------------------------------

int List(const fs::path& sysroot, TraceFile& trace) {
  // Needs no Session. For each keyboard it opens that keyboard's own command node and reserves a
  // link only to ask the firmware version, then releases it before the next keyboard. The listener
  // node is only printed.
  const auto keyboards = hidraw::GroupKeyboards(hidraw::ListHidrawNodes(sysroot));
  // No keyboard at all is a device failure, status 1.
  if (keyboards.empty()) return Fail(kNoKeyboardError);
  for (const auto& keyboard : keyboards) {
    const hidraw::HidrawNode* command = keyboard.Command();
    const hidraw::HidrawNode* listener = keyboard.Listener();
    char id[16];
    // The product id as four lowercase hex digits after the fixed prefix; product 0x1a2b gives
    // "04d9:1a2b".
    std::snprintf(id, sizeof id, "04d9:%04x", keyboard.product);
    std::cout << id << "  command " << (command ? command->device_node.string() : "(none)")
              << "  listener " << (listener ? listener->device_node.string() : "(none)");
    std::string firmware = "unknown";
    if (command) {
      hidraw::OpenedNode opened = hidraw::OpenFirst(keyboard.nodes, hidraw::NodeRole::kCommand);
      hidraw::HidrawTransport transport;
      // A node that failed to open becomes a failed Status carrying the open failure's
      // description, so the firmware line can show why.
      Status status = opened.status == hidraw::OpenStatus::kOpened
                          ? transport.AdoptCommand(std::move(opened.fd), opened.path)
                          : Status::Failed(DescribeOpenFailure(opened, hidraw::NodeRole::kCommand));
      SleepingPacer pacer;
      DeviceLink link(transport, pacer);
      if (trace.IsOpen()) link.SetTrace(trace.Hook());
      if (status) status = link.Reserve();
      FirmwareVersion version;
      // A failed version query after a good open and reserve leaves "unknown" with no reason. Only
      // an open or reserve failure adds its reason in parentheses.
      if (status && link.GetDeviceInfo(version) == IoStatus::kOk) {
        firmware = std::to_string(version.major) + "." + std::to_string(version.minor);
      } else if (!status) {
        firmware = "unknown (" + status.error + ")";
      }
      link.Release();
    }
    std::cout << "  firmware " << firmware << "\n";
  }
  return kExitOk;
}

// `data_dir`: where the key table and the macros are (empty: the JSON goes
// without their words).
int Dump(Session& session, bool json, const fs::path& data_dir) {
  // Dump only reads, so a missing listener does not stop it.
  if (Status s = session.Open(Connection::Listening::kIfPresent); !s) return Fail(s.error);
  SettingsImage image{};
  DeviceDescription device;
  device.command = session.connection().transport().command_path();
  device.listener = session.connection().transport().listener_path();
  // A failed info query is not fatal: firmware_known records it for the description.
  device.firmware_known = session.link().GetDeviceInfo(device.firmware) == IoStatus::kOk;
  if (Status status = session.link().ReadAll(image); !status) return Fail(status.error);
  if (!json) {
    std::cout << DescribeText(image, device);
    return kExitOk;
  }
  // Words are added only for --json, with a data folder whose configuration loads. Otherwise the
  // JSON goes out without key actions and macros.
  std::optional<ConfigurationWords> words;
  if (!data_dir.empty()) {
    WorkingConfiguration configuration{DataDir(data_dir)};
    if (configuration.Load()) {
      // The keyboard's image replaces the loaded one, so each key action describes what the
      // keyboard holds, read with the key table and macros from the files.
      configuration.state().image = image;
      words.emplace();
      for (int key = 0; key < static_cast<int>(kKeyCount); ++key)
        words->key_actions.push_back(DescribeKeyAction(configuration.state(), configuration.macros(), key));
      const std::vector<std::u16string> names = MacroNames(configuration.macros());
      for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<std::string> lines;
        std::string text = FormatMacroText(configuration.macros()[i]);
        // Splits the macro text at each '\n'. "a\nb\n" gives "a" and "b". A last line without '\n'
        // is still kept, since end is npos and substr takes the rest.
        for (std::size_t start = 0; start < text.size();) {
          const std::size_t end = text.find('\n', start);
          lines.push_back(text.substr(start, end - start));
          start = end == std::string::npos ? text.size() : end + 1;
        }
        words->macros.push_back(lines);
      }
    }
  }
  std::cout << DescribeJson(image, device, words ? &*words : nullptr);
  return kExitOk;
}

// The settings image of an apply's file; a file that is not one is a usage
// error, read before anything is opened or sent.
SettingsImage ReadApplyFile(const fs::path& file) {
  // Only the settings image is used; the key table that ReadConfigurationFile fills is discarded.
  SettingsImage wanted{};
  KeyTable ignored{};
  std::size_t bytes = 0;
  if (Status read = ReadConfigurationFile(file, wanted, ignored, &bytes); !read) {
    // Thrown before the trace is created or the keyboard opened; Main turns it into status 2.
    throw UsageError{read.error};
  }
  // The file must hold at least a whole image. A 4096-byte file is refused with "holds 4096 bytes;
  // a settings image needs" and the size.
  if (bytes < kSettingsImageSize) {
    throw UsageError{Quoted(file) + " holds " + std::to_string(bytes) +
                     " bytes; a settings image needs " + std::to_string(kSettingsImageSize)};
  }
  return wanted;
}

// Values the keyboard does not take, said with what it takes; empty when none.
std::string OutOfRangeText(const fs::path& file, const SettingsImage& image) {
  const std::vector<OutOfRange> found = CheckRanges(image);
  if (found.empty()) return {};
  std::string text = Quoted(file) + " holds values the keyboard does not take:";
  // The first item follows a space and later ones follow ", ". This gives, e.g., "...do not take:
  // speed 12 (takes A), brightness 60 (takes B); nothing was sent...".
  for (std::size_t i = 0; i < found.size(); ++i) {
    text += (i ? ", " : " ") + std::string(found[i].field) + " " + std::to_string(found[i].value) +
            " (takes " + std::string(found[i].allowed) + ")";
  }
  return text + "; nothing was sent (--force sends it anyway)";
}

// The edit `set` asks for (its values are checked by the edit itself).
EditRequest SettingRequest(const std::string& setting, const Request& r) {
  // The words follow the table's order, not the command line's: `set lighting --colour 2 --speed
  // 3` gives {"set", {"lighting", "speed", "3", "colour", "2"}}.
  EditRequest request{"set", {setting}};
  if (setting == "lighting") {
    const LightingOptions& o = r.lighting;
    const std::pair<const char*, const std::optional<std::string>*> named[] = {
        {"effect", &o.effect}, {"speed", &o.speed}, {"brightness", &o.brightness},
        {"colour", &o.colour}, {"direction", &o.direction}};
    for (const auto& [name, value] : named) {
      if (*value) request.args.insert(request.args.end(), {name, **value});
    }
  } else {
    // A plain setting carries one pair, e.g. {"set", {"game-mode", "value", "on"}}.
    request.args.insert(request.args.end(), {"value", r.value});
  }
  return request;
}

int Backup(Session& session, const fs::path& file) {
  // Backup only reads, so the listener is optional.
  if (Status s = session.Open(Connection::Listening::kIfPresent); !s) return Fail(s.error);
  ConfigState state;
  if (Status status = session.ReadKeyboard(state); !status) return Fail(status.error);
  // The keyboard knows nothing of the key table: the file gets the default one.
  RestoreDefaultKeyCodes(state.key_table);
  // The file is written through a DataDir rooted at its own folder, or "." for a bare file name,
  // with a durable writer.
  const DataDir dir(file.has_parent_path() ? file.parent_path() : fs::path("."),
                    platform::DurableWriter());
  if (Status written = WriteConfigurationFile(dir, file, state.image, state.key_table); !written) {
    return Fail(written.error);
  }
  return kExitOk;
}

// ---- Editing the working configuration -------------------------------------------

// Where and how a command works.
struct Context {
  fs::path sysroot;
  TraceFile* trace = nullptr;
  // Empty for list, backup, and dump without --json, which use no configuration. dump --json keeps
  // it empty when no folder could be prepared.
  fs::path data_dir;
  fs::path program_dir;  // vantor's folder (whose data files a profile Save never writes over)
  bool no_send = false;
};

// The folder vantor itself uses, and vantor's folder: beside the vantor
// executable installed or built with this vantorctl (its own folder, or the
// build tree's src/app beside src/cli) when it may write there, else
// $XDG_CONFIG_HOME/vantor/.
std::pair<fs::path, fs::path> DefaultDataDir(const std::optional<std::string>& given) {
  // A folder given on the command line goes into the facts as well; ChooseDataDir then picks among
  // them.
  DataDirFacts facts = GatherDataDirFacts(given ? std::optional<fs::path>(*given) : std::nullopt);
  const fs::path own = facts.executable_dir;
  // Looks first in the executable's own folder, then in a sibling "app" folder; /b/src/cli tries
  // /b/src/cli, then /b/src/app. The first one holding a regular file "vantor" is taken, with
  // whether it can be written to and searched. With none found, the facts stay as gathered.
  for (const fs::path& candidate : {own, own.parent_path() / "app"}) {
    std::error_code ec;
    if (!own.empty() && fs::is_regular_file(candidate / "vantor", ec)) {
      facts.executable_dir = candidate;
      facts.executable_dir_writable = access(candidate.c_str(), W_OK | X_OK) == 0;
      break;
    }
  }
  const DataDirResult found = PrepareDataDir(ChooseDataDir(facts), facts.executable_dir);
  // A folder that cannot be prepared is a usage error, raised before anything is opened.
  if (!found.ok()) throw UsageError{found.problem};
  std::error_code ec;
  const fs::path absolute = fs::absolute(found.dir, ec);
  // First the data folder, made absolute and normalised, or as found when absolute fails. Second,
  // vantor's folder from the facts.
  return {ec ? found.dir : absolute.lexically_normal(), facts.executable_dir};
}

// A Vantor running for this user keeps the working configuration in its
// window and writes it when it closes: an edit made around it would be
// shown stale and then lost. Its process, when one runs.
std::optional<pid_t> RunningVantor() {
  std::string error;
  const std::optional<fs::path> runtime = FindPrivateRuntimeDir(error);
  if (!runtime) return std::nullopt;
  // A process counts only while it still runs. With no private runtime folder there is no lock to
  // hold, and the answer is none.
  for (const pid_t pid : ProcessesHolding(*runtime / "instance.lock")) {
    if (ProcessRuns(pid)) return pid;
  }
  return std::nullopt;
}

WorkingConfiguration LoadConfiguration(const Context& context) {
  WorkingConfiguration configuration(DataDir(context.data_dir, platform::DurableWriter()));
  // A configuration that cannot be loaded is a usage error, so nothing is opened or sent after it.
  if (Status loaded = configuration.Load(); !loaded) throw UsageError{loaded.error};
  return configuration;
}

// The working configuration as an edit would start from it: the files, and
// the keyboard's values over them when it can be read (a read-only command
// goes on with the files alone when it cannot).
WorkingConfiguration CurrentConfiguration(const Context& context) {
  WorkingConfiguration configuration = LoadConfiguration(context);
  if (context.no_send) return configuration;
  Session session(context.sysroot, *context.trace);
  // When the keyboard cannot be opened, the configuration comes from the files alone, and a
  // read-only command goes on.
  if (session.Open(Connection::Listening::kIfPresent)) {
    FirmwareVersion version;
    // A failed read may have left part of the keyboard's values in the configuration. Loading
    // again makes the result hold the files alone rather than a mix.
    if (!configuration.ReadKeyboard(session.link(), version)) configuration = LoadConfiguration(context);
  }
  return configuration;
}

// How long vantorctl waits for the running Vantor's answer (it may first
// wait for an operation on the keyboard, then send the edit).
constexpr std::chrono::seconds kInstancePatience{60};

// The edit carried out by the Vantor running for this user, as if made in its
// window.
int AskRunningVantor(const Context& context, const EditRequest& request, pid_t running) {
  // With --no-send only the files would change, and the running Vantor would write over them, so
  // the command is refused as busy.
  if (context.no_send) {
    return Busy("Vantor is running (process " + std::to_string(running) +
                ") and would write its configuration over an edit of the files alone");
  }
  std::string error;
  const std::optional<fs::path> runtime = FindPrivateRuntimeDir(error);
  // The edit and the data folder go as one request line over the instance socket. vantorctl waits
  // up to kInstancePatience for the answer line.
  const InstanceAnswer asked =
      AskInstance(runtime.value_or(fs::path()) / "instance.socket", RequestLine(request, context.data_dir),
                  kInstancePatience);
  // No answer line (no socket, timeout, refusal) is busy, with the reason AskInstance gave.
  if (!asked.line) return Busy("Vantor is running (process " + std::to_string(running) + ") but " + asked.error);
  const std::optional<Answer> answer = ParseAnswerLine(*asked.line);
  if (!answer) return Busy("the running Vantor answered with something else than an answer");
  // The answer's output is printed as is. Its error goes to standard error, with the help hint
  // only for a usage status. Its status becomes the exit status.
  std::cout << answer->out;
  if (!answer->error.empty()) {
    std::cerr << "vantorctl: " << answer->error << "\n";
    if (answer->status == kExitUsage) std::cerr << "(vantorctl --help for help)\n";
  }
  return answer->status;
}

// Runs the edit `request` names as the window would: a Vantor running for
// this user carries it out; else it is checked on a copy first (a refusal
// changes nothing), then the keyboard read over the files, the edit made,
// what changed sent, the files written.
int RunEdit(const Context& context, const EditRequest& request) {
  std::string error;
  // A request that names no edit, or names one wrongly, is a usage error before anything is
  // loaded.
  const std::optional<Edit> named = EditFor(request, context.program_dir, error);
  if (!named) return Usage(error);
  const Edit& edit = *named;
  // Checked after the edit is resolved, so a malformed request is refused here rather than sent to
  // the running Vantor.
  if (const std::optional<pid_t> running = RunningVantor()) return AskRunningVantor(context, request, *running);
  WorkingConfiguration configuration = LoadConfiguration(context);
  {
    // The edit runs first on a copy of the state and macros, so a refusal is reported before the
    // keyboard is opened. The copy is dropped at the closing brace.
    WorkingConfiguration trial(configuration.dir());
    trial.state() = configuration.state();
    trial.macros() = configuration.macros();
    if (const EditOutcome checked = edit(trial); !checked.ok) return Usage(checked.error);
  }

  std::optional<Session> session;
  std::string not_sent;
  if (!context.no_send) {
    session.emplace(context.sysroot, *context.trace);
    // A change is confirmed through the listener, so this open requires it.
    const Status opened = session->Open(Connection::Listening::kRequired);
    // Another program holds the keyboard: status 3, and the files are untouched.
    if (opened.busy()) return Busy(opened.error);
    if (opened) {
      FirmwareVersion version;
      // The keyboard's values go over the files before the edit. If that read fails, nothing is
      // edited or written.
      if (Status read = configuration.ReadKeyboard(session->link(), version); !read) {
        if (read.busy()) return Busy(read.error);
        return Fail(read.error + "; nothing was changed");
      }
    } else {
      // Any other open failure does not stop the edit. It is made on the files alone, and its
      // reason makes the command end with status 1.
      not_sent = opened.error;
      session.reset();
    }
  }

  const EditOutcome outcome = edit(configuration);
  if (!outcome.ok) return Usage(outcome.error);
  if (session) {
    // A failed send does not stop the write: the files keep the edit, and the reason is reported
    // last.
    if (Status sent = configuration.Send(session->link()); !sent) not_sent = sent.error;
  }
  // macros_changed tells Write whether the macro file has to be written as well.
  if (Status written = configuration.Write(outcome.macros_changed); !written) return Fail(written.error);
  if (outcome.after) {
    // The edit's follow-up step runs only after the files are written.
    if (Status done = outcome.after(configuration); !done) return Fail(done.error);
  }
  if (!outcome.said.empty()) std::cout << outcome.said << "\n";
  // What the edit said is printed first. Then the send failure turns a kept edit into status 1.
  if (!not_sent.empty()) return Fail("the change is kept in the files but was not sent: " + not_sent);
  return kExitOk;
}

// The factory reset, as the window's Return button does it: the keyboard
// reset and read back; whatever it did, the key table is cleared and
// keymap.bin written with what the keyboard then holds.
int Reset(const Context& context) {
  if (const std::optional<pid_t> running = RunningVantor()) {
    // Reset writes keymap.bin, which a running Vantor would later write over, so the command is
    // refused as busy.
    return Busy("Vantor is running (process " + std::to_string(*running) +
                ") and keeps the configuration: use its Return button, or close it first");
  }
  WorkingConfiguration configuration = LoadConfiguration(context);
  Session session(context.sysroot, *context.trace);
  if (Status s = session.Open(Connection::Listening::kIfPresent); !s) return s.busy() ? Busy(s.error) : Fail(s.error);
  // The reset gets the configuration's image, which the later write saves.
  const Status reset = session.link().FactoryResetCommands(configuration.state().image);
  // Busy returns before the key table is touched or a file is written.
  if (reset.busy()) return Busy(reset.error);
  KeyTable& table = configuration.state().key_table;
  // Whatever the reset's outcome, the key table is zeroed, then given its default codes, so keys
  // keep no custom action.
  std::ranges::fill(table.bytes(), Byte{0});
  RestoreDefaultKeyCodes(table);
  configuration.state().TakeDeviceCopy();
  if (Status written = configuration.Write(false); !written) return Fail(written.error);
  // keymap.bin is written before a reset failure is reported, so the files follow what the
  // keyboard then holds.
  return reset ? kExitOk : Fail(reset.error);
}

// ---- Keys, macros, profiles ---------------------------------------------------------

// The words of a command: exactly `count` of them (or between `least` and
// `count`), else a usage error.
void Words(const Request& r, const std::string& what, std::size_t least, std::size_t most) {
  // Both bounds are inclusive: `key show` with zero or two words throws "usage: vantorctl key show
  // KEY".
  if (r.args.size() < least || r.args.size() > most) throw UsageError{what};
}

int KeyCommand(const std::string& verb, const Request& r, const Context& context) {
  if (verb == "list") {
    Words(r, "key list takes no arguments", 0, 0);
    // Read-only: it shows the keyboard's values over the files when the keyboard can be read, else
    // the files.
    std::cout << KeyListText(CurrentConfiguration(context));
    return kExitOk;
  }
  if (verb == "show") {
    Words(r, "usage: vantorctl key show KEY", 1, 1);
    std::string error;
    const std::optional<std::string> shown = KeyShowText(CurrentConfiguration(context), r.args[0], error);
    if (!shown) return Usage(error);
    std::cout << *shown;
    return kExitOk;
  }
  Words(r, "usage: vantorctl key set KEY ACTION [--disable]", 2, 2);
  // A relative path means one from where the command was given.
  std::string action = r.args[1];
  // A relative path is made absolute from the current folder: "sound:beep.wav" run in /home/u
  // gives "sound:/home/u/beep.wav". A prefix with nothing after it, or with a path starting with
  // '/', is kept.
  for (const std::string_view prefix : {"sound:", "startup:", "file:", "folder:"}) {
    if (action.rfind(prefix, 0) == 0 && action.size() > prefix.size() && action[prefix.size()] != '/') {
      action = std::string(prefix) + fs::absolute(action.substr(prefix.size())).lexically_normal().string();
    }
  }
  // The third word is "disable" with --disable, otherwise empty.
  return RunEdit(context, {"key-set", {r.args[0], action, r.disable ? "disable" : ""}});
}

// A text file (standard input for "-"), refused when longer than `limit`.
std::string ReadTextFile(const std::string& name, std::size_t limit = 1 << 20) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (name != "-") {
    file.open(name, std::ios::binary);
    if (!file) throw UsageError{"cannot read " + Quoted(name)};
    in = &file;
  }
  // Reads up to limit + 1 bytes, so a text of exactly limit bytes passes and one more byte is
  // detected. The buffer takes its full size up front.
  std::string text(limit + 1, '\0');
  in->read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in->gcount()));
  if (text.size() > limit) throw UsageError{Quoted(name) + " is too long (at most " + std::to_string(limit) + " bytes)"};
  return text;
}

int MacroCommand(const std::string& verb, const Request& r, const Context& context) {
  if (verb == "list") {
    Words(r, "macro list takes no arguments", 0, 0);
    // Listed from the files only; the keyboard is not opened.
    std::cout << MacroListText(LoadConfiguration(context).macros());
    return kExitOk;
  }
  if (verb == "show" || verb == "export") {
    // export takes an optional FILE; show takes none.
    Words(r, "usage: vantorctl macro " + verb + " M" + (verb == "export" ? " [FILE]" : ""), 1,
          verb == "export" ? 2 : 1);
    const WorkingConfiguration configuration = LoadConfiguration(context);
    std::string error;
    const std::optional<int> index = MacroNamed(configuration.macros(), r.args[0], error);
    if (!index) return Usage(error);
    const std::string text = FormatMacroText(configuration.macros()[static_cast<std::size_t>(*index)]);
    // No FILE, or "-", prints the text instead of writing a file.
    if (r.args.size() == 1 || r.args[1] == "-") {
      std::cout << text;
      return kExitOk;
    }
    const fs::path file(r.args[1]);
    // A byte view of the text, without copying, for WriteFileAtomically.
    const std::span<const Byte> bytes(reinterpret_cast<const Byte*>(text.data()), text.size());
    if (Status written = WriteFileAtomically(file, {bytes}, platform::DurableWriter()); !written) {
      return Fail(written.error);
    }
    return kExitOk;
  }
  if (verb == "new") {
    Words(r, "usage: vantorctl macro new [NAME]", 0, 1);
    return RunEdit(context, {"macro-new", r.args});
  }
  if (verb == "rename") {
    Words(r, "usage: vantorctl macro rename M NAME", 2, 2);
    return RunEdit(context, {"macro-rename", r.args});
  }
  if (verb == "delete") {
    Words(r, "usage: vantorctl macro delete M", 1, 1);
    return RunEdit(context, {"macro-delete", r.args});
  }
  Words(r, "usage: vantorctl macro import FILE", 1, 1);
  // The whole text, read from the file or from standard input for "-", becomes the edit's only
  // word.
  return RunEdit(context, {"macro-import", {ReadTextFile(r.args[0])}});
}

// A profile folder command that touches neither the keyboard nor the working
// configuration.
int FolderCommand(const Context& context, const std::function<ProfileOutcome(ProfileFolder&)>& act,
                  const std::string& done) {
  ProfileFolder folder(DataDir(context.data_dir, platform::DurableWriter()), nullptr, context.program_dir);
  // The names from before the action; after new or copy, the names that were not there are the
  // profiles created.
  const std::vector<std::u16string> before = folder.Names();
  const ProfileOutcome outcome = act(folder);
  // An error is a file failure. A message, a refusal meant for the user, becomes a usage error
  // with its trailing newlines and spaces removed.
  if (!outcome.error.empty()) return Fail(outcome.error);
  if (outcome.message) {
    std::string text = outcome.message->text;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return Usage(text);
  }
  if (done == "new" || done == "copy") {
    for (const std::u16string& name : folder.Names()) {
      if (std::find(before.begin(), before.end(), name) == before.end()) std::cout << ToUtf8(name) << "\n";
    }
  }
  return kExitOk;
}

int ProfileCommand(const std::string& verb, const Request& r, const Context& context) {
  // Selects the profile given by name or #N. An unknown one throws UsageError, which Main turns
  // into status 2.
  const auto named = [&](ProfileFolder& folder) {
    std::string error;
    const std::optional<std::size_t> index = ProfileNamed(folder, r.args[0], error);
    if (!index) throw UsageError{error};
    folder.Select(index);
  };
  if (verb == "list") {
    Words(r, "profile list takes no arguments", 0, 0);
    ProfileFolder folder(DataDir(context.data_dir, platform::DurableWriter()), nullptr, context.program_dir);
    for (const std::u16string& name : folder.Names()) std::cout << ToUtf8(name) << "\n";
    return kExitOk;
  }
  if (verb == "new") {
    Words(r, "profile new takes no arguments", 0, 0);
    return FolderCommand(context, [](ProfileFolder& folder) { return folder.New(); }, verb);
  }
  if (verb == "copy") {
    Words(r, "usage: vantorctl profile copy P", 1, 1);
    return FolderCommand(context, [&](ProfileFolder& folder) { named(folder); return folder.Copy(); }, verb);
  }
  if (verb == "rename") {
    Words(r, "usage: vantorctl profile rename P NAME", 2, 2);
    return FolderCommand(context, [&](ProfileFolder& folder) {
      named(folder);
      // Set by named just before, so the selection is present here.
      const std::size_t index = *folder.Selection();
      ProfileOutcome outcome = folder.Rename(index, FromUtf8(r.args[1]));
      // The folder's generic failure text is replaced by one naming the refused name and the rules
      // it may break.
      if (outcome.message && outcome.message->text == kRenameFailedText) {
        outcome.message->text = "cannot rename the profile to \"" + r.args[1] +
                                "\" (a name that is taken, empty, too long, starting with '.' or holding '/')";
      }
      return outcome;
    }, verb);
  }
  if (verb == "delete") {
    Words(r, "usage: vantorctl profile delete P", 1, 1);
    return FolderCommand(context, [&](ProfileFolder& folder) {
      named(folder);
      // A deletion the folder refuses returns its message, which FolderCommand reports as a usage
      // error.
      if (std::optional<ProfileMessage> refused = folder.CheckDelete()) return ProfileOutcome{refused, {}, false};
      bool confirmed = r.yes;
      // On a terminal, only "y", "Y" or "yes" confirms. Anything else, an empty line included,
      // returns an empty outcome: nothing is deleted, and the status is 0.
      if (!confirmed && isatty(STDIN_FILENO)) {
        std::cerr << kDeleteProfileQuestion << " [y/N] " << std::flush;
        std::string answer;
        std::getline(std::cin, answer);
        confirmed = answer == "y" || answer == "Y" || answer == "yes";
      } else if (!confirmed) {
        confirmed = true;  // no terminal to ask on: the command line said so
      }
      if (!confirmed) return ProfileOutcome{};
      return folder.Delete(true);
    }, verb);
  }
  // The remaining verbs, save and load, change the working configuration and go through RunEdit as
  // "profile-save" and "profile-load".
  Words(r, "usage: vantorctl profile " + verb + " P", 1, 1);
  return RunEdit(context, {"profile-" + verb, r.args});
}

int Export(const Request& r, const Context& context) {
  // Exports the keyboard's values over the files when the keyboard can be read, else the files
  // alone.
  const std::string text = ExportConfiguration(CurrentConfiguration(context), r.all_keys);
  if (r.file.empty() || r.file == "-") {
    std::cout << text;
    return kExitOk;
  }
  const std::span<const Byte> bytes(reinterpret_cast<const Byte*>(text.data()), text.size());
  if (Status written = WriteFileAtomically(r.file, {bytes}, platform::DurableWriter()); !written) return Fail(written.error);
  return kExitOk;
}

int Import(const Request& r, const Context& context) {
  // The file may hold at most half of kMaxRequestLine bytes. Its text becomes the single word of
  // the edit request, which RunEdit may pass to a running Vantor as a request line.
  std::string text = ReadTextFile(r.file, kMaxRequestLine / 2);
  // Every error of the file, each on its line, before anything else.
  if (const ParsedConfiguration parsed = ParseConfiguration(text); !parsed.edit) {
    for (const std::string& error : parsed.errors) std::cerr << "vantorctl: " << r.file << ": " << error << "\n";
    std::cerr << "(nothing was changed)\n";
    return kExitUsage;
  }
  // The text is moved into the request; the import edit parses it again when it runs.
  return RunEdit(context, {"import", {std::move(text)}});
}

// One name a line, for completion; nothing is opened.
int Names(const std::string& what, const Context& context) {
  std::vector<std::string> names;
  if (what == "keys") {
    for (int key = 0; key < static_cast<int>(kKeyCount); ++key) names.push_back(PhysicalKeyName(key));
  } else if (what == "effects") {
    for (const Effect& effect : kEffects) names.emplace_back(effect.name);
  } else if (what == "actions") {
    names = KeyActionPrefixes();
    for (const BasicFunction& function : FunctionCatalogue()) names.push_back("function:" + ToUtf8(function.name));
  } else {
    // A data folder or configuration that cannot be read prints no names rather than failing
    // completion.
    try {
      if (what == "profiles") {
        ProfileFolder folder(DataDir(context.data_dir), nullptr, context.program_dir);
        for (const std::u16string& name : folder.Names()) names.push_back(ToUtf8(name));
      } else {
        for (const std::u16string& name : MacroNames(LoadConfiguration(context).macros())) names.push_back(ToUtf8(name));
      }
    } catch (const UsageError&) {
    }
  }
  for (const std::string& name : names) std::cout << name << "\n";
  return kExitOk;
}

// Whether two paths name the same file (existing or not).
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Two existing files compare by identity. Otherwise both are made weakly canonical, so
  // "trace.log" and "./trace.log" match even before either exists.
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path x = fs::weakly_canonical(a, ec);
  const fs::path y = fs::weakly_canonical(b, ec);
  return !x.empty() && x == y;
}

int Main(int argc, char** argv) {
  Request request;
  CommandLine line(request);
  try {
    // Parse errors are handled below, before any file is created or the keyboard opened.
    line.Parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << line.Help();
    return kExitOk;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    const std::string command = line.Command();
    // A missing setting or verb gets its own message rather than CLI11's generic one.
    if (command == "set" && line.Setting().empty()) {
      return Usage("set needs WHAT: lighting, game-mode, win-lock, response-time or report-rate");
    }
    if ((command == "key" || command == "macro" || command == "profile") && line.Setting().empty()) {
      return Usage(command + " needs a verb (vantorctl " + command + " --help)");
    }
    return Usage(error.what());
  }
  const std::string command = line.Command();
  if (command.empty()) {
    std::cerr << kMainHelp;
    return kExitUsage;
  }

  try {
    // Everything the command line names is checked before the trace file is
    // created and before the keyboard is opened.
    const fs::path file(request.file);
    std::optional<SettingsImage> wanted;
    EditRequest setting;
    // The apply file is read and checked before the trace is created.
    if (command == "apply") wanted = ReadApplyFile(file);
    if (command == "set") {
      setting = SettingRequest(line.Setting(), request);
      std::string error;
      // The setting is checked here, with no program folder, so a bad value is status 2 before
      // anything is opened.
      if (!EditFor(setting, {}, error)) throw UsageError{error};
    }
    // Commands without FILE leave request.file empty and skip the check. `apply x.bin --trace
    // x.bin` is refused, so the trace cannot overwrite the file.
    if (!request.trace.empty() && !request.file.empty() && SameFile(request.trace, file)) {
      throw UsageError{"--trace " + Quoted(request.trace) + " is the file the command " +
                       (command == "apply" ? "reads" : "writes")};
    }
    // With --force, out-of-range values are sent anyway.
    if (wanted && !request.force) {
      if (const std::string refused = OutOfRangeText(file, *wanted); !refused.empty()) {
        return Usage(refused);
      }
    }

    Context context;
    context.no_send = request.no_send;
    // Only the commands that use the configuration need its folder; dump
    // --json uses it when there is one.
    if (command == "dump" && request.json) {
      // A folder that cannot be prepared is no error here: data_dir stays empty, and the JSON goes
      // without words.
      try {
        const auto [data_dir, program_dir] = DefaultDataDir(request.data_dir);
        context.data_dir = data_dir;
      } catch (const UsageError&) {
      }
    } else if (command != "list" && command != "dump" && command != "backup") {
      const auto [data_dir, program_dir] = DefaultDataDir(request.data_dir);
      context.data_dir = data_dir;
      context.program_dir = program_dir;
    }
    // names returns before any trace file is created or keyboard found.
    if (command == "names") return Names(line.Setting(), context);

    TraceFile trace;
    if (!request.trace.empty()) {
      // A trace file that cannot be opened is a usage error, before the keyboard is touched.
      if (Status opened = trace.Open(request.trace); !opened) throw UsageError{opened.error};
    }
    context.trace = &trace;
    context.sysroot = hidraw::ResolveSysroot(request.sysroot);
    if (command == "list") return List(context.sysroot, trace);
    if (command == "key") return KeyCommand(line.Setting(), request, context);
    if (command == "macro") return MacroCommand(line.Setting(), request, context);
    if (command == "profile") return ProfileCommand(line.Setting(), request, context);
    if (command == "export") return Export(request, context);
    if (command == "import") return Import(request, context);
    // apply is an edit like the window's: the wanted image travels as hex in the request, so only
    // what differs is sent.
    if (command == "apply") return RunEdit(context, {"image", {ImageHex(*wanted)}});
    if (command == "set") return RunEdit(context, setting);
    if (command == "reset") return Reset(context);
    // Only dump and backup are left here; they share one Session.
    Session session(context.sysroot, trace);
    if (command == "dump") return Dump(session, request.json, context.data_dir);
    return Backup(session, file);
  } catch (const UsageError& error) {
    // Every UsageError thrown below Main's parse, from reading files to the profile lookups, ends
    // here with status 2.
    return Usage(error.text);
  }
}

}  // namespace
}  // namespace vantor::cli

int main(int argc, char** argv) {
  // Runs before Main, so it holds for every command.
  vantor::hidraw::TightenTimerSlack();
  return vantor::cli::Main(argc, argv);
}
