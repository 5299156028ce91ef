// The hidraw transport over socket pairs that keep message boundaries, as
// hidraw keeps report boundaries: one read takes one report.
#include "platform/linux/hidraw_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "harness/temp_dir.h"

namespace vantor::hidraw {
namespace {

using namespace std::chrono_literals;

// Fixture that gives the transport one end of each of two SOCK_SEQPACKET pairs, one for the
// command node and one for the listener node, and keeps the other ends as the device side that the
// tests write to and read from.
class TransportOverSockets : public ::testing::Test {
 protected:
  void SetUp() override {
    int command[2];
    int listener[2];
    // SOCK_SEQPACKET is used rather than a stream socket because a stream would join two sends
    // into one read, and then the short-report and skipped-report cases below could not be told
    // apart.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, command), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, listener), 0);
    // Index 1 of each pair stays with the test as the device end, and index 0 goes to the
    // transport; both ends are held in UniqueFd from here on.
    device_command_.Reset(command[1]);
    device_listener_.Reset(listener[1]);
    // The two node names are the labels that the transport's error strings must carry, which the
    // tests check; the file descriptors themselves come from the socket pairs.
    transport_ = HidrawTransport(UniqueFd(command[0]), "/dev/hidraw0", UniqueFd(listener[0]),
                                 "/dev/hidraw1");
  }

  // The vector is taken by value so that call sites can pass brace lists. A failing ASSERT inside
  // this void helper returns only from the helper, not from the test that called it.
  static void Send(const UniqueFd& fd, std::vector<Byte> report) {
    ASSERT_EQ(::write(fd.get(), report.data(), report.size()),
              static_cast<ssize_t>(report.size()));
  }

  UniqueFd device_command_;
  UniqueFd device_listener_;
  HidrawTransport transport_;
};

// The data bytes are 1 to 64, and the report is filled with 0xEE first. A 0 at index 0 afterwards
// therefore shows that Read wrote that byte itself, and indexes 1 to 64 must hold exactly what was
// sent.
TEST_F(TransportOverSockets, ReadPutsThe64DataBytesAfterAZeroByte) {
  std::vector<Byte> data(64);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<Byte>(i + 1);
  Send(device_command_, data);
  BlockReport report;
  report.fill(0xEE);
  ASSERT_EQ(transport_.Read(report, 100ms), IoStatus::kOk);
  EXPECT_EQ(report[0], 0);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), report.begin() + 1));
}

// With nothing queued, Read must return kTimeout once its 20 ms bound runs out. A 10-byte report,
// shorter than the 64 data bytes, then gives kShort, and the error names the command node.
TEST_F(TransportOverSockets, ReadIsBoundedAndShortReportsAreReported) {
  BlockReport report;
  EXPECT_EQ(transport_.Read(report, 20ms), IoStatus::kTimeout);
  EXPECT_NE(transport_.command_error().find("no report in time"), std::string::npos);
  Send(device_command_, std::vector<Byte>(10, 0xAB));
  EXPECT_EQ(transport_.Read(report, 100ms), IoStatus::kShort);
  EXPECT_NE(transport_.command_error().find("/dev/hidraw0"), std::string::npos);
}

// The report goes out whole, byte 0 included. The read buffer is 128 bytes, so a longer or shorter
// write would show as a count other than 65.
TEST_F(TransportOverSockets, WriteSendsAll65Bytes) {
  BlockReport report{};
  report[1] = 0x42;
  report[64] = 0x99;
  ASSERT_EQ(transport_.Write(report), IoStatus::kOk);
  std::array<Byte, 128> got{};
  ASSERT_EQ(::read(device_command_.get(), got.data(), got.size()), 65);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 0x42);
  EXPECT_EQ(got[64], 0x99);
}

// ReadListener passes over reports whose first byte is not 4, whatever their length. From a report
// 4 it keeps only the first four bytes.
TEST_F(TransportOverSockets, ListenerKeepsOnlyReport4) {
  Send(device_listener_, {3, 4, 0, 0});          // another collection's report
  Send(device_listener_, {2, 1});                // a short one of another ID
  Send(device_listener_, {4, 1, 0x41, 0, 7, 7});  // report 4: the first four bytes count
  ListenerReport report{};
  ASSERT_EQ(transport_.ReadListener(report, 200ms), IoStatus::kOk);
  // The trailing 7, 7 of the sent report are dropped: the result holds exactly 4, 1, 0x41, 0.
  EXPECT_EQ(report, (ListenerReport{4, 1, 0x41, 0}));
  // Only other reports: the bound runs out.
  Send(device_listener_, {3, 4, 0, 0});
  // Only a non-4 report is queued, so ReadListener keeps discarding and ends with kTimeout after
  // its 30 ms bound.
  EXPECT_EQ(transport_.ReadListener(report, 30ms), IoStatus::kTimeout);
}

// The hang-up must end the read with kFailed and a non-empty listener_error, not with kTimeout
// after the 200 ms bound.
TEST_F(TransportOverSockets, GoneDeviceIsAFailureWithAReason) {
  device_listener_.Reset();  // the other end closes: poll reports a hang-up
  ListenerReport report{};
  EXPECT_EQ(transport_.ReadListener(report, 200ms), IoStatus::kFailed);
  EXPECT_FALSE(transport_.listener_error().empty());
}

