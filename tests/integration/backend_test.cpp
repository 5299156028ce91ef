// The Linux hidraw backend against the simulated keyboard served through FUSE:
// discovery, the nodes' behaviour (feature ioctls, reads, poll, blocking
// reads, unplug) and the listener thread.
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>

#include "device/listener.h"
#include "device/pacer.h"
#include "support/fuse.h"
#include "platform/linux/connection.h"
#include "platform/linux/discovery.h"
#include "platform/linux/hidraw_transport.h"
#include "platform/linux/report_descriptor.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {

using namespace std::chrono_literals;
using simtest::SimKeyboard;
namespace fs = std::filesystem;
using namespace hidraw;

// Lists the hidraw nodes under the mount, opens the first node of each role and moves both
// descriptors into one transport. The command handle is opened first, then the listener handle.
HidrawTransport OpenKeyboard(const fs::path& root) {
  const auto nodes = ListHidrawNodes(root);
  OpenedNode command = OpenFirst(nodes, NodeRole::kCommand);
  OpenedNode listener = OpenFirst(nodes, NodeRole::kListener);
  return HidrawTransport(std::move(command.fd), command.path, std::move(listener.fd),
                         listener.path);
}

TEST(Backend, DiscoveryFindsBothNodesForEitherProduct) {
  VANTOR_REQUIRE_FUSE();
  struct Case {
    const char* product;
    std::uint16_t id;
    const char* listed;
  };
  // Each case pairs the product passed to the simulator, the numeric product ID that discovery
  // must report, and the vendor:product text that `list` must print. The cases share no state
  // because each starts its own simulator.
  for (const Case& c : {Case{"a131", 0xA131, "04d9:a131"}, Case{"0001", 0x0001, "04d9:0001"}}) {
    SCOPED_TRACE(c.product);
    SimKeyboard sim({"--product", c.product, "--firmware", "2.7"});
    ASSERT_TRUE(sim.Started()) << sim.error();
    const auto nodes = ListHidrawNodes(sim.mount());
    // Exactly two nodes are expected, in a fixed order: index 0 is the command interface and index
    // 1 is the listener on interface number 1.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].product, c.id);
    EXPECT_TRUE(nodes[0].IsCommandInterface());
    EXPECT_FALSE(nodes[0].IsListenerInterface());
    EXPECT_TRUE(nodes[1].IsListenerInterface());
    EXPECT_EQ(nodes[1].interface_number, 1);
    OpenedNode command = OpenFirst(nodes, NodeRole::kCommand);
    OpenedNode listener = OpenFirst(nodes, NodeRole::kListener);
    // Each role opens the node whose index matches its position in the list, so hidraw0 is the
    // command node and hidraw1 is the listener.
    EXPECT_EQ(command.path, sim.mount() / "dev/hidraw0");
    EXPECT_EQ(listener.path, sim.mount() / "dev/hidraw1");
    EXPECT_TRUE(command.fd.valid());
    EXPECT_TRUE(listener.fd.valid());

    // The same discovery is checked through vantorctl. Its `list` output must name the product,
    // both node paths and the firmware version given to this simulator.
    const auto list = sim.Ctl({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find(c.listed), std::string::npos) << list.out;
    EXPECT_NE(list.out.find((sim.mount() / "dev/hidraw0").string()), std::string::npos);
    EXPECT_NE(list.out.find((sim.mount() / "dev/hidraw1").string()), std::string::npos);
    EXPECT_NE(list.out.find("firmware 2.7"), std::string::npos) << list.out;
  }
}

TEST(Backend, ReportDescriptorsDescribeTheTwoInterfaces) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  const auto command =
      ReadReportDescriptor(ReadBytes(sim.mount() / "sys/class/hidraw/hidraw0/device/report_descriptor"));
  // The command interface uses no report IDs, so its sizes are queried under ID 0: 64 bytes for
  // input and output and 8 for feature reports. These are the sizes the raw node test below relies
  // on.
  EXPECT_FALSE(command.uses_report_ids);
  EXPECT_EQ(command.DataBytes(ReportKind::kInput, 0), 64u);
  EXPECT_EQ(command.DataBytes(ReportKind::kOutput, 0), 64u);
  EXPECT_EQ(command.DataBytes(ReportKind::kFeature, 0), 8u);
  const auto listener =
      ReadReportDescriptor(ReadBytes(sim.mount() / "sys/class/hidraw/hidraw1/device/report_descriptor"));
  // The listener interface uses report IDs, and the key report (ID 4) and the noise report (ID 3)
  // each carry three data bytes.
  EXPECT_TRUE(listener.uses_report_ids);
  EXPECT_GE(listener.collections, 3);
  EXPECT_EQ(listener.DataBytes(ReportKind::kInput, 4), 3u);
  EXPECT_EQ(listener.DataBytes(ReportKind::kInput, 3), 3u);  // the "noise" report
}

