// Who keeps a lock file: the processes that have it open (a forked child
// keeps the flock of the process that took it, after that one has ended), and
// whether a process runs a given program.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace vantor {

// The processes other than this one that have `file` open, as far as this
// user may see them (/proc/PID/fd); empty when none or unknown.
std::vector<pid_t> ProcessesHolding(const std::filesystem::path& file,
                                    const std::filesystem::path& proc = "/proc");

// Whether `pid` exists (it may belong to another user).
bool ProcessRuns(pid_t pid);

// Whether process `pid` runs an executable of the same file name as this
// process.
bool RunsSameProgram(pid_t pid);

}  // namespace vantor
