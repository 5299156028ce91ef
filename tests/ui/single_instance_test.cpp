// One instance per user, and the orderly end on SIGTERM and SIGINT, with real
// processes: each test starts the shell probe (shell_probe.cpp) with a runtime
// folder of its own.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/qt_app.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {

constexpr int kPatienceMs = 20000;  // generous: the machine may be busy

class Probe {
 public:
  explicit Probe(const std::filesystem::path& runtime_dir, QStringList arguments = {}) {
    process_.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_dir.string()));
    process_.setProcessEnvironment(env);
    process_.setProgram(QStringLiteral(VANTOR_SHELL_PROBE));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  ~Probe() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kPatienceMs);
    }
  }

  void Start() {
    process_.start();
    ASSERT_TRUE(process_.waitForStarted(kPatienceMs));
  }
  // The next line it prints ("" when it ends or says nothing in time).
  std::string NextLine() {
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(kPatienceMs)) break;
    }
    return process_.readLine().trimmed().toStdString();
  }
  // The lines up to its end, and its exit status (-1 when it did not exit
  // normally).
  std::vector<std::string> RestUntilEnd(int& status) {
    std::vector<std::string> lines;
    process_.waitForFinished(kPatienceMs);
    while (process_.canReadLine()) lines.push_back(process_.readLine().trimmed().toStdString());
    status = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    return lines;
  }
  void Signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() { TestApplication(); }
  TempDir runtime_{"vantor-xdg"};
};

TEST_F(SingleInstanceTest, ASecondStartEndsWithZeroAndTheFirstShowsItsWindow) {
  Probe first(runtime_.path());
  first.Start();
  ASSERT_EQ(first.NextLine(), "first");
  for (int i = 0; i < 2; ++i) {
    Probe second(runtime_.path());
    second.Start();
    int status = -2;
    EXPECT_EQ(second.RestUntilEnd(status), std::vector<std::string>{"second"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(first.NextLine(), "show");
  }
}

TEST_F(SingleInstanceTest, SignalsRunTheDestructionInOrderAndEndWithZero) {
  for (int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    Probe probe(runtime_.path());
    probe.Start();
    ASSERT_EQ(probe.NextLine(), "first");
    probe.Signal(number);
    int status = -2;
    EXPECT_EQ(probe.RestUntilEnd(status),
              (std::vector<std::string>{"tray", "hot-plug", "stop-flags", "joins", "handles", "end"}));
    EXPECT_EQ(status, 0);
  }
}

TEST_F(SingleInstanceTest, AKilledFirstIsTakenOver) {
  Probe killed(runtime_.path());
  killed.Start();
  ASSERT_EQ(killed.NextLine(), "first");
  killed.Signal(SIGKILL);
  int status = 0;
  killed.RestUntilEnd(status);
  ASSERT_EQ(status, -1);

  Probe heir(runtime_.path());
  heir.Start();
  ASSERT_EQ(heir.NextLine(), "first");  // its lock and its socket were left behind
  Probe second(runtime_.path());
  second.Start();
  EXPECT_EQ(second.NextLine(), "second");
  EXPECT_EQ(heir.NextLine(), "show");
}

TEST_F(SingleInstanceTest, TwoSimultaneousStartsLeaveOne) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    TempDir runtime("vantor-xdg");
    Probe a(runtime.path());
    Probe b(runtime.path());
    a.Start();
    b.Start();
    const std::string first_line_a = a.NextLine();
    const std::string first_line_b = b.NextLine();
    std::vector<std::string> outcomes = {first_line_a, first_line_b};
    std::ranges::sort(outcomes);
    ASSERT_EQ(outcomes, (std::vector<std::string>{"first", "second"}));
    Probe& winner = first_line_a == "first" ? a : b;
    Probe& loser = first_line_a == "first" ? b : a;
    int status = -2;
    loser.RestUntilEnd(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(winner.NextLine(), "show");
    winner.Signal(SIGTERM);
    winner.RestUntilEnd(status);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(SingleInstanceTest, AFirstThatDoesNotAnswerIsNamedAndTheSecondEndsWithAnError) {
  Probe first(runtime_.path());
  first.Start();
  ASSERT_EQ(first.NextLine(), "first");
  first.Signal(SIGSTOP);
  Probe second(runtime_.path());
  second.Start();
  int status = -2;
  const std::vector<std::string> lines = second.RestUntilEnd(status);
  first.Signal(SIGCONT);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("stuck another Vantor (process " + std::to_string(first.Pid()) + ")", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find("kill " + std::to_string(first.Pid())), std::string::npos);
  EXPECT_EQ(status, 3);
}

TEST_F(SingleInstanceTest, ALockKeptByAForkedCopyNamesTheCopy) {
  // The first start forks a child that keeps its lock file open (as a child
  // hung in a library's start-up would), then is killed: nobody listens, and
  // the flock stays with the child.
  Probe first(runtime_.path(), {"--fork-keeper"});
  first.Start();
  ASSERT_EQ(first.NextLine(), "first");
  const std::string keeper = first.NextLine();
  ASSERT_EQ(keeper.rfind("keeper ", 0), 0u);
  first.Signal(SIGKILL);
  int status = 0;
  first.RestUntilEnd(status);
  Probe second(runtime_.path());
  second.Start();
  const std::vector<std::string> lines = second.RestUntilEnd(status);
  ::kill(std::stoi(keeper.substr(7)), SIGKILL);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(process " + keeper.substr(7) + ")"), std::string::npos) << lines[0];
  EXPECT_EQ(status, 3);
}

}  // namespace
}  // namespace vantor
