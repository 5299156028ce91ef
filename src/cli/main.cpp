// vantorctl: the keyboard's settings from the command line, through the same
// device link as the application.
//
// Exit status: 0 done, 1 the keyboard failed (not there, not accessible, did
// not confirm), 2 the command line was wrong (nothing was sent).
#include <charconv>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/connection.h"
#include "cli/effects.h"
#include "cli/report.h"
#include "platform/linux/discovery.h"
#include "platform/linux/durable_file_writer.h"
#include "platform/linux/sysroot.h"
#include "platform/linux/timer_slack.h"
#include "store/files.h"

namespace vantor::cli {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitDevice = 1;
constexpr int kExitUsage = 2;

constexpr const char* kMainHelp =
    "usage: vantorctl [--sysroot DIR] [--trace FILE] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  list                 the keyboards found, their nodes and firmware\n"
    "  dump [--json]        everything the keyboard holds\n"
    "  apply FILE           send a keymap.bin or profile, only what differs\n"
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

const std::map<std::string_view, const char*> kCommandHelp = {
    {"list", "usage: vantorctl list\n\nLists the keyboards found with their command and listener\n"
             "nodes and firmware version.\n"},
    {"dump", "usage: vantorctl dump [--json]\n\nReads everything from the keyboard and prints "
             "the lighting,\noptions, palette, every key's matrix entry and enabled state, and "
             "the\nmacro slots and colour tables that are not empty.\n"},
    {"apply", "usage: vantorctl apply FILE\n\nReads the keyboard, then sends the settings image "
              "of FILE (a keymap.bin\nor profile; its first 10056 bytes), only the parts that "
              "differ.\n"},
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

struct Global {
  std::string sysroot_option;
  std::optional<std::filesystem::path> trace;
};

class UsageError {
 public:
  explicit UsageError(std::string text) : text(std::move(text)) {}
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

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

int InRange(std::string_view what, std::string_view text, int low, int high) {
  auto value = ParseInt(text);
  if (!value || *value < low || *value > high) {
    throw UsageError(std::string(what) + " must be " + std::to_string(low) + ".." +
                     std::to_string(high) + ", not '" + std::string(text) + "'");
  }
  return *value;
}

bool OnOff(std::string_view what, std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  throw UsageError(std::string(what) + " takes on or off, not '" + std::string(text) + "'");
}

// ---- A session with the keyboard ----------------------------------------------

class Session {
 public:
  explicit Session(const Global& global) : sysroot_(hidraw::ResolveSysroot(global.sysroot_option)) {
    if (global.trace) {
      std::string error;
      if (!trace_.Open(*global.trace, error)) throw UsageError(error);
    }
  }

  // Opens the keyboard; false with the reason in error().
  bool Connect(Connection::Listening listening = Connection::Listening::kRequired) {
    std::string error;
    connection_ = Connection::Open(sysroot_, &trace_, listening, error);
    if (!connection_) {
      error_ = error;
      return false;
    }
    return true;
  }
  const std::string& error() const { return error_; }
  Connection& connection() { return *connection_; }
  DeviceLink& link() { return connection_->link(); }
  const std::filesystem::path& sysroot() const { return sysroot_; }
  TraceFile& trace() { return trace_; }

  // Read all into the state and take it as the device copy.
  Status ReadKeyboard(ConfigState& state) {
    Status status = link().ReadAll(state.image);
    if (status) state.TakeDeviceCopy();
    return status;
  }

 private:
  std::filesystem::path sysroot_;
  TraceFile trace_;
  std::unique_ptr<Connection> connection_;
  std::string error_;
};

int Synchronise(Session& session, ConfigState& state) {
  Status status = session.link().Synchronise(state);
  if (!status) return Fail(status.error);
  return kExitOk;
}

// ---- Commands -------------------------------------------------------------------

int List(Session& session, const std::vector<std::string_view>& args) {
  if (!args.empty()) throw UsageError("list takes no arguments");
  const auto keyboards = hidraw::GroupKeyboards(hidraw::ListHidrawNodes(session.sysroot()));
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
      if (opened.status != hidraw::OpenStatus::kOpened) {
        firmware = "unknown (" + hidraw::DescribeOpenFailure(opened, hidraw::NodeRole::kCommand) + ")";
      } else {
        hidraw::HidrawTransport transport(std::move(opened.fd), opened.path, {}, {});
        SleepingPacer pacer;
        DeviceLink link(transport, pacer);
        if (session.trace().IsOpen()) link.SetTrace(session.trace().Hook());
        FirmwareVersion version;
        if (link.GetDeviceInfo(version) == IoStatus::kOk) {
          firmware = std::to_string(version.major) + "." + std::to_string(version.minor);
        }
      }
    }
    std::cout << "  firmware " << firmware << "\n";
  }
  return kExitOk;
}

int Dump(Session& session, const std::vector<std::string_view>& args) {
  bool json = false;
  for (std::string_view arg : args) {
    if (arg == "--json") {
      json = true;
    } else {
      throw UsageError("dump: unknown argument '" + std::string(arg) + "'");
    }
  }
  if (!session.Connect(Connection::Listening::kIfPresent)) return Fail(session.error());
  SettingsImage image{};
  DeviceDescription device;
  device.command = session.connection().transport().command_path();
  device.listener = session.connection().transport().listener_path();
  device.firmware_known = session.link().GetDeviceInfo(device.firmware) == IoStatus::kOk;
  if (Status status = session.link().ReadAll(image); !status) return Fail(status.error);
  std::cout << (json ? DescribeJson(image, device) : DescribeText(image, device));
  return kExitOk;
}

int Apply(Session& session, const std::vector<std::string_view>& args) {
  if (args.size() != 1) throw UsageError("apply takes one FILE");
  const std::filesystem::path file(args[0]);
  // The file first: a file that is not a settings image sends nothing.
  SettingsImage wanted{};
  KeyTable ignored{};
  std::size_t bytes = 0;
  if (!ReadConfigurationFile(file, wanted, ignored, &bytes)) {
    throw UsageError("cannot read " + file.string());
  }
  if (bytes < kSettingsImageSize) {
    throw UsageError(file.string() + " holds " + std::to_string(bytes) +
                     " bytes; a settings image needs " + std::to_string(kSettingsImageSize));
  }
  if (!session.Connect()) return Fail(session.error());
  ConfigState state;
  if (Status status = session.ReadKeyboard(state); !status) return Fail(status.error);
  state.image = wanted;
  return Synchronise(session, state);
}

int Set(Session& session, const std::vector<std::string_view>& args) {
  if (args.empty()) throw UsageError("set needs WHAT (lighting, game-mode, win-lock, response-time, report-rate)");
  const std::string_view what = args[0];
  std::function<void(SettingsImage&)> change;

  if (what == "lighting") {
    std::optional<int> effect, speed, brightness, colour, direction;
    for (std::size_t i = 1; i < args.size(); i += 2) {
      const std::string_view option = args[i];
      if (i + 1 >= args.size()) throw UsageError(std::string(option) + " needs a value");
      const std::string_view value = args[i + 1];
      if (option == "--effect") {
        effect = InRange("--effect", value, 1, 55);
        if (!FindEffect(*effect)) {
          throw UsageError("--effect must be one of 1..6, 10..16, 51..55, not '" +
                           std::string(value) + "'");
        }
      } else if (option == "--speed") {
        speed = InRange("--speed", value, 0, kMaxSpeed);
      } else if (option == "--brightness") {
        brightness = InRange("--brightness", value, 0, kMaxBrightness);
      } else if (option == "--colour" || option == "--color") {
        colour = InRange("--colour", value, kMinColour, kMaxColour);
      } else if (option == "--direction") {
        direction = InRange("--direction", value, kMinDirection, kMaxDirection);
      } else {
        throw UsageError("set lighting: unknown option '" + std::string(option) + "'");
      }
    }
    if (!effect && !speed && !brightness && !colour && !direction) {
      throw UsageError("set lighting needs at least one of --effect, --speed, --brightness, "
                       "--colour, --direction");
    }
    change = [=](SettingsImage& image) {
      Lighting& l = image.lighting;
      if (effect) {
        l.effect = static_cast<Byte>(*effect);
        l.colour = ColourAfterChoosing(*FindEffect(*effect), l.colour);
      }
      if (speed) l.speed = static_cast<Byte>(*speed);
      if (brightness) l.brightness = static_cast<Byte>(*brightness);
      if (colour) l.colour = static_cast<Byte>(*colour);
      if (direction) l.direction = static_cast<Byte>(*direction);
    };
  } else if (args.size() != 2) {
    throw UsageError("set " + std::string(what) + " takes one value");
  } else if (what == "game-mode") {
    const bool on = OnOff("game-mode", args[1]);
    change = [=](SettingsImage& image) { image.game_mode = on ? 1 : 0; };
  } else if (what == "win-lock") {
    const bool on = OnOff("win-lock", args[1]);
    change = [=](SettingsImage& image) { image.win_lock = on ? 1 : 0; };
  } else if (what == "response-time") {
    const int ms = InRange("response-time", args[1], kMinResponseMs, kMaxResponseMs);
    if (ms % 2 != 0) throw UsageError("response-time must be an even number of ms (2..20)");
    change = [=](SettingsImage& image) { image.response_time = static_cast<Byte>(ms / 2); };
  } else if (what == "report-rate") {
    const int rate = InRange("report-rate", args[1], 0, kMaxReportRate);
    change = [=](SettingsImage& image) { image.report_rate = static_cast<Byte>(rate); };
  } else {
    throw UsageError("set: unknown setting '" + std::string(what) + "'");
  }

  if (!session.Connect()) return Fail(session.error());
  ConfigState state;
  if (Status status = session.ReadKeyboard(state); !status) return Fail(status.error);
  change(state.image);
  return Synchronise(session, state);
}

int Backup(Session& session, const std::vector<std::string_view>& args) {
  if (args.size() != 1) throw UsageError("backup takes one FILE");
  const std::filesystem::path file(args[0]);
  if (!session.Connect(Connection::Listening::kIfPresent)) return Fail(session.error());
  ConfigState state;
  if (Status status = session.ReadKeyboard(state); !status) return Fail(status.error);
  // The keyboard knows nothing of the key table: the file gets the default one.
  RestoreDefaultKeyCodes(state.key_table);
  const DataDir dir(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."),
                    platform::DurableWriter());
  if (WriteResult result = WriteConfigurationFile(dir, file, state.image, state.key_table); !result) {
    return Fail(result.error);
  }
  return kExitOk;
}

int Reset(Session& session, const std::vector<std::string_view>& args) {
  if (!args.empty()) throw UsageError("reset takes no arguments");
  // The reset sequence waits fixed pauses, not confirmations.
  if (!session.Connect(Connection::Listening::kIfPresent)) return Fail(session.error());
  SettingsImage image{};
  if (Status status = session.link().FactoryResetCommands(image); !status) {
    return Fail(status.error);
  }
  return kExitOk;
}

using CommandFn = int (*)(Session&, const std::vector<std::string_view>&);
const std::map<std::string_view, CommandFn> kCommands = {
    {"list", List}, {"dump", Dump},     {"apply", Apply},
    {"set", Set},   {"backup", Backup}, {"reset", Reset},
};

int Main(int argc, char** argv) {
  Global global;
  std::optional<std::string_view> command;
  std::vector<std::string_view> args;
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sysroot" || arg == "--trace") {
      if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
      if (arg == "--sysroot") {
        global.sysroot_option = argv[++i];
      } else {
        global.trace = argv[++i];
      }
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (!command) {
      if (!arg.empty() && arg[0] == '-') return Usage("unknown option '" + std::string(arg) + "'");
      command = arg;
    } else {
      args.push_back(arg);
    }
  }
  if (!command) {
    if (help) {
      std::cout << kMainHelp;
      return kExitOk;
    }
    std::cerr << kMainHelp;
    return kExitUsage;
  }
  auto it = kCommands.find(*command);
  if (it == kCommands.end()) return Usage("unknown command '" + std::string(*command) + "'");
  if (help) {
    std::cout << kCommandHelp.at(*command);
    return kExitOk;
  }
  try {
    Session session(global);
    return it->second(session, args);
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
