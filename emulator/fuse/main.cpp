// vantor-sim: the simulated keyboard, served as a FUSE file system laid out
// like /dev and /sys, so that the real hidraw backend runs unchanged against it
// (vantorctl --sysroot MOUNTDIR).
//
//   vantor-sim MOUNTDIR [--state FILE] [--firmware X.Y] [--trace FILE]
//                       [--product 0001|a131] [--allow-other]
//
// Runs in the foreground until SIGTERM or SIGINT, then unmounts.
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "sim_device.h"
#include "tree.h"

namespace vantor::sim {
namespace {

// Printed for --help and after every parse error. It also lists the control verbs that
// SimDevice::Control accepts, so the two lists must change together.
constexpr const char* kUsage =
    "usage: vantor-sim MOUNTDIR [--state FILE] [--firmware X.Y] [--trace FILE]\n"
    "                  [--product 0001|a131] [--allow-other]\n"
    "\n"
    "Serves a simulated Tarvos keyboard under MOUNTDIR (dev/hidraw0, dev/hidraw1,\n"
    "sys/class/hidraw/...) until SIGTERM or SIGINT; point vantorctl --sysroot at it.\n"
    "\n"
    "  --state FILE     keep the keyboard's memory in FILE across runs\n"
    "  --firmware X.Y   the firmware version the keyboard reports (default 1.1)\n"
    "  --trace FILE     write one line per transfer to FILE\n"
    "  --product ID     the product ID, 0001 or a131 (default a131)\n"
    "  --allow-other    let other users reach the mount (root, or user_allow_other)\n"
    "\n"
    "MOUNTDIR/control takes one command per write: press VK, noise, silent on|off,\n"
    "ack-delay MS, unplug, plug. MOUNTDIR/memory reads as the keyboard's settings image.\n";

// Filled by ParseOptions and read once by Run. The defaults here stand when a flag is absent: no
// --product leaves 0xA131, and no --firmware leaves 1.1.
struct Options {
  std::string mount_dir;
  // An empty optional means no persistence: SimDevice then never loads, marks dirty or saves.
  std::optional<std::filesystem::path> state_file;
  std::optional<std::filesystem::path> trace_file;
  FirmwareVersion version{1, 1};
  std::uint16_t product = 0xA131;
  bool allow_other = false;
};

// What an open file refers to.
struct Handle {
  // Points into the Tree, which lives as long as App. It is the entry found at open time, so a
  // later unplug does not change which branch the other callbacks take for this handle.
  const Entry* entry;
  // Set only for the command and listener nodes. It stays null for plain, memory and control
  // files, and Poll, Ioctl and Release use that to tell them apart.
  SimDevice::OpenFile* device_file = nullptr;
};

// Holds what the FUSE callbacks share, reached through the private data pointer handed to
// fuse_new. The tree decides which paths exist, and the device serves the hidraw nodes and the
// control file.
struct App {
  App(const Options& options, TraceFile* trace)
      : tree(options.product), device(options.version, options.state_file, trace) {}
  Tree tree;
  SimDevice device;
  // The handles of the open files, owned here: those still open when the
  // file system ends (a program holds a node) go with it.
  std::mutex handles_mutex;
  // Keyed by the raw pointer stored in fuse_file_info::fh, so Release can find and free the owning
  // unique_ptr directly.
  std::unordered_map<Handle*, std::unique_ptr<Handle>> handles;

