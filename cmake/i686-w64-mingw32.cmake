# Cross build of the product for i686 Windows with mingw-w64, and of the test programs that stand
# in for it, each in a tree of its own. The win32 thread model: these trees build no GoogleTest
# program (it would need the posix model's std::mutex), and the posix model's runtime brings the
# winpthread library into the executable (about 25 KB).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