TEST(Backend, NodesBehaveLikeHidraw) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  // The node is opened directly, without the backend, so only the simulated hidraw behaviour is
  // under test.
  UniqueFd command(::open((sim.mount() / "dev/hidraw0").c_str(), O_RDWR));
  ASSERT_TRUE(command.valid());
  // GET_DEVICE_INFO: set, then get the answer (byte 0 the report ID 0).
  std::array<Byte, 9> report = {0, 0x80, 0, 0, 0, 0, 0, 0, 0x7F};
  EXPECT_EQ(::ioctl(command.get(), HIDIOCSFEATURE(9), report.data()), 9);
  std::array<Byte, 9> answer{};
  EXPECT_EQ(::ioctl(command.get(), HIDIOCGFEATURE(9), answer.data()), 9);
  EXPECT_EQ(answer[0], 0);
  EXPECT_EQ(answer[2], 1);  // firmware 1.1
  EXPECT_EQ(answer[3], 1);
  // READ_KEY_BITMAP: one 64-byte report comes, without a report ID.
  report = {0, 0x8E, 0, 0, 18, 0, 0, 0, 0x5F};
  ASSERT_EQ(::ioctl(command.get(), HIDIOCSFEATURE(9), report.data()), 9);
  ASSERT_EQ(::ioctl(command.get(), HIDIOCGFEATURE(9), answer.data()), 9);
  // The bitmap answer arrives asynchronously, so poll has up to two seconds to report it readable.
  pollfd entry{command.get(), POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 2000), 1);
  std::array<Byte, 65> data{};
  // The buffer holds 65 bytes, yet the read returns 64: on this interface, which has no report
  // IDs, reports come without an ID byte.
  EXPECT_EQ(::read(command.get(), data.data(), data.size()), 64);
  // Nothing more: poll times out.
  EXPECT_EQ(::poll(&entry, 1, 50), 0);
  // A write takes the 65-byte report.
  std::array<Byte, 65> block{};
  // Writes do carry the report ID byte, so a 64-byte output report is written as 65 bytes.
  EXPECT_EQ(::write(command.get(), block.data(), block.size()), 65);
}

TEST(Backend, BlockingReadWaitsForAReportAndFailsWhenUnplugged) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  UniqueFd listener(::open((sim.mount() / "dev/hidraw1").c_str(), O_RDWR));
  ASSERT_TRUE(listener.valid());
  // The value starts at -2 so that a read that never ran cannot be mistaken for either a success
  // or a failure (-1).
  std::atomic<ssize_t> got{-2};
  std::array<Byte, 64> data{};
  // The thread blocks inside read() until the simulator delivers the key press below.
  std::thread reader([&] { got = ::read(listener.get(), data.data(), data.size()); });
  sim.Control("press 65");
  reader.join();
  // Four bytes arrive: the report ID 4 followed by the three data bytes that the descriptor test
  // expects. Byte 2 echoes the code given to `press`.
  ASSERT_EQ(got.load(), 4);
  EXPECT_EQ(data[0], 4);
  EXPECT_EQ(data[1], 1);
  EXPECT_EQ(data[2], 65);

  std::atomic<int> error{0};
  std::thread waiting([&] {
    got = ::read(listener.get(), data.data(), data.size());
    // errno is thread-local, so it is copied inside the thread that made the failing read.
    error = errno;
  });
  // Unplugging must wake the blocked read with EIO rather than leave it waiting.
  sim.Control("unplug");
  waiting.join();
  EXPECT_EQ(got.load(), -1);
  EXPECT_EQ(error.load(), EIO);
  pollfd entry{listener.get(), POLLIN, 0};
  // A dead node must become ready at once, with the error or hang-up bit set, so that poll-based
  // loops notice the removal.
  EXPECT_EQ(::poll(&entry, 1, 100), 1);
  EXPECT_NE(entry.revents & (POLLERR | POLLHUP), 0);
  // While the keyboard is unplugged, discovery finds no nodes; after `plug`, both nodes come back.
  EXPECT_TRUE(ListHidrawNodes(sim.mount()).empty());
  sim.Control("plug");
  EXPECT_EQ(ListHidrawNodes(sim.mount()).size(), 2u);
}

