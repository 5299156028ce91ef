#include "platform/linux/timer_slack.h"

#include <sys/prctl.h>

namespace vantor::hidraw {

bool TightenTimerSlack() { return ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0; }

}  // namespace vantor::hidraw
