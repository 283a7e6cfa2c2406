# The operating-system-free logic under the address and undefined-behaviour sanitizers.
set(SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_compile_options(${SANITIZERS})
add_link_options(${SANITIZERS})
add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_subdirectory(tests/common)
add_subdirectory(tests/unit)
add_subdirectory(tests/fuzz)