TEST(Backend, ListenerThreadHearsKeysAndAcknowledgementsAndSkipsNoise) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  HidrawTransport transport = OpenKeyboard(sim.mount());
  ASSERT_TRUE(transport.CommandOpen());
  ASSERT_TRUE(transport.ListenerOpen());

  // The key callback runs on the listener thread, so the mutex guards `keys` and the condition
  // variable wakes the waiting test thread.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Byte> keys;
  AckFlag ack;
  SleepingPacer pacer;
  Listener listener(transport, ack, [&](Byte code) {
    std::lock_guard lock(mu);
    keys.push_back(code);
    cv.notify_all();
  }, pacer);
  // From here on, the listener thread reads the listener node and hands acknowledgements to `ack`
  // and key codes to the callback.
  listener.Start();

  // The noise report is sent before the press. Had the listener turned it into a key, it would sit
  // ahead of 66 in `keys`.
  sim.Control("noise");
  sim.Control("press 66");
  {
    std::unique_lock lock(mu);
    // The wait lasts up to five seconds, and the predicate guards against spurious wake-ups.
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return !keys.empty(); }));
    EXPECT_EQ(keys, std::vector<Byte>{66});  // the noise report never became a key
  }
  // A set command is acknowledged: SET_GAME_MODE with the constant 1.
  ack.Clear();
  const FeatureReport game_mode = {0, 0x09, 1, 0, 0, 0, 0, 0, 0xF5};
  ASSERT_EQ(transport.SetFeature(game_mode), IoStatus::kOk);
  // The test polls up to 500 times at 10 ms, which gives about five seconds for the
  // acknowledgement to arrive.
  for (int i = 0; i < 500 && !ack.IsSet(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(ack.IsSet());
  listener.Stop();
  // After Stop, the count must be zero, meaning no read failed while the listener ran.
  EXPECT_EQ(listener.failed_reads(), 0u);

  bool noise_traced = false;
  for (const std::string& line : sim.TraceLines()) {
    // The trace shows the listener did receive the noise report with ID 03; it was only left out
    // of the key stream.
    if (line.find("lis INPUT 03 04 00 00") != std::string::npos) noise_traced = true;
  }
  EXPECT_TRUE(noise_traced);
}

TEST(Backend, PermissionRefusalNamesTheNode) {
  VANTOR_REQUIRE_FUSE();
  // Root opens any node; run vantorctl as "nobody", for whom the nodes (0600,
  // owned by root) refuse, as real hidraw nodes without the udev rule do.
  SimKeyboard sim({"--allow-other"});
  ASSERT_TRUE(sim.Started()) << sim.error();
  // UID 65534 is the conventional "nobody" account.
  const uid_t nobody = 65534;
  const auto result = sim.Ctl({"dump"}, nobody);
  // Statuses 126 and 127 are taken to mean that vantorctl could not be started under that UID
  // here, so the test is skipped rather than failed.
  if (result.status == 126 || result.status == 127) {
    GTEST_SKIP() << "cannot run vantorctl as uid " << nobody << " here";
  }
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_NE(result.err.find("permission denied"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find((sim.mount() / "dev/hidraw0").string()), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("70-vantor.rules"), std::string::npos) << result.err;
  // Exactly one newline means the whole refusal, with the node path and the rules file name, fits
  // on one line.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

TEST(Backend, StopUnmounts) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  // The mount is checked before and after Stop, so Stop is shown to detach it, not merely to end
  // the process.
  EXPECT_TRUE(simtest::IsMountPoint(sim.mount()));
  EXPECT_TRUE(sim.Stop());
  EXPECT_FALSE(simtest::IsMountPoint(sim.mount()));
}

// A Connection exists without a keyboard, opens it when it comes, and after a
// removal opens each handle again on its own; the device link keeps working
// on the same transport throughout.
TEST(Backend, AConnectionWaitsForItsKeyboardAndReopensEachHandle) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  // The keyboard is removed before the Connection is built, so the Connection starts out with no
  // device.
  sim.Control("unplug");
  Connection connection(sim.mount());
  EXPECT_EQ(connection.Open().error, "no keyboard connected");
  EXPECT_FALSE(connection.CommandOpen());
  EXPECT_FALSE(connection.ListenerOpen());

  sim.Control("plug");
  // Once the keyboard is plugged in, Open succeeds, and the listener thread is already running
  // when it returns.
  ASSERT_TRUE(connection.Open());
  EXPECT_TRUE(connection.listener().Running());
  ConfigState state;
  // The steps run in this order: read the keyboard, take the device copy, edit, then Synchronise.
  // The memory check confirms the edit reached the keyboard.
  ASSERT_TRUE(connection.link().ReadAll(state.image));
  state.TakeDeviceCopy();
  state.image.report_rate = 1;
  ASSERT_TRUE(connection.link().Synchronise(state));
  EXPECT_EQ(sim.Memory().report_rate, 1);

  // Removed and back: the old handles are dead until each opens again.
  sim.Control("unplug");
  sim.Control("plug");
  // The old descriptors died with the removal, so reading fails even though the keyboard is back.
  EXPECT_FALSE(connection.link().ReadAll(state.image));
  // The command handle is reopened alone. The listener handle stays as it was until it is closed
  // and reopened below.
  connection.CloseCommand();
  ASSERT_TRUE(connection.OpenCommand());
  ASSERT_TRUE(connection.link().ReadAll(state.image));
  connection.CloseListener();
  // Closing the listener handle stops its thread.
  EXPECT_FALSE(connection.listener().Running());
  ASSERT_TRUE(connection.OpenListener());
  state.image.report_rate = 2;
  // With both handles reopened, the same link must carry a new edit through to the keyboard.
  ASSERT_TRUE(connection.link().Synchronise(state));
  EXPECT_EQ(sim.Memory().report_rate, 2);
}

// The helper that unmounts a crashed simulator's folder, if it still runs.
std::optional<pid_t> UnmountHelper(const fs::path& mount) {
  // Every /proc entry with an all-digit name is a process ID. Each process's NUL-separated command
  // line is read in binary and searched for fusermount together with the mount path.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find("fusermount") != std::string::npos &&
        cmdline.find(mount.string()) != std::string::npos) {
      // The first matching process wins, and its name is all digits, so stol cannot fail on it.
      return static_cast<pid_t>(std::stol(name));
    }
  }
  // When no process matches, nullopt is returned.
  return std::nullopt;
}

TEST(Backend, AfterACrashTheSameFolderMountsAgain) {
  VANTOR_REQUIRE_FUSE();
  SimKeyboard sim;
  ASSERT_TRUE(sim.Started()) << sim.error();
  // Killed: started again at once on the same folder.
  sim.Kill();
  ASSERT_TRUE(sim.Restart()) << sim.error();
  EXPECT_EQ(sim.Ctl({"dump"}).status, 0);

  // Killed together with the helper that would unmount it: the folder stays a
  // dead mount until the next start detaches it.
  const std::optional<pid_t> helper = UnmountHelper(sim.mount());
  ASSERT_TRUE(helper.has_value());
  ::kill(*helper, SIGSTOP);
  sim.Kill();
  struct stat st {};
  // A FUSE mount whose server is gone fails stat with ENOTCONN, which is the dead mount that
  // Restart must detach.
  EXPECT_NE(::stat(sim.mount().c_str(), &st), 0);
  EXPECT_EQ(errno, ENOTCONN);
  ::kill(*helper, SIGKILL);
  ASSERT_TRUE(sim.Restart()) << sim.error();
  EXPECT_EQ(sim.Ctl({"dump"}).status, 0);
}

}  // namespace
}  // namespace vantor
