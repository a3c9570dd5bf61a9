# The README's commands: `make run` plays, `make test` passes the tests.
BUILD      ?= build
ASAN_BUILD ?= build-asan
CROSS_BUILD ?= build-cross
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all build run test asan bench balance setup cross cross-setup clean

all: build

setup:
	@scripts/setup --check || scripts/setup

# Configuring looks for the packages setup installs, so it must wait for setup even under -j
# (order-only: setup running does not by itself make the build tree stale).
$(BUILD)/build.ninja: | setup
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: setup $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/liftload $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

$(ASAN_BUILD)/build.ninja: | setup
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLIFTLOAD_SANITIZE=ON >/dev/null

asan: setup $(ASAN_BUILD)/build.ninja
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@# scripts/sanitized holds the sanitizer settings (and why they are what they are).
	@cd $(ASAN_BUILD) && $(CURDIR)/scripts/sanitized ctest --output-on-failure -j $(JOBS) --timeout 1800

# The aarch64 build: cross-compiled against the arm64 libraries scripts/setup --cross unpacks into
# the build folder's sysroot, every test run under qemu's user-mode emulator (slower: give it
# CROSS_TEST_JOBS at a time and the longer time limits the test list sets for it).
CROSS_SYSROOT    = $(abspath $(CROSS_BUILD))/sysroot
CROSS_TEST_JOBS ?= $(JOBS)

cross-setup:
	@scripts/setup --cross --check $(CROSS_SYSROOT) || scripts/setup --cross $(CROSS_SYSROOT)

$(CROSS_BUILD)/build.ninja: | cross-setup
	@cmake -S . -B $(CROSS_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake -DLIFTLOAD_SYSROOT=$(CROSS_SYSROOT) >/dev/null

cross: cross-setup $(CROSS_BUILD)/build.ninja
	@cmake --build $(CROSS_BUILD) -j $(JOBS)
	@cd $(CROSS_BUILD) && ctest --output-on-failure -j $(CROSS_TEST_JOBS) --timeout 5400

bench: build
	@scripts/bench $(BUILD)

# The balancing report: every level played by the bot over skills and seeds, into balance/
# (report.html, results.csv). Debian's python, which has the matplotlib setup installs.
balance: build
	@/usr/bin/python3 scripts/balance --build $(BUILD) $(BALANCE_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CROSS_BUILD)
