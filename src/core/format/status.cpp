/*
 * Builds failing Status values. Every factory goes through Failure, which joins sentence and
 * reason and also keeps the reason and errno separately, so About can reuse them under a new
 * sentence.
 */
#include "format/status.h"

#include <system_error>
#include <utility>

namespace vantor {

namespace {

Status Failure(Status::Kind kind, std::string sentence, std::string reason, int errnum) {
  Status status;
  status.ok = false;
  status.kind = kind;
  // "cannot read X" with "Permission denied" becomes "cannot read X: Permission denied". An empty
  // reason leaves the sentence alone.
  status.error = reason.empty() ? std::move(sentence) : std::move(sentence) + ": " + reason;
  status.reason = std::move(reason);
  status.errnum = errnum;
  return status;
}

}  // namespace

std::string ErrorText(int errnum) { return std::generic_category().message(errnum); }

Status Status::Failed(std::string sentence) {
  return Failure(Kind::kFailed, std::move(sentence), {}, 0);
}

Status Status::Failed(std::string sentence, std::string reason, int errnum) {
  return Failure(Kind::kFailed, std::move(sentence), std::move(reason), errnum);
}

Status Status::FromErrno(std::string sentence, int errnum) {
  return Failure(Kind::kFailed, std::move(sentence), ErrorText(errnum), errnum);
}

Status Status::Busy(std::string sentence) {
  return Failure(Kind::kBusy, std::move(sentence), {}, 0);
}

Status Status::Stopped(std::string sentence) {
  return Failure(Kind::kStopped, std::move(sentence), {}, 0);
}

Status Status::About(std::string sentence) const {
  if (ok) return *this;
  // Kind is kept, so a busy or stopped status stays busy or stopped.
  return Failure(kind, std::move(sentence), reason, errnum);
}

}  // namespace vantor
