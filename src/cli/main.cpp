// vantorctl: the keyboard's settings from the command line, through the same
// device link as the application.
//
// Exit status: 0 done, 1 the keyboard failed (not there, not accessible, busy,
// did not confirm) or a file holds values it does not take, 2 the command line
// was wrong (nothing was sent).
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "format/lighting.h"
#include "format/text.h"
#include "keys/catalogue.h"
#include "platform/linux/connection.h"
#include "platform/linux/discovery.h"
#include "platform/linux/durable_file_writer.h"
#include "platform/linux/sysroot.h"
#include "platform/linux/timer_slack.h"
#include "platform/linux/trace_file.h"
#include "store/files.h"

namespace vantor::cli {
namespace {

namespace fs = std::filesystem;
using hidraw::Connection;

constexpr int kExitOk = 0;
constexpr int kExitDevice = 1;
constexpr int kExitUsage = 2;

constexpr const char* kMainHelp =
    "usage: vantorctl [--sysroot DIR] [--trace FILE] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  list                 the keyboards found, their nodes and firmware\n"
    "  dump [--json]        everything the keyboard holds\n"
    "  apply FILE [--force] send a keymap.bin or profile, only what differs\n"
    "  set WHAT VALUE...    change one setting (see vantorctl set --help)\n"
    "  backup FILE          save the keyboard's settings as a keymap.bin file\n"
    "  reset                restore the keyboard's factory settings\n"
    "\n"
    "Options:\n"
    "  --sysroot DIR        look for the keyboard under DIR (default $VANTOR_SYSROOT or /)\n"
    "  --trace FILE         write every transfer to FILE\n"
    "  --help               this text; COMMAND --help for a command\n"
    "\n"
    "Exit status: 0 done, 1 keyboard failure, 2 usage error.\n";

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
     "usage: vantorctl set lighting [--effect N] [--speed 0..9] [--brightness 0..50]\n"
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
    {"reset", "usage: vantorctl reset\n\nRestores the keyboard's factory settings.\n"},
};

// Every help request prints our own text: the program's, or its command's
// (the settings of `set` share one).
class HelpText : public CLI::FormatterBase {
 public:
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

int Fail(const std::string& message) {
  std::cerr << "vantorctl: " << message << "\n";
  return kExitDevice;
}

int Usage(const std::string& message) {
  std::cerr << "vantorctl: " << message << "\n(vantorctl --help for help)\n";
  return kExitUsage;
}

// ---- What the command line asks for ---------------------------------------------

struct LightingOptions {
  std::optional<int> effect, speed, brightness, colour, direction;
  bool Any() const { return effect || speed || brightness || colour || direction; }
};

struct Request {
  std::string sysroot;
  std::string trace;
  bool json = false;    // dump
  std::string file;     // apply, backup
  bool force = false;   // apply
  LightingOptions lighting;  // set lighting
  std::string on_off;   // set game-mode / win-lock
  int number = 0;       // set response-time / report-rate
};

// The command line's options and arguments, one subcommand per command.
class CommandLine {
 public:
  explicit CommandLine(Request& r) {
    app_.formatter(std::make_shared<HelpText>());
    app_.fallthrough();  // the program's options also after the command
    app_.add_option("--sysroot", r.sysroot);
    app_.add_option("--trace", r.trace);

    app_.add_subcommand("list");
    app_.add_subcommand("dump")->add_flag("--json", r.json);
    CLI::App* apply = app_.add_subcommand("apply");
    apply->add_option("FILE", r.file)->required();
    apply->add_flag("--force", r.force);
    app_.add_subcommand("backup")->add_option("FILE", r.file)->required();
    app_.add_subcommand("reset");

    CLI::App* set = app_.add_subcommand("set");
    set->require_subcommand(1);
    CLI::App* lighting = set->add_subcommand("lighting");
    lighting->add_option("--effect", r.lighting.effect)->check([](const std::string& text) {
      const std::optional<int> code = ParseInt(text);
      return code && FindEffect(*code) ? std::string()
                                       : "must be one of " + std::string(kEffectCodes);
    });
    lighting->add_option("--speed", r.lighting.speed)->check(CLI::Range(0, kMaxSpeed));
    lighting->add_option("--brightness", r.lighting.brightness)->check(CLI::Range(0, kMaxBrightness));
    lighting->add_option("--colour,--color", r.lighting.colour)
        ->check(CLI::Range(kMinColour, kMaxColour));
    lighting->add_option("--direction", r.lighting.direction)
        ->check(CLI::Range(kMinDirection, kMaxDirection));
    for (const char* name : {"game-mode", "win-lock"}) {
      set->add_subcommand(name)
          ->add_option("VALUE", r.on_off)
          ->required()
          ->check(CLI::IsMember({"on", "off"}));
    }
    set->add_subcommand("response-time")
        ->add_option("MS", r.number)
        ->required()
        ->check(CLI::Range(2 * kMinResponseTime, 2 * kMaxResponseTime))
        ->check([](const std::string& text) {
          const std::optional<int> ms = ParseInt(text);
          return ms && *ms % 2 == 0 ? std::string() : std::string("must be an even number of ms");
        });
    set->add_subcommand("report-rate")
        ->add_option("RATE", r.number)
        ->required()
        ->check(CLI::Range(0, kMaxReportRate));
  }

