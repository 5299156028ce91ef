# The core's folders and the folders each may include from. A folder depends
# one way: format is the base; store, keys and device stand on it; macros on
# keys; commands (the edits vantorctl and a running vantor carry out) on
# store, keys, device and macros; toolkit on format alone; windows on every
# other folder but commands. Used by
# src/core/CMakeLists.txt for the libraries and by CheckCoreLayers.cmake.
set(VANTOR_CORE_FOLDERS format store keys device macros commands toolkit windows)
set(VANTOR_CORE_USES_format "")
set(VANTOR_CORE_USES_store format)
set(VANTOR_CORE_USES_keys format)
set(VANTOR_CORE_USES_device format)
set(VANTOR_CORE_USES_macros keys format)
set(VANTOR_CORE_USES_commands format store keys device macros)
set(VANTOR_CORE_USES_toolkit format)
set(VANTOR_CORE_USES_windows format store keys device macros toolkit)
