# The Windows program, and for x86-64 the end-to-end tests that run it under Wine.
enable_language(RC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

add_library(toolkit STATIC
  toolkit/activate.cpp
  toolkit/control_font.cpp
  toolkit/define.cpp
  toolkit/msgstop.cpp
  toolkit/system_failure.cpp
  toolkit/window_class.cpp
  toolkit/window_close.cpp
  toolkit/window_table.cpp
)
# The runtime error handler and its log.
target_sources(toolkit PRIVATE
  toolkit/error_handler.cpp
  toolkit/error_log.cpp
  toolkit/fatal_report.cpp
  toolkit/report_memory.cpp
)
target_include_directories(toolkit PUBLIC toolkit)
target_link_libraries(toolkit PUBLIC core comctl32 gdi32 user32 advapi32)

# The registry reader.
target_sources(toolkit PRIVATE toolkit/treg32.cpp)

add_library(app STATIC
  app/main_window.cpp
  app/reg_1.cpp
  app/report_window.cpp
)
target_include_directories(app PUBLIC app)
target_link_libraries(app PUBLIC toolkit)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(MANIFEST_ARCH amd64)
else()
  set(MANIFEST_ARCH x86)
endif()
configure_file(resources/app.manifest.in ${CMAKE_BINARY_DIR}/resources/app.manifest @ONLY)

add_executable(Fennoria6Diag WIN32 app/winmain.cpp toolkit/terminate_handler.cpp resources/app.rc)
target_include_directories(Fennoria6Diag PRIVATE resources ${CMAKE_BINARY_DIR}/resources)
set_source_files_properties(resources/app.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/resources/demo.ico;${CMAKE_BINARY_DIR}/resources/app.manifest")
target_link_libraries(Fennoria6Diag PRIVATE app)
target_link_options(Fennoria6Diag PRIVATE -s)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/e2e)
endif()

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_subdirectory(tests/pe)
endif()

# Fuzzing through the real registry, endurance, and the benchmarks (`make bench`).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_subdirectory(tests/fuzz)
  add_subdirectory(tests/endurance)
  add_subdirectory(bench)
endif()
