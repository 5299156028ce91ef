// A toolkit file that reaches into the store: the layer check must refuse it.
#include "format/byte.h"
#include "store/files.h"
