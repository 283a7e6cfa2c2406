# The Windows program; for x86-64 the end-to-end tests that run it under Wine, or for i686 in a
# tree of their own the test programs those tests start.
option(TEST_PROGRAMS_ONLY "Build the test programs in place of the product (the i686 test tree)" OFF)
enable_language(RC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
# The same executable at any time: no time stamp in its header.
add_link_options(-Wl,--no-insert-timestamp)

add_subdirectory(toolkit/handles/windows)
add_subdirectory(toolkit/errors/windows)
add_subdirectory(toolkit/text/windows)
add_subdirectory(toolkit/gui/windows)
add_subdirectory(toolkit/registry/windows)
add_subdirectory(toolkit/startup/windows)
# The whole toolkit, as the program and the test programs use it.
add_library(toolkit INTERFACE)
target_link_libraries(toolkit INTERFACE startup gui treg32 failure_handling)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(MANIFEST_ARCH amd64)
else()
  set(MANIFEST_ARCH x86)
endif()
configure_file(resources/app.manifest.in ${CMAKE_BINARY_DIR}/resources/app.manifest @ONLY)

add_subdirectory(app/windows)

if(TEST_PROGRAMS_ONLY)
  # The i686 programs the end-to-end tests start in place of the product, beside a link to the
  # shipped product itself: the x86-64 tree's tests drive this folder in their i686 run.
  set(WIN32_PRODUCT ${CMAKE_BINARY_DIR}/../win32/Fennoria6Diag.exe
      CACHE FILEPATH "The i686 product, built in its own tree")
  cmake_path(NORMAL_PATH WIN32_PRODUCT OUTPUT_VARIABLE product)
  file(CREATE_LINK ${product} ${CMAKE_BINARY_DIR}/Fennoria6Diag.exe SYMBOLIC)
  add_subdirectory(tests/e2e)
  add_subdirectory(tests/endurance)
  # The small programs that show the emulator's faults without the product (tests/emulation/run).
  add_subdirectory(tests/emulation)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  # The end-to-end tests, the product checks, fuzzing through the real registry, endurance,
  # the test environment's scripts and the benchmarks (`make bench`).
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/common)
  add_subdirectory(tests/e2e)
  add_subdirectory(tests/pe)
  add_subdirectory(tests/fuzz)
  add_subdirectory(tests/endurance)
  add_subdirectory(tests/scripts)
  add_subdirectory(bench)
endif()
