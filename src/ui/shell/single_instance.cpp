#include "ui/shell/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <string>

#include "commands/requests.h"
#include "platform/linux/lock_holder.h"
#include "platform/linux/runtime_dir.h"
#include "ui/toolkit/qt_prompts.h"

namespace vantor::ui {

Q_LOGGING_CATEGORY(lcInstance, "vantor.instance")

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowAnswer[] = "ok\n";
constexpr qint64 kMaxRequest = 64;  // the show request is one short line
constexpr std::chrono::milliseconds kRetryPause{50};

}  // namespace

SingleInstance::SingleInstance(std::optional<std::filesystem::path> dir, QObject* parent)
    : QObject(parent), dir_(std::move(dir)) {
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lock_) lock_->unlock();
}

SingleInstance::Role SingleInstance::Claim() {
  if (!dir_) {
    std::string why;
    dir_ = FindPrivateRuntimeDir(why);
    if (!dir_) {
      error_ = QString::fromStdString(why);
      qCWarning(lcInstance) << "no private runtime folder, running without the single-instance check:"
                            << error_;
      return Role::kAlone;
    }
  }
  socket_path_ = ToQString(*dir_ / "instance.socket");
  lock_ = std::make_unique<QLockFile>(ToQString(*dir_ / "instance.lock"));
  // Never stale by age: only a holder that is gone gives the lock up.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return BecomeFirst();
  if (lock_->error() != QLockFile::LockFailedError) {
    error_ = QStringLiteral("cannot take the lock file %1").arg(lock_->fileName());
    qCWarning(lcInstance) << error_ << "- running without the single-instance check";
    return Role::kAlone;
  }
  const Asked asked = AskFirstToShow();
  if (asked == Asked::kAnswered) return Role::kSecond;
  // Nobody listened: the holder may have died meanwhile.
  if (asked == Asked::kNotListening && lock_->tryLock(0)) return BecomeFirst();
  return HolderSilent();
}

SingleInstance::Role SingleInstance::BecomeFirst() {
  if (Listen()) return Role::kFirst;
  // A later start could not reach this one: it must not find the lock held.
  lock_->unlock();
  error_ = QStringLiteral("cannot listen on %1: %2").arg(socket_path_, server_.errorString());
  return Role::kAlone;
}

SingleInstance::Role SingleInstance::HolderSilent() {
  const QString file = lock_->fileName();
  // The process that really keeps the lock: one that has the file open (a
  // forked child keeps the flock after the process that took it ended), else
  // the one the file names.
  std::optional<pid_t> holder;
  if (const std::vector<pid_t> holders = ProcessesHolding(dir_.value() / "instance.lock"); !holders.empty())
    holder = holders.front();
  if (!holder) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock_->getLockInfo(&pid, &host, &app) && pid > 0) holder = static_cast<pid_t>(pid);
  }
  if (holder && (!ProcessRuns(*holder) || !RunsSameProgram(*holder))) {
    qCWarning(lcInstance) << "the lock holder" << *holder << "is not a running Vantor: taking the lock over";
    if (lock_->removeStaleLockFile() && lock_->tryLock(0)) return BecomeFirst();
    error_ = QStringLiteral("%1 is held by process %2, which is not Vantor, and cannot be taken over; "
                            "end that process and start Vantor again")
                 .arg(file)
                 .arg(*holder);
  } else if (holder) {
    error_ = QStringLiteral("another Vantor (process %1) holds %2 but does not answer; end it "
                            "(kill %1) and start Vantor again")
                 .arg(*holder)
                 .arg(file);
  } else {
    error_ = QStringLiteral("%1 is held by a process that does not answer; end the other Vantor "
                            "and start Vantor again")
                 .arg(file);
  }
  qCCritical(lcInstance).noquote() << error_;
  return Role::kStuck;
}

bool SingleInstance::Listen() {
  // A socket left by a holder that died would make listen() fail.
  QLocalServer::removeServer(socket_path_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(socket_path_)) return true;
  qCWarning(lcInstance) << "cannot listen on" << socket_path_ << ":" << server_.errorString();
  return false;
}

SingleInstance::Asked SingleInstance::AskFirstToShow() {
  const QDeadlineTimer deadline(kConnectPatience);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socket_path_);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      // Someone listens: it answers once its event loop runs, which may take
      // the rest of its start-up.
      const QDeadlineTimer answer(kAnswerPatience);
      socket.write(kShowRequest);
      if (!socket.waitForBytesWritten(static_cast<int>(answer.remainingTime()))) return Asked::kSilent;
      while (!socket.canReadLine()) {
        if (answer.hasExpired() || !socket.waitForReadyRead(static_cast<int>(answer.remainingTime())))
          return Asked::kSilent;
      }
      const bool answered = socket.readLine(kMaxRequest) == kShowAnswer;
      socket.disconnectFromServer();
      return answered ? Asked::kAnswered : Asked::kSilent;
    }
    // Not listening yet (it has only just taken the lock), or gone.
    QThread::msleep(static_cast<unsigned long>(kRetryPause.count()));
  }
  return Asked::kNotListening;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > static_cast<qint64>(kMaxRequestLine)) socket->abort();  // not one of ours
        return;
      }
      const QByteArray line = socket->readLine(static_cast<qint64>(kMaxRequestLine) + 1);
      if (line == kShowRequest) {
        socket->write(kShowAnswer);
        socket->flush();
        emit ShowRequested();
        return;
      }
      QPointer<QLocalSocket> client(socket);
      const Reply reply = [client](const std::string& answer) {
        if (client.isNull()) return;
        client->write(answer.data(), static_cast<qint64>(answer.size()));
        client->flush();
      };
      if (!line.startsWith('{') || !handler_) {
        reply(AnswerLine({.status = 2, .out = {}, .error = "not a request this Vantor takes"}));
        return;
      }
      handler_(line.toStdString(), reply);
    });
  }
}

}  // namespace vantor::ui
