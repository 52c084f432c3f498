# make test: installs what is missing, configures, builds and runs every test.
# make build: configures when needed and builds, nothing else.
PRESET ?= default
BUILD_DIR := $(if $(filter debug,$(PRESET)),build-debug,build)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake --preset $(PRESET)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: deps
	@$(MAKE) --no-print-directory build
	ctest --preset $(PRESET) -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-debug
