# The README's commands: `make run` plays, `make test` passes the tests.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all build run test asan bench setup clean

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
	@# The leak checker's tracer crashes walking thread-local storage and the loader's own
	@# allocations once Mesa has been loaded, so it skips both; what they hold until exit is
	@# suppressed by name in scripts/lsan.supp. Mesa's software renderer runs without worker
	@# threads, which the checker would otherwise have to stop mid-flight.
	@cd $(ASAN_BUILD) && LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=use_tls=0:use_ld_allocations=0:suppressions=$(CURDIR)/scripts/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) --timeout 1800

bench: build
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
