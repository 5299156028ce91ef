// A std::ostream whose lines go to the program's log as warnings, for the
// parts of the Linux layer that report through a stream.
#pragma once

#include <ostream>

namespace vantor::app {

std::ostream& WarningLog();

}  // namespace vantor::app