  // Throws CLI::ParseError (CLI::CallForHelp for --help).
  void Parse(int argc, char** argv) { app_.parse(argc, argv); }
  std::string Help() const { return app_.help(); }

  // The command and, for set, the setting ("" when none was given).
  std::string Command() const { return Name(&app_); }
  std::string Setting() const {
    const auto chosen = app_.get_subcommands();
    return chosen.empty() ? std::string() : Name(chosen.front());
  }

 private:
  static std::string Name(const CLI::App* app) {
    const auto chosen = app->get_subcommands();
    return chosen.empty() ? std::string() : chosen.front()->get_name();
  }
  static std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
  }

  CLI::App app_{"vantorctl", "vantorctl"};
};

// ---- A session with the keyboard ----------------------------------------------

// The keyboard, opened and held (its lock taken) for the whole command, so
// that no other program's transfers come between the command's operations.
class Session {
 public:
  Session(const fs::path& sysroot, TraceFile& trace)
      : connection_(sysroot, {}, trace.IsOpen() ? trace.Hook() : TraceFn()) {}
  ~Session() {
    if (held_) connection_.link().Release();
  }

  Status Open(Connection::Listening listening) {
    Status status = connection_.Open(listening);
    if (status) status = connection_.link().Reserve();
    held_ = status.ok;
    return status;
  }
  Connection& connection() { return connection_; }
  DeviceLink& link() { return connection_.link(); }

  // Read all into the state and take it as the device copy.
  Status ReadKeyboard(ConfigState& state) {
    Status status = link().ReadAll(state.image);
    if (status) state.TakeDeviceCopy();
    return status;
  }
  int Synchronise(ConfigState& state) {
    const Status status = link().Synchronise(state);
    if (status.busy()) return Fail(status.error);
    if (!status) return Fail(status.error + "; run the command again");
    return kExitOk;
  }

