// vantorctl's side of the running Vantor's socket: one request line out, one
// answer line back, each within a bound, so that a Vantor that hangs never
// hangs the command.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

struct InstanceAnswer {
  std::optional<std::string> line;  // the answer, without its newline
  std::string error;                // why there is none
};

// Connects to `socket`, sends `request` (one line), and waits at most
// `patience` in all for the answer line.
InstanceAnswer AskInstance(const std::filesystem::path& socket, std::string_view request,
                           std::chrono::milliseconds patience);

}  // namespace vantor
