// Test support for programs on the tests' X server (support/xvfb.h): finding
// windows and driving the pointer and keys with xdotool, a system tray
// (trayer, an XEmbed tray such as lightweight desktops have), and the pixels
// of a window (xwd's dump format read here).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/sim_harness.h"
#include "harness/vantor_process.h"
#include "harness/xvfb.h"

namespace vantor::xtest {

namespace fs = std::filesystem;

// Runs xdotool with `args`; its exit status.
inline int Xdo(std::vector<std::string> args, const fs::path& scratch) {
  args.insert(args.begin(), FindProgram("xdotool"));
  return simtest::RunProgram(args, scratch).status;
}

// The mapped windows whose name matches `name` (a regular expression).
inline std::vector<std::string> VisibleWindows(const std::string& name, const fs::path& scratch) {
  const auto found =
      simtest::RunProgram({FindProgram("xdotool"), "search", "--onlyvisible", "--name", name}, scratch);
  std::vector<std::string> ids;
  std::istringstream lines(found.out);
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
inline std::optional<Geometry> WindowGeometry(const std::string& window, const fs::path& scratch) {
  const auto result =
      simtest::RunProgram({FindProgram("xdotool"), "getwindowgeometry", "--shell", window}, scratch);
  if (result.status != 0) return std::nullopt;
  Geometry g;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::stoi(line.substr(eq + 1));
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.width = value;
    if (key == "HEIGHT") g.height = value;
  }
  return g;
}

// trayer on the process's X server, in the top right corner; its panel grows
// by one icon's width for every icon it holds.
class Trayer {
 public:
  static constexpr int kHeight = 28;

  explicit Trayer(const fs::path& scratch) : scratch_(scratch) {
    const std::string program = FindProgram("trayer");
    if (program.empty()) {
      error_ = "trayer is not installed";
      return;
    }
    pid_ = harness::StartChild({.argv = {program, "--edge", "top", "--align", "right", "--widthtype", "request",
                                         "--height", std::to_string(kHeight), "--transparent", "false", "--tint",
                                         "0x404040"},
                                .env = {{"DBUS_SESSION_BUS_ADDRESS", harness::kNoSessionBus}}},
                               error_);
    if (pid_ < 0) return;
    if (!apptest::WaitUntil([&] { return Panel().has_value(); })) error_ = "trayer did not map its panel";
  }
  ~Trayer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Trayer(const Trayer&) = delete;
  Trayer& operator=(const Trayer&) = delete;

  bool running() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The panel's place on the screen.
  std::optional<Geometry> Panel() const {
    const auto found = simtest::RunProgram(
        {FindProgram("xdotool"), "search", "--onlyvisible", "--class", "trayer"}, scratch_);
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);) {
      if (auto g = WindowGeometry(id, scratch_); g && g->height == kHeight) return g;
    }
    return std::nullopt;
  }
  // The middle of the first icon, once one is embedded.
  std::optional<std::pair<int, int>> FirstIcon() const {
    const auto panel = Panel();
    if (!panel || panel->width < kHeight / 2) return std::nullopt;
    return std::pair{panel->x + std::min(panel->width, kHeight) / 2, panel->y + panel->height / 2};
  }

 private:
  fs::path scratch_;
  pid_t pid_ = -1;
  std::string error_;
};

// A window's pixels as xwd dumps them (a 24- or 32-bit TrueColor window).
class WindowPixels {
 public:
  WindowPixels(const std::string& window, const fs::path& scratch) {
    const fs::path dump = scratch / "window.xwd";
    const auto result =
        simtest::RunProgram({FindProgram("xwd"), "-silent", "-id", window, "-out", dump.string()}, scratch);
    if (result.status != 0) return;
    std::ifstream in(dump, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The header: 25 big-endian 32-bit fields, then the window's name.
    auto field = [&](std::size_t i) -> std::uint32_t {
      if (bytes.size() < 4 * (i + 1)) return 0;
      return std::uint32_t(bytes[4 * i]) << 24 | std::uint32_t(bytes[4 * i + 1]) << 16 |
             std::uint32_t(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    };
    const std::uint32_t header = field(0);
    const std::uint32_t bits_per_pixel = field(11);
    bytes_per_line_ = field(12);
    const std::uint32_t colours = field(19);
    width_ = int(field(4));
    height_ = int(field(5));
    little_endian_ = field(7) == 0;  // LSBFirst
    const std::size_t pixels_at = header + 12 * std::size_t(colours);
    if (bits_per_pixel != 32 || bytes.size() < pixels_at + bytes_per_line_ * std::size_t(height_)) {
      width_ = height_ = 0;
      return;
    }
    pixels_.assign(bytes.begin() + std::ptrdiff_t(pixels_at), bytes.end());
  }
  int width() const { return width_; }
  int height() const { return height_; }
  // How light the lightest pixel in the rectangle is: the largest, over the
  // pixels, of a pixel's weakest channel (0..255; white and light grey are
  // high, a saturated colour is not).
  int Lightest(int x, int y, int w, int h) const {
    int lightest = 0;
    for (int row = std::max(0, y); row < std::min(height_, y + h); ++row) {
      for (int col = std::max(0, x); col < std::min(width_, x + w); ++col) {
        const unsigned char* p = &pixels_[std::size_t(row) * bytes_per_line_ + std::size_t(col) * 4];
        const int first = little_endian_ ? 0 : 1;  // the three colour bytes
        lightest = std::max(lightest, int(std::min({p[first], p[first + 1], p[first + 2]})));
      }
    }
    return lightest;
  }

 private:
  std::vector<unsigned char> pixels_;
  std::size_t bytes_per_line_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool little_endian_ = true;
};

}  // namespace vantor::xtest
