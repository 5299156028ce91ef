// The window models may use every other core folder.
#include "device/device_link.h"
#include "format/settings_image.h"
#include "keys/catalogue.h"
#include "macros/macro_manager.h"
#include "store/files.h"
#include "toolkit/slider.h"
#include "windows/main_window_model.h"