  // Takes ownership and returns the raw pointer that Open stores in fh. The mutex is needed
  // because the multithreaded loop can run opens and releases at the same time.
  Handle* Keep(std::unique_ptr<Handle> handle) {
    Handle* kept = handle.get();
    const std::lock_guard lock(handles_mutex);
    handles.emplace(kept, std::move(handle));
    return kept;
  }
  // Destroys the handle, so Release must finish with the device file before calling this.
  void Drop(Handle* handle) {
    const std::lock_guard lock(handles_mutex);
    handles.erase(handle);
  }
  // One fixed timestamp, used as atime, mtime and ctime of every entry, taken once when App is
  // built.
  const struct timespec started = [] {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
  }();
};

// Valid only inside a FUSE callback, where the context carries the pointer that Init returned.
App& TheApp() { return *static_cast<App*>(fuse_get_context()->private_data); }
Handle* HandleOf(const fuse_file_info* fi) { return reinterpret_cast<Handle*>(fi->fh); }

// Accepts exactly MAJOR.MINOR in decimal, each 0..255. "1.12" gives {1, 12}, while "1.", ".1",
// "1.2.3", "256.0" and "+1.0" all give nullopt, through the end-pointer, empty-half and range
// checks below.
std::optional<FirmwareVersion> ParseVersion(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  unsigned major = 0;
  unsigned minor = 0;
  const char* end = text.data() + text.size();
  auto a = std::from_chars(text.data(), text.data() + dot, major);
  auto b = std::from_chars(text.data() + dot + 1, end, minor);
  if (a.ec != std::errc() || a.ptr != text.data() + dot || b.ec != std::errc() || b.ptr != end ||
      dot == 0 || dot + 1 == text.size() || major > 0xFF || minor > 0xFF) {
    return std::nullopt;
  }
  return FirmwareVersion{static_cast<Byte>(major), static_cast<Byte>(minor)};
}

// ---- File-system operations --------------------------------------------------

void* Init(fuse_conn_info*, fuse_config* config) {
  // Entries come and go with plug and unplug: the kernel must not cache them.
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  // Returning the App pointer keeps it as the context's private_data for every later callback.
  return fuse_get_context()->private_data;
}

// Presents every entry as owned by the user running the simulator. With default_permissions among
// the mount options, the kernel checks these modes itself.
int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  App& app = TheApp();
  // Find takes the plug state, so the device node paths vanish while unplugged. With the zero
  // timeouts set in Init, the kernel asks again on every lookup.
  const Entry* entry = app.tree.Find(path, app.device.Plugged());
  if (entry == nullptr) return -ENOENT;
  std::memset(st, 0, sizeof *st);
  st->st_uid = getuid();
  st->st_gid = getgid();
  st->st_atim = st->st_mtim = st->st_ctim = app.started;
  switch (entry->type) {
    case EntryType::kDirectory:
      st->st_mode = S_IFDIR | entry->mode;
      st->st_nlink = 2;
      break;
    case EntryType::kSymlink:
      st->st_mode = S_IFLNK | entry->mode;
      st->st_nlink = 1;
      st->st_size = static_cast<off_t>(entry->content.size());
      break;
    case EntryType::kFile:
      st->st_mode = S_IFREG | entry->mode;
      st->st_nlink = 1;
      // The memory file's bytes come from the device at read time, not from entry->content, so its
      // size is the fixed settings image size.
      st->st_size = entry->special == Special::kMemory ? static_cast<off_t>(kSettingsImageSize)
                                                       : static_cast<off_t>(entry->content.size());
      break;
  }
  return 0;
}

// Copies the link target and NUL-terminates it, cutting it to size - 1 bytes. FUSE readlink
// returns 0 on success rather than a length.
int ReadLink(const char* path, char* buffer, size_t size) {
  App& app = TheApp();
  const Entry* entry = app.tree.Find(path, app.device.Plugged());
  if (entry == nullptr) return -ENOENT;
  if (entry->type != EntryType::kSymlink) return -EINVAL;
  // A size of 0 leaves no room for the terminator, and size - 1 would wrap around.
  if (size == 0) return -EINVAL;
  const std::size_t n = std::min(size - 1, entry->content.size());
  std::memcpy(buffer, entry->content.data(), n);
  buffer[n] = '\0';
  return 0;
}

// Ignores the offset and fills the whole listing in one call. Passing 0 as each entry's offset
// lets libfuse handle the paging.
int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  App& app = TheApp();
  const bool plugged = app.device.Plugged();
  const Entry* dir = app.tree.Find(path, plugged);
  if (dir == nullptr) return -ENOENT;
  if (dir->type != EntryType::kDirectory) return -ENOTDIR;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  for (const Entry* child : app.tree.List(path, plugged)) {
    // The name is what follows the last slash of the entry's path.
    const std::string name = child->path.substr(child->path.rfind('/') + 1);
    fill(buffer, name.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  }
  return 0;
}

// Checks the access mode for each kind of entry and gives device nodes their own OpenFile in
// SimDevice. It then stores the Handle pointer in fh for the later callbacks.
int Open(const char* path, fuse_file_info* fi) {
  App& app = TheApp();
  const Entry* entry = app.tree.Find(path, app.device.Plugged());
  if (entry == nullptr) return -ENOENT;
  if (entry->type != EntryType::kFile) return -EISDIR;
  // O_ACCMODE isolates O_RDONLY, O_WRONLY or O_RDWR from the other open flags.
  const int access = fi->flags & O_ACCMODE;
  // If any check below fails, the unique_ptr frees the handle; only a successful open passes it to
  // Keep.
  auto handle = std::make_unique<Handle>(Handle{entry});
  switch (entry->special) {
    case Special::kNone:
    case Special::kMemory:
      // Plain and memory files are read-only. The memory file skips the page cache so each read
      // sees the current firmware memory.
      if (access != O_RDONLY) return -EACCES;
      fi->direct_io = entry->special == Special::kMemory;
      break;
    case Special::kControl:
      // The control file refuses read-only opens. direct_io sends each write straight to Write
      // instead of through the page cache.
      if (access == O_RDONLY) return -EACCES;
      fi->direct_io = 1;
      break;
    case Special::kCommandNode:
    case Special::kListenerNode: {
      const NodeKind kind =
          entry->special == Special::kCommandNode ? NodeKind::kCommand : NodeKind::kListener;
      // Fails with -ENODEV while unplugged, and the caller gets that as the open's error.
      if (int rc = app.device.Open(kind, &handle->device_file); rc < 0) {
        return rc;
      }
      // Every read is a report, not a place in a file.
      fi->direct_io = 1;
      fi->nonseekable = 1;
      break;
    }
  }
  // From here App::handles owns the Handle until Release drops it.
  fi->fh = reinterpret_cast<std::uint64_t>(app.Keep(std::move(handle)));
  return 0;
}

// Frees the device's OpenFile before dropping the Handle, because the Handle holds the only
// pointer to it in this file.
int Release(const char*, fuse_file_info* fi) {
  Handle* handle = HandleOf(fi);
  if (handle == nullptr) return 0;
  App& app = TheApp();
  if (handle->device_file != nullptr) app.device.Release(handle->device_file);
  app.Drop(handle);
  return 0;
}

// Serves a byte range of fixed content. With 10 bytes, offset 8 and size 4 it copies 2; an offset
// at or past the end returns 0 for end of file.
int ReadSlice(std::string_view content, char* buffer, size_t size, off_t offset) {
  if (offset < 0) return -EINVAL;
  if (static_cast<std::size_t>(offset) >= content.size()) return 0;
  const std::size_t n = std::min(size, content.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, content.data() + offset, n);
  return static_cast<int>(n);
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  App& app = TheApp();
  Handle* handle = HandleOf(fi);
  switch (handle->entry->special) {
    case Special::kNone:
      return ReadSlice(handle->entry->content, buffer, size, offset);
    case Special::kMemory: {
      // Takes a fresh copy of the memory on each read, so any offset reads from the current image.
      const std::vector<Byte> memory = app.device.MemoryBytes();
      return ReadSlice({reinterpret_cast<const char*>(memory.data()), memory.size()}, buffer, size,
                       offset);
    }
    case Special::kControl:
      // The control file has nothing to read, even when opened read-write.
      return -EBADF;
    case Special::kCommandNode:
    case Special::kListenerNode: {
      // Captures the fuse instance for the abandon check, which SimDevice::Read calls while it
      // waits. A blocking read then ends when its caller is interrupted or the session is exiting.
      fuse* self = fuse_get_context()->fuse;
      // The flags of this read: O_NONBLOCK may have been set after the open.
      return app.device.Read(handle->device_file, (fi->flags & O_NONBLOCK) != 0, buffer, size,
                             [self] {
        return fuse_interrupted() != 0 || fuse_session_exited(fuse_get_session(self)) != 0;
      });
    }
  }
  // Returned only for a special value outside the cases above.
  return -EIO;
}

// The offset is ignored: control takes one command per write call, and device nodes take one
// report per write.
int Write(const char*, const char* data, size_t size, off_t, fuse_file_info* fi) {
  App& app = TheApp();
  Handle* handle = HandleOf(fi);
  switch (handle->entry->special) {
    case Special::kControl: {
      // An empty string means the command ran. Any other string is the reason, which is logged to
      // stderr and reported as EINVAL.
      const std::string error = app.device.Control(std::string_view(data, size));
      if (!error.empty()) {
        std::cerr << "vantor-sim: " << error << "\n";
        return -EINVAL;
      }
      // The whole buffer counts as written, so the writer does not retry the rest.
      return static_cast<int>(size);
    }
    case Special::kCommandNode:
    case Special::kListenerNode:
      // Returns the byte count or -errno from SimDevice; for example, -EINVAL unless exactly one
      // whole report is written.
      return app.device.Write(handle->device_file, data, size);
    default:
      return -EBADF;
  }
}

int Truncate(const char* path, off_t, fuse_file_info*) {
  // "echo press 65 > control" opens with O_TRUNC.
  App& app = TheApp();
  const Entry* entry = app.tree.Find(path, app.device.Plugged());
  if (entry == nullptr) return -ENOENT;
  // Truncation is accepted and ignored on control, which has no content; every other file refuses
  // it.
  return entry->special == Special::kControl ? 0 : -EACCES;
}

// Plain, memory and control files never block, so they report ready at once. Their poll handle is
// destroyed because no notification will ever follow.
int Poll(const char*, fuse_file_info* fi, fuse_pollhandle* ph, unsigned* revents) {
  Handle* handle = HandleOf(fi);
  if (handle->device_file == nullptr) {
    if (ph != nullptr) fuse_pollhandle_destroy(ph);
    *revents = POLLIN | POLLRDNORM | POLLOUT | POLLWRNORM;
    return 0;
  }
  *revents = TheApp().device.Poll(handle->device_file, ph);
  return 0;
}

int Ioctl(const char*, unsigned int command, void*, fuse_file_info* fi, unsigned int flags,
          void* data) {
  // FUSE_IOCTL_DIR marks an ioctl on a directory, and none is supported there.
  if (flags & FUSE_IOCTL_DIR) return -ENOTTY;
  Handle* handle = HandleOf(fi);
  if (handle->device_file == nullptr) return -ENOTTY;
  // data is the buffer libfuse prepared for the command's encoded size and direction.
  return TheApp().device.Ioctl(handle->device_file, command, data);
}

// Members left unset stay null from value-initialization, so libfuse treats those operations as
// not implemented.
fuse_operations MakeOperations() {
  fuse_operations ops{};
  ops.init = Init;
  ops.getattr = GetAttr;
  ops.readlink = ReadLink;
  ops.readdir = ReadDir;
  ops.open = Open;
  ops.release = Release;
  ops.read = Read;
  ops.write = Write;
  ops.truncate = Truncate;
  ops.poll = Poll;
  ops.ioctl = Ioctl;
  return ops;
}

// Every help request prints the usage text above.
class UsageText : public CLI::FormatterBase {
 public:
  // Ignores the app, name and mode, so every form of help shows the same kUsage text.
  std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
    return kUsage;
  }
};

