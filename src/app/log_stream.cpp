/*
 * Forwards text written to a shared std::ostream into Qt's warning log under vantor.platform.
 * LineBuffer sets no put area, so every character reaches overflow, which builds up a line and
 * logs it at each newline. A trailing partial line is held until a newline arrives.
 */
#include "log_stream.h"

#include <QLoggingCategory>
#include <streambuf>
#include <string>

Q_LOGGING_CATEGORY(lcPlatform, "vantor.platform")

namespace vantor::app {

namespace {

// Collects characters and logs each complete line.
class LineBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override {
    if (ch == traits_type::eof()) return traits_type::not_eof(ch);
    if (ch == '\n') {
      qCWarning(lcPlatform).noquote() << QString::fromStdString(line_);
      line_.clear();
    } else {
      line_.push_back(static_cast<char>(ch));
    }
    return ch;
  }

 private:
  std::string line_;
};

}  // namespace

std::ostream& WarningLog() {
  static LineBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

}  // namespace vantor::app
