// The private per-user folder for what only this user's running instances may
// see (the single-instance lock and socket): $XDG_RUNTIME_DIR/vantor/ when
// XDG_RUNTIME_DIR names an absolute folder, else vantor-<uid>/ in the
// temporary folder. Each is created with mode 0700 when missing, and taken
// only when it is a real folder (not a link) that belongs to this user and
// that nobody else may enter: a folder someone else prepared in a shared
// temporary folder is refused, never used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// `xdg_runtime_dir`: the variable's value (empty when unset); `temp_root`: the
// temporary folder. Nothing when neither folder can be had; `error` then says
// why, for the log.
std::optional<std::filesystem::path> FindPrivateRuntimeDir(std::string_view xdg_runtime_dir,
                                                           const std::filesystem::path& temp_root,
                                                           std::string& error);
// The same from the environment and the system's temporary folder.
std::optional<std::filesystem::path> FindPrivateRuntimeDir(std::string& error);

}  // namespace vantor
