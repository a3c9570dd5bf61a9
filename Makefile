# The README's commands: `make run` plays, `make test` passes the tests.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all build run test asan bench balance setup clean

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

bench: build
	@scripts/bench $(BUILD)

# The balancing report: every level played by the bot over skills and seeds, into balance/
# (report.html, results.csv). Debian's python, which has the matplotlib setup installs.
balance: build
	@/usr/bin/python3 scripts/balance --build $(BUILD) $(BALANCE_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
