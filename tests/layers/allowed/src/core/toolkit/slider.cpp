// The toolkit stands on the format alone.
#include "format/byte.h"
#include "toolkit/slider.h"