// A socket does not accept the feature request, and the system answers ENOTTY. The error text must
// carry both the node name and that system message, and GetFeature fails the same way.
TEST_F(TransportOverSockets, FeatureReportOnANonHidNodeFailsWithTheSystemsReason) {
  FeatureReport report{};
  EXPECT_EQ(transport_.SetFeature(report), IoStatus::kFailed);
  EXPECT_NE(transport_.command_error().find("/dev/hidraw0"), std::string::npos);
  EXPECT_NE(transport_.command_error().find(std::strerror(ENOTTY)), std::string::npos)
      << transport_.command_error();
  EXPECT_EQ(transport_.GetFeature(report), IoStatus::kFailed);
}

// With no handles at all, every operation gives kNotOpen, not kFailed or kTimeout, even Read and
// ReadListener with a 1 ms bound.
TEST(HidrawTransport, ClosedHandlesAreNotOpen) {
  HidrawTransport transport;
  FeatureReport feature{};
  BlockReport block{};
  ListenerReport listener{};
  EXPECT_FALSE(transport.CommandOpen());
  EXPECT_FALSE(transport.ListenerOpen());
  EXPECT_EQ(transport.SetFeature(feature), IoStatus::kNotOpen);
  EXPECT_EQ(transport.GetFeature(feature), IoStatus::kNotOpen);
  EXPECT_EQ(transport.Write(block), IoStatus::kNotOpen);
  EXPECT_EQ(transport.Read(block, 1ms), IoStatus::kNotOpen);
  EXPECT_EQ(transport.ReadListener(listener, 1ms), IoStatus::kNotOpen);
}

// Closing one handle leaves the other open and keeps the closed node's name. AdoptCommand then
// replaces both the fd and the name, and a read over the new pair succeeds.
TEST_F(TransportOverSockets, EachHandleClosesAndOpensOnItsOwn) {
  transport_.CloseCommand();
  EXPECT_FALSE(transport_.CommandOpen());
  EXPECT_TRUE(transport_.ListenerOpen());
  FeatureReport report{};
  EXPECT_EQ(transport_.SetFeature(report), IoStatus::kNotOpen);
  EXPECT_EQ(transport_.CommandNode(), "/dev/hidraw0");  // still named in messages

  int command[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, command), 0);
  device_command_.Reset(command[1]);
  ASSERT_TRUE(transport_.AdoptCommand(UniqueFd(command[0]), "/dev/hidraw5"));
  EXPECT_EQ(transport_.CommandNode(), "/dev/hidraw5");
  Send(device_command_, std::vector<Byte>(64, 0x11));
  BlockReport block;
  EXPECT_EQ(transport_.Read(block, 100ms), IoStatus::kOk);

  transport_.CloseListener();
  EXPECT_FALSE(transport_.ListenerOpen());
  EXPECT_TRUE(transport_.CommandOpen());
}

// Without O_NONBLOCK a command read would block instead of timing out: a
// handle that cannot have it is not taken.
TEST(HidrawTransport, ACommandHandleThatCannotBeMadeNonBlockingIsAFailedOpen) {
  HidrawTransport transport;
  // 1 << 20 is a descriptor number that is not open here, so making it non-blocking fails with
  // EBADF. The handle is refused and CommandOpen stays false.
  const Status status = transport.AdoptCommand(UniqueFd(1 << 20), "/dev/hidraw9");
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.error, "cannot make \"/dev/hidraw9\" non-blocking: Bad file descriptor");
  EXPECT_FALSE(transport.CommandOpen());
  // An open failure quotes the path and appends the system's reason.
  EXPECT_EQ(transport.OpenCommand("/nonexistent/hidraw0").error,
            "cannot open \"/nonexistent/hidraw0\": No such file or directory");
}

// The lock every long operation takes: one holder per node, whoever opened it.
TEST(HidrawTransport, TheLockHasOneHolderAtATime) {
  // A regular file in a temp folder stands in for the node. The two transports open it separately,
  // so the lock is contested between two independent opens.
  const TempDir temp("vantor-lock");
  const std::filesystem::path node = temp.path() / "hidraw0";
  WriteBytes(node, {0});
  HidrawTransport first;
  HidrawTransport second;
  ASSERT_TRUE(first.OpenCommand(node));
  ASSERT_TRUE(second.OpenCommand(node));
  EXPECT_EQ(first.TryLock(), IoStatus::kOk);
  const IoStatus refused = second.TryLock();
  EXPECT_EQ(refused, IoStatus::kFailed);
  // The refused TryLock compares equal to kFailed and also carries EWOULDBLOCK, which shows it
  // returned at once rather than waiting.
  EXPECT_EQ(refused.errnum(), EWOULDBLOCK);
  first.Unlock();
  EXPECT_EQ(second.TryLock(), IoStatus::kOk);
  // Closing the command handle releases the lock without an Unlock call, so first can take it
  // again.
  second.CloseCommand();  // closing lets go of it too
  EXPECT_EQ(first.TryLock(), IoStatus::kOk);
  // A transport with no command handle cannot lock and reports kNotOpen.
  EXPECT_EQ(HidrawTransport().TryLock(), IoStatus::kNotOpen);
}

}  // namespace
}  // namespace vantor::hidraw