// The same file given twice: one use would destroy the other's content.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  // equivalent compares file identity but fails when a file does not exist yet. The fallback
  // compares normalized paths, so "./t" and "t" count as one file even before it is created.
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// Returns the exit status for a usage problem (2) or a help request (0), or -1
// when the options are fine.
int ParseOptions(int argc, char** argv, Options& options) {
  CLI::App app("vantor-sim", "vantor-sim");
  app.formatter(std::make_shared<UsageText>());
  std::string state;
  std::string trace;
  std::string firmware;
  std::string product;
  app.add_option("MOUNTDIR", options.mount_dir)->required();
  app.add_option("--state", state);
  app.add_option("--trace", trace);
  // The later *ParseVersion dereference relies on this check having rejected every string that
  // ParseVersion refuses.
  app.add_option("--firmware", firmware)->check([](const std::string& text) {
    return ParseVersion(text) ? std::string() : std::string("--firmware takes MAJOR.MINOR, each 0..255");
  });
  // IsMember limits the product to these spellings; anything other than "0001" maps to 0xA131
  // below.
  app.add_option("--product", product)->check(CLI::IsMember({"0001", "a131", "A131"}));
  app.add_flag("--allow-other", options.allow_other);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << kUsage;
    return 0;
  } catch (const CLI::ParseError& error) {
    std::cerr << "vantor-sim: " << error.what() << "\n" << kUsage;
    return 2;
  }
  // An empty string means the flag was absent, so the default in Options stands.
  if (!state.empty()) options.state_file = state;
  if (!trace.empty()) options.trace_file = trace;
  if (!firmware.empty()) options.version = *ParseVersion(firmware);
  if (!product.empty()) options.product = product == "0001" ? 0x0001 : 0xA131;
  if (options.state_file && options.trace_file && SameFile(*options.state_file, *options.trace_file)) {
    std::cerr << "vantor-sim: --trace and --state name the same file\n";
    return 2;
  }
  return -1;
}

