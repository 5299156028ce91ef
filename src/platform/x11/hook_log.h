// The keyboard hook's log: which source it uses, how it maps key codes, the
// notice it gave, and why an install failed.
#pragma once

#include <QLoggingCategory>

namespace vantor::x11 {

Q_DECLARE_LOGGING_CATEGORY(lcKeyboardHook)

}  // namespace vantor::x11
