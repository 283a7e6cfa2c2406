# Front of the build: four CMake trees under build/, set-up included.
.PHONY: all setup build win32 win32-tests win64 native run test clean

JOBS ?= $(shell nproc)

all: build

setup:
	@scripts/setup

build/win32/Makefile: | setup
	cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release
build/win32-tests/Makefile: | setup
	cmake -S . -B build/win32-tests -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release -DTEST_PROGRAMS_ONLY=ON
build/win64/Makefile: | setup
	cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release
build/native/Makefile: | setup
	cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug

win32: setup build/win32/Makefile
	cmake --build build/win32 -j $(JOBS)
win32-tests: setup build/win32-tests/Makefile
	cmake --build build/win32-tests -j $(JOBS)
win64: setup build/win64/Makefile
	cmake --build build/win64 -j $(JOBS)
native: setup build/native/Makefile
	cmake --build build/native -j $(JOBS)

build: win32 win32-tests win64 native

run: win64
	scripts/run

# The native tests, then the Windows ones in parallel lanes of scripts/wine-env; the ten slowest.
test: build
	scripts/run-tests

# Benchmarks against plain Win32 baselines; prints the results table (not part of `test`).
bench: win32 build/win64/Makefile
	cmake --build build/win64 -j $(JOBS) --target bench_driver
	scripts/wine-env build/wine-bench scripts/wine-exec build/win64/bench_driver.exe

clean:
	rm -rf build
