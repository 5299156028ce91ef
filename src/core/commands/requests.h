// The requests a running Vantor takes on its single-instance socket, so that
// vantorctl never edits the configuration around it: one JSON object a line
// each way.
//
//   request  {"vantor": 1, "data_dir": "/abs/dir", "edit": "key-set", "args": ["F1", "key:B", ""]}
//   answer   {"vantor": 1, "status": 0, "out": "...", "error": "..."}
//
// The status is vantorctl's exit status. The older one-line "show" request
// (a later start asking the first to show its window) stays as it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/edits.h"

namespace vantor {

inline constexpr int kRequestVersion = 1;
// The longest request line taken (an imported configuration travels whole).
inline constexpr std::size_t kMaxRequestLine = 8u << 20;

// An edit by name and words: what vantorctl asks for, carried out the same
// way by vantorctl itself or by a running Vantor.
//   key-set KEY ACTION [disable]       macro-new [NAME]     macro-rename M NAME
//   macro-delete M                     macro-import TEXT    import JSON
//   set WHAT NAME VALUE [NAME VALUE]…  image HEX            profile-save P
//   profile-load P
struct EditRequest {
  std::string edit;
  std::vector<std::string> args;
  bool operator==(const EditRequest&) const = default;
};

// The edit a request names, or nothing and why (a usage error).
// `program_dir`: vantor's folder (a profile's Save never writes its files).
std::optional<Edit> EditFor(const EditRequest& request, const std::filesystem::path& program_dir,
                            std::string& error);

std::string RequestLine(const EditRequest& request, const std::filesystem::path& data_dir);
struct ParsedRequest {
  std::optional<EditRequest> request;  // empty: not well-formed (`error` says why)
  std::filesystem::path data_dir;
  std::string error;
};
ParsedRequest ParseRequestLine(std::string_view line);

struct Answer {
  int status = 0;
  std::string out;
  std::string error;
};
std::string AnswerLine(const Answer& answer);
std::optional<Answer> ParseAnswerLine(std::string_view line);

// Settings images travel as hex.
std::string ImageHex(const SettingsImage& image);

}  // namespace vantor