// A simulator killed without unmounting leaves a dead mount behind: every
// access to the folder fails with "Transport endpoint is not connected" until
// it is unmounted. The helper that mounted it with auto_unmount does that
// within moments (and must have done so before a new mount appears there, or
// it would unmount the new one); when it does not, the mount is detached here.
bool ClearDeadMount(const std::string& dir) {
  // A dead mount answers stat with ENOTCONN. Any other result, success or another error, counts as
  // not dead.
  const auto dead = [&] {
    struct stat st {};
    return ::stat(dir.c_str(), &st) != 0 && errno == ENOTCONN;
  };
  // Waits up to 40 × 50 ms, about 2 seconds, for the auto_unmount helper to clear the mount first.
  for (int i = 0; i < 40 && dead(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!dead()) return true;
  std::cerr << "vantor-sim: detaching the dead mount on " << dir << "\n";
  // MNT_DETACH unmounts lazily, which works even while the dead mount is still in use; it needs
  // privilege.
  if (::umount2(dir.c_str(), MNT_DETACH) != 0) {
    // Not root: fusermount3 unmounts the user's own FUSE mounts.
    const char* argv[] = {"fusermount3", "-u", "-z", "--", dir.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH. The child's exit status is not examined, because the result is
    // judged by checking the mount again.
    if (::posix_spawnp(&pid, "fusermount3", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
      int status = 0;
      // Retries when a signal interrupts waitpid, so the child is reaped before the final check.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  return !dead();
}

// The order matters. The trace opens before App so the device can write to it, the state loads
// before mounting so the first read sees it, and the state is saved only after the loop and the
// unmount end.
int Run(const Options& options) {
  TraceFile trace;
  if (options.trace_file) {
    if (const Status opened = trace.Open(*options.trace_file); !opened) {
      std::cerr << "vantor-sim: " << opened.error << "\n";
      return 1;
    }
  }
  // App lives in this frame for the whole loop; fuse_new receives its address as private data.
  App app(options, options.trace_file ? &trace : nullptr);
  if (std::string error; !app.device.LoadState(error)) {
    std::cerr << "vantor-sim: " << error << "\n";
    return 1;
  }

  // auto_unmount: a simulator that dies without unmounting leaves no dead mount behind.
  std::string mount_options = "fsname=vantor-sim,subtype=vantor-sim,default_permissions,auto_unmount";
  if (options.allow_other) mount_options += ",allow_other";
  fuse_args args = FUSE_ARGS_INIT(0, nullptr);
  // The first argument plays the part of the program name, as in argv.
  fuse_opt_add_arg(&args, "vantor-sim");
  fuse_opt_add_arg(&args, "-o");
  fuse_opt_add_arg(&args, mount_options.c_str());
  const fuse_operations ops = MakeOperations();
  fuse* fs = fuse_new(&args, &ops, sizeof ops, &app);
  fuse_opt_free_args(&args);
  if (fs == nullptr) {
    std::cerr << "vantor-sim: cannot set up the file system\n";
    return 1;
  }
  // Runs after fuse_new but before fuse_mount, so a failure here only needs fuse_destroy.
  if (!ClearDeadMount(options.mount_dir)) {
    std::cerr << "vantor-sim: " << options.mount_dir << " is a dead mount that cannot be detached\n";
    fuse_destroy(fs);
    return 1;
  }
  if (fuse_mount(fs, options.mount_dir.c_str()) != 0) {
    std::cerr << "vantor-sim: cannot mount on " << options.mount_dir
              << " (is /dev/fuse there and the directory empty?)\n";
    fuse_destroy(fs);
    return 1;
  }
  fuse_session* session = fuse_get_session(fs);
  // These handlers make SIGINT, SIGTERM and SIGHUP end the loop. SimDevice's background thread
  // blocks these signals, so they reach other threads.
  if (fuse_set_signal_handlers(session) != 0) {
    fuse_unmount(fs);
    fuse_destroy(fs);
    return 1;
  }
  std::cerr << "vantor-sim: keyboard " << (options.product == 0x0001 ? "04d9:0001" : "04d9:a131")
            << " firmware " << int{options.version.major} << "." << int{options.version.minor}
            << " on " << options.mount_dir << "\n";

  fuse_loop_config* loop = fuse_loop_cfg_create();
  // Up to 16 worker threads, so reads blocked on device nodes do not stall the other callbacks.
  fuse_loop_cfg_set_max_threads(loop, 16);
  const int result = fuse_loop_mt(fs, loop);
  fuse_loop_cfg_destroy(loop);

  fuse_remove_signal_handlers(session);
  fuse_unmount(fs);
  fuse_destroy(fs);
  // Saves after the unmount, when no callback can change the memory any more.
  app.device.SaveStateIfChanged();
  // 0 and the three termination signal numbers all count as a clean stop.
  return result == 0 || result == SIGINT || result == SIGTERM || result == SIGHUP ? 0 : 1;
}

}  // namespace
}  // namespace vantor::sim

// ParseOptions returns -1 to go on; any other value is the exit status to stop with.
int main(int argc, char** argv) {
  vantor::sim::Options options;
  if (int status = vantor::sim::ParseOptions(argc, argv, options); status >= 0) return status;
  return vantor::sim::Run(options);
}
