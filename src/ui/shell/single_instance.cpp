#include "ui/shell/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <string>

#include "platform/linux/runtime_dir.h"
#include "ui/toolkit/qt_prompts.h"

namespace vantor::ui {

Q_LOGGING_CATEGORY(lcInstance, "vantor.instance")

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowAnswer[] = "ok\n";
constexpr qint64 kMaxRequest = 64;  // a request is one short line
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
  if (lock_->tryLock(0)) {
    Listen();
    return Role::kFirst;
  }
  if (lock_->error() != QLockFile::LockFailedError) {
    error_ = QStringLiteral("cannot take the lock file %1").arg(lock_->fileName());
    qCWarning(lcInstance) << error_ << "- running without the single-instance check";
    return Role::kAlone;
  }
  if (AskFirstToShow()) return Role::kSecond;
  // Nobody answered: the holder may have died meanwhile.
  if (lock_->tryLock(0)) {
    Listen();
    return Role::kFirst;
  }
  return Role::kSecond;
}

bool SingleInstance::Listen() {
  // A socket left by a holder that died would make listen() fail.
  QLocalServer::removeServer(socket_path_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(socket_path_)) return true;
  qCWarning(lcInstance) << "cannot listen on" << socket_path_ << ":" << server_.errorString();
  return false;
}

bool SingleInstance::AskFirstToShow() {
  const QDeadlineTimer deadline(kConnectPatience);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socket_path_);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      socket.write(kShowRequest);
      if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
      // The answer only tells that the request was read; it is not needed.
      socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
      socket.disconnectFromServer();
      return true;
    }
    // Not listening yet (it has only just taken the lock), or gone.
    QThread::msleep(static_cast<unsigned long>(kRetryPause.count()));
  }
  return false;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) socket->abort();  // not one of ours
        return;
      }
      if (socket->readLine(kMaxRequest) == kShowRequest) {
        socket->write(kShowAnswer);
        socket->flush();
        emit ShowRequested();
      }
    });
  }
}

}  // namespace vantor::ui