 private:
  Connection connection_;
  bool held_ = false;
};

// ---- Commands -------------------------------------------------------------------

int List(const fs::path& sysroot, TraceFile& trace) {
  const auto keyboards = hidraw::GroupKeyboards(hidraw::ListHidrawNodes(sysroot));
  if (keyboards.empty()) return Fail(kNoKeyboardError);
  for (const auto& keyboard : keyboards) {
    const hidraw::HidrawNode* command = keyboard.Command();
    const hidraw::HidrawNode* listener = keyboard.Listener();
    char id[16];
    std::snprintf(id, sizeof id, "04d9:%04x", keyboard.product);
    std::cout << id << "  command " << (command ? command->device_node.string() : "(none)")
              << "  listener " << (listener ? listener->device_node.string() : "(none)");
    std::string firmware = "unknown";
    if (command) {
      hidraw::OpenedNode opened = hidraw::OpenFirst(keyboard.nodes, hidraw::NodeRole::kCommand);
      hidraw::HidrawTransport transport;
      Status status = opened.status == hidraw::OpenStatus::kOpened
                          ? transport.AdoptCommand(std::move(opened.fd), opened.path)
                          : Status::Failed(DescribeOpenFailure(opened, hidraw::NodeRole::kCommand));
      SleepingPacer pacer;
      DeviceLink link(transport, pacer);
      if (trace.IsOpen()) link.SetTrace(trace.Hook());
      if (status) status = link.Reserve();
      FirmwareVersion version;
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

int Dump(Session& session, bool json) {
  if (Status s = session.Open(Connection::Listening::kIfPresent); !s) return Fail(s.error);
  SettingsImage image{};
  DeviceDescription device;
  device.command = session.connection().transport().command_path();
  device.listener = session.connection().transport().listener_path();
  device.firmware_known = session.link().GetDeviceInfo(device.firmware) == IoStatus::kOk;
  if (Status status = session.link().ReadAll(image); !status) return Fail(status.error);
  std::cout << (json ? DescribeJson(image, device) : DescribeText(image, device));
  return kExitOk;
}

// The settings image of an apply's file; a file that is not one is a usage
// error, read before anything is opened or sent.
SettingsImage ReadApplyFile(const fs::path& file) {
  SettingsImage wanted{};
  KeyTable ignored{};
  std::size_t bytes = 0;
  if (Status read = ReadConfigurationFile(file, wanted, ignored, &bytes); !read) {
    throw UsageError{read.error};
  }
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
  for (std::size_t i = 0; i < found.size(); ++i) {
    text += (i ? ", " : " ") + std::string(found[i].field) + " " + std::to_string(found[i].value) +
            " (takes " + std::string(found[i].allowed) + ")";
  }
  return text + "; nothing was sent (--force sends it anyway)";
}

int Apply(Session& session, const SettingsImage& wanted) {
  if (Status s = session.Open(Connection::Listening::kRequired); !s) return Fail(s.error);
  ConfigState state;
  if (Status status = session.ReadKeyboard(state); !status) return Fail(status.error);
  state.image = wanted;
  return session.Synchronise(state);
}

// The change `set` makes to the keyboard's settings.
std::function<void(SettingsImage&)> SetChange(const std::string& setting, const Request& r) {
  if (setting == "lighting") {
    const LightingOptions wanted = r.lighting;
    if (!wanted.Any()) {
      throw UsageError{"set lighting needs at least one of --effect, --speed, --brightness, "
                       "--colour, --direction"};
    }
    return [wanted](SettingsImage& image) {
      Lighting& l = image.lighting;
      if (wanted.effect) {
        l.effect = static_cast<Byte>(*wanted.effect);
        l.colour = ColourAfterChoosing(*FindEffect(*wanted.effect), l.colour);
      }
      if (wanted.speed) l.speed = static_cast<Byte>(*wanted.speed);
      if (wanted.brightness) l.brightness = static_cast<Byte>(*wanted.brightness);
      if (wanted.colour) l.colour = static_cast<Byte>(*wanted.colour);
      if (wanted.direction) l.direction = static_cast<Byte>(*wanted.direction);
    };
  }
  const Byte on = r.on_off == "on" ? 1 : 0;
  const Byte number = static_cast<Byte>(r.number);
  if (setting == "game-mode") return [on](SettingsImage& image) { image.game_mode = on; };
  if (setting == "win-lock") return [on](SettingsImage& image) { image.win_lock = on; };
  if (setting == "response-time") {
    return [number](SettingsImage& image) { image.response_time = static_cast<Byte>(number / 2); };
  }
  return [number](SettingsImage& image) { image.report_rate = number; };  // report-rate
}

int Set(Session& session, const std::function<void(SettingsImage&)>& change) {
  if (Status s = session.Open(Connection::Listening::kRequired); !s) return Fail(s.error);
  ConfigState state;
  if (Status status = session.ReadKeyboard(state); !status) return Fail(status.error);
  change(state.image);
  return session.Synchronise(state);
}

int Backup(Session& session, const fs::path& file) {
  if (Status s = session.Open(Connection::Listening::kIfPresent); !s) return Fail(s.error);
  ConfigState state;
  if (Status status = session.ReadKeyboard(state); !status) return Fail(status.error);
  // The keyboard knows nothing of the key table: the file gets the default one.
  RestoreDefaultKeyCodes(state.key_table);
  const DataDir dir(file.has_parent_path() ? file.parent_path() : fs::path("."),
                    platform::DurableWriter());
  if (Status written = WriteConfigurationFile(dir, file, state.image, state.key_table); !written) {
    return Fail(written.error);
  }
  return kExitOk;
}

int Reset(Session& session) {
  // The reset sequence waits fixed pauses, not confirmations.
  if (Status s = session.Open(Connection::Listening::kIfPresent); !s) return Fail(s.error);
  SettingsImage image{};
  if (Status status = session.link().FactoryResetCommands(image); !status) return Fail(status.error);
  return kExitOk;
}

// Whether two paths name the same file (existing or not).
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path x = fs::weakly_canonical(a, ec);
  const fs::path y = fs::weakly_canonical(b, ec);
  return !x.empty() && x == y;
}

int Main(int argc, char** argv) {
  Request request;
  CommandLine line(request);
  try {
    line.Parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << line.Help();
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    if (line.Command() == "set" && line.Setting().empty()) {
      return Usage("set needs WHAT: lighting, game-mode, win-lock, response-time or report-rate");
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
    std::function<void(SettingsImage&)> change;
    if (command == "apply") wanted = ReadApplyFile(file);
    if (command == "set") change = SetChange(line.Setting(), request);
    if (!request.trace.empty() && !request.file.empty() && SameFile(request.trace, file)) {
      throw UsageError{"--trace " + Quoted(request.trace) + " is the file the command " +
                       (command == "apply" ? "reads" : "writes")};
    }
    if (wanted && !request.force) {
      if (const std::string refused = OutOfRangeText(file, *wanted); !refused.empty()) {
        return Fail(refused);
      }
    }

    TraceFile trace;
    if (!request.trace.empty()) {
      if (Status opened = trace.Open(request.trace); !opened) throw UsageError{opened.error};
    }
    const fs::path sysroot = hidraw::ResolveSysroot(request.sysroot);
    if (command == "list") return List(sysroot, trace);
    Session session(sysroot, trace);
    if (command == "dump") return Dump(session, request.json);
    if (command == "apply") return Apply(session, *wanted);
    if (command == "set") return Set(session, change);
    if (command == "backup") return Backup(session, file);
    return Reset(session);
  } catch (const UsageError& error) {
    return Usage(error.text);
  }
}

}  // namespace
}  // namespace vantor::cli

int main(int argc, char** argv) {
  vantor::hidraw::TightenTimerSlack();
  return vantor::cli::Main(argc, argv);
}
