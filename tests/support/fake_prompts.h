// Prompts for tests: every message shown is recorded, and the answers to
// questions and choosers come from queues the test fills beforehand. An empty
// queue answers Cancel (or nothing chosen).
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "windows/prompts.h"

namespace vantor {

class FakePrompts : public Prompts {
 public:
  struct Shown {
    std::string kind;  // "inform", "confirm", "open", "save", "folder"
    std::string text;
    std::string caption;
    bool operator==(const Shown&) const = default;
  };

  std::deque<bool> confirm_answers;
  std::deque<std::optional<std::filesystem::path>> file_answers;
  std::deque<FolderChoice> folder_answers;

  std::vector<Shown> shown;
  std::vector<FileRequest> file_requests;

  void Inform(std::string_view text, std::string_view caption) override {
    shown.push_back({"inform", std::string(text), std::string(caption)});
  }
  bool Confirm(std::string_view text, std::string_view caption) override {
    shown.push_back({"confirm", std::string(text), std::string(caption)});
    if (confirm_answers.empty()) return false;
    const bool answer = confirm_answers.front();
    confirm_answers.pop_front();
    return answer;
  }
  std::optional<std::filesystem::path> OpenFile(const FileRequest& request) override {
    shown.push_back({"open", request.title, {}});
    return NextFile(request);
  }
  std::optional<std::filesystem::path> SaveFile(const FileRequest& request) override {
    shown.push_back({"save", request.title, {}});
    return NextFile(request);
  }
  FolderChoice ChooseFolder(std::string_view title,
                            const std::filesystem::path& start_folder) override {
    shown.push_back({"folder", std::string(title), {}});
    FileRequest request;
    request.title = std::string(title);
    request.start_folder = start_folder;
    file_requests.push_back(request);
    if (folder_answers.empty()) return {};
    FolderChoice answer = folder_answers.front();
    folder_answers.pop_front();
    return answer;
  }

  // The messages (inform and confirm) shown so far, in order.
  std::vector<Shown> Messages() const {
    std::vector<Shown> out;
    for (const Shown& s : shown) {
      if (s.kind == "inform" || s.kind == "confirm") out.push_back(s);
    }
    return out;
  }

 private:
  std::optional<std::filesystem::path> NextFile(const FileRequest& request) {
    file_requests.push_back(request);
    if (file_answers.empty()) return std::nullopt;
    auto answer = file_answers.front();
    file_answers.pop_front();
    return answer;
  }
};

}  // namespace vantor
