# Read by cpack before each generator: our own modules come first, so that
# Internal/CPack/CPackDeb.cmake below wraps CMake's own.
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
