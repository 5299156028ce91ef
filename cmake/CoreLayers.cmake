# The core's folders and the folders each may include from. A folder depends
# one way: format is the base; store, keys and device stand on it; macros on
# keys; toolkit on format alone; windows on every other folder. Used by
# src/core/CMakeLists.txt for the libraries and by CheckCoreLayers.cmake.
set(VANTOR_CORE_FOLDERS format store keys device macros toolkit windows)
set(VANTOR_CORE_USES_format "")
set(VANTOR_CORE_USES_store format)
set(VANTOR_CORE_USES_keys format)
set(VANTOR_CORE_USES_device format)
set(VANTOR_CORE_USES_macros keys format)
set(VANTOR_CORE_USES_toolkit format)
set(VANTOR_CORE_USES_windows format store keys device macros toolkit)
