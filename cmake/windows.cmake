# The Windows program, and for x86-64 the end-to-end tests that run it under Wine.
enable_language(RC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

add_subdirectory(toolkit/handles/windows)
add_subdirectory(toolkit/errors/windows)
add_subdirectory(toolkit/gui/windows)
add_subdirectory(toolkit/registry/windows)
add_subdirectory(toolkit/startup/windows)
# The whole toolkit, as the program and the test programs use it.
add_library(toolkit INTERFACE)
target_link_libraries(toolkit INTERFACE startup gui treg32 error_report)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(MANIFEST_ARCH amd64)
else()
  set(MANIFEST_ARCH x86)
endif()
configure_file(resources/app.manifest.in ${CMAKE_BINARY_DIR}/resources/app.manifest @ONLY)

add_subdirectory(app/windows)

# Only the x86-64 tree: the end-to-end tests, the product checks, fuzzing through the real
# registry, endurance, and the benchmarks (`make bench`).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/e2e)
  add_subdirectory(tests/pe)
  add_subdirectory(tests/fuzz)
  add_subdirectory(tests/endurance)
  add_subdirectory(bench)
endif()
