// The outcome of every fallible operation of the core: ok, or one sentence for
// the user that ends with the system's reason where there is one:
//   cannot read "/home/ana/.config/vantor/keymap.bin": Permission denied
// A busy keyboard and a stopped operation are failures of their own kind, so
// that callers can tell them apart without reading the text.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

struct Status {
  enum class Kind : std::uint8_t {
    kOk,
    kFailed,
    kBusy,     // someone else is using the keyboard; nothing was done
    kStopped,  // the caller asked the operation to stop before its end
  };

  bool ok = true;
  Kind kind = Kind::kOk;
  std::string error;   // the sentence for the user; empty when ok
  std::string reason;  // the system's reason that ends it ("Permission denied"), if any
  int errnum = 0;      // the system's error number behind it, 0 when none

  static Status Ok() { return {}; }
  // `sentence` alone.
  static Status Failed(std::string sentence);
  // "<sentence>: <reason>" (the sentence alone when the reason is empty).
  static Status Failed(std::string sentence, std::string reason, int errnum = 0);
  // "<sentence>: <the system's text for errnum>".
  static Status FromErrno(std::string sentence, int errnum);
  static Status Busy(std::string sentence);
  static Status Stopped(std::string sentence);

  // The same failure told about something else: `sentence` followed by this
  // status's reason (its kind and error number kept). Ok stays ok.
  Status About(std::string sentence) const;

  bool busy() const { return kind == Kind::kBusy; }
  bool stopped() const { return kind == Kind::kStopped; }
  explicit operator bool() const { return ok; }
};

// The system's text for an error number ("No such file or directory").
std::string ErrorText(int errnum);

}  // namespace vantor
