# make test: installs what is missing, configures, builds and runs every test, then (when
#   clang is there) a short run of each fuzzing harness; at the end, the time of each step.
# make run: checks for a display, installs what is missing, builds and starts Orvex.
# make build: configures when needed and builds, nothing else.
# make fuzz: builds the fuzzing harnesses (build-fuzz/) and runs each for FUZZ_SECONDS.
# make test-load: builds, then runs every test as `make test` does while LOAD_PER_CORE busy loops
#   keep each core busy (scripts/test-under-load.sh); run it before each submission.
# make tsan, make ubsan: build the core, online, collector, service, database, model, graphs,
#   dialogs and controls tests with ThreadSanitizer (build-tsan/) or UndefinedBehaviorSanitizer
#   (build-ubsan/) and run them; any report fails its test.
PRESET ?= default
BUILD_DIR := $(if $(filter debug,$(PRESET)),build-debug,build)
JOBS ?= $(shell nproc)
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_RUNS ?= 3000
LOAD_PER_CORE ?= 1

.PHONY: all deps configure build run test test-load bench clean fuzz fuzz-build fuzz-smoke tsan ubsan

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake --preset $(PRESET)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run:
	@bash scripts/check-display.sh
	@$(MAKE) --no-print-directory deps
	@$(MAKE) --no-print-directory configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target Orvex
	$(BUILD_DIR)/orvex/Orvex

test:
	@bash scripts/make-test.sh "$(PRESET)" "$(JOBS)" "$(MAKE)"

test-load: build
	@bash scripts/test-under-load.sh $(BUILD_DIR) $(JOBS) $(LOAD_PER_CORE)

$(FUZZ_DIR)/build.ninja:
	cmake --preset fuzz

fuzz-build: $(FUZZ_DIR)/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# $(call FUZZ_RUN,<options>,<folder>): each harness over its seeds and <folder>/<Name>, several
# at once (scripts/fuzz-run.sh); a crash is kept in build-fuzz/artifacts/ and fails the target.
FUZZ_RUN = bash scripts/fuzz-run.sh $(FUZZ_DIR) $(2) $(JOBS) $(1)

# Runs each harness for FUZZ_SECONDS, keeping what it finds in build-fuzz/corpus/.
fuzz: fuzz-build
	@$(call FUZZ_RUN,-max_total_time=$(FUZZ_SECONDS),$(FUZZ_DIR)/corpus)

# A few thousand inputs of each harness from its seeds alone, the same ones every time.
fuzz-smoke: fuzz-build
	@rm -rf $(FUZZ_DIR)/smoke
	@$(call FUZZ_RUN,-runs=$(FUZZ_SMOKE_RUNS) -seed=1 -max_total_time=120,$(FUZZ_DIR)/smoke)

# The test programs of the sanitizer runs and the labels of their tests.
SANITIZER_TESTS := test_core test_online test_collector test_service test_servicelink test_database \
	test_model test_graphs test_dialogs test_controls
SANITIZER_LABELS := ^(core|online|collector|service|servicelink|database|model|graphs|dialogs|controls)$$

tsan ubsan: deps
	@[ -f build-$@/build.ninja ] || cmake --preset $@
	cmake --build build-$@ -j $(JOBS) --target $(SANITIZER_TESTS)
	ctest --preset $@ -j $(JOBS) -L '$(SANITIZER_LABELS)'

# Every benchmark runs; the target fails, naming them, when any of them did not exit with 0 or
# reported an error.
bench: build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)

clean:
	rm -rf build build-debug build-tsan build-ubsan $(FUZZ_DIR)
