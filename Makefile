# Front of the build: four CMake trees under build/, set-up included.
.PHONY: all setup build win32 win32-tests win64 native run test clean

# The tests' numbers: TEST_SKIPPED_STATUS, the storms' seeds of `make test` …
include tests/numbers

JOBS ?= $(shell nproc)

all: build

setup:
	@scripts/front/setup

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
	scripts/front/run

# The native tests, then the Windows ones in parallel lanes of scripts/wine/wine-env; the ten slowest.
test: build
	scripts/front/run-tests

# Benchmarks against plain Win32 baselines; prints the results table (not part of `test`).
bench: win32 build/win64/Makefile
	cmake --build build/win64 -j $(JOBS) --target bench_driver
	scripts/wine/wine-env build/wine-bench scripts/wine/wine-exec build/win64/bench_driver.exe

clean:
	rm -rf build

# Storms of threads failing at once, on both builds (not part of `test`, which runs
# STORM_SEEDS_IN_TEST of them): SEEDS storms each (STORMS of tests/numbers unless given), from
# seed FIRST on; the counts, and the seed of each storm that broke a rule. SEED=n runs seed n
# alone, SEEDS times (once unless given).
.PHONY: storm
SEED ?=
SEEDS ?= $(if $(SEED),1,$(STORMS))
FIRST ?= $(STORM_FIRST_SEED)
STORM_TEST = --gtest_filter=Storms.EveryStormKeepsTheRulesOfTheFailurePath
storm: win32-tests win64
	scripts/wine/wine-env build/wine-storm sh -c '\
	  export FENNORIA_STORM_SEEDS=$(SEEDS) FENNORIA_STORM_FIRST=$(FIRST) $(if $(SEED),FENNORIA_STORM_SEED=$(SEED)); \
	  echo "Storms of the x86-64 build:"; scripts/wine/wine-exec build/win64/storm_test.exe $(STORM_TEST); x86_64=$$?; \
	  echo "Storms of the i686 build:"; \
	  FENNORIA_TEST_PROGRAMS=Z:$(CURDIR)/build/win32-tests scripts/wine/wine-exec build/win64/storm_test.exe $(STORM_TEST); \
	  i686=$$?; [ $$x86_64 -eq 0 ] && { [ $$i686 -eq 0 ] || [ $$i686 -eq $(TEST_SKIPPED_STATUS) ]; }'
