# Quon: the two set-up commands of the README are `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test run bench sanitize tsan fuzz clean package

all: build

deps:
	@scripts/install-deps

# Line tables (-g1) suffice for profiles and backtraces; full debug
# information made a quarter of the compile time. A Debug build has it.
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

configure: deps
	@cmake -S . -B $(BUILD) $(RELEASE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@scripts/run-tests $(BUILD)

run: build
	@scripts/run-quon $(BUILD)

bench: build
	@scripts/run-benchmarks $(BUILD)

# The Debian package (CPack) in $(BUILD), its contents checked by
# scripts/check-package. The Python module goes where Debian's python3 looks.
package: deps
	@cmake -S . -B $(BUILD) $(RELEASE_FLAGS) \
	  -DQUON_PYTHON_INSTALL_DIR:PATH=lib/python3/dist-packages >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@scripts/check-package $(BUILD)

# Every test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@JOBS=$(JOBS) scripts/run-sanitize build-sanitize

# The threaded suites (grid, sweep, tolerance, worker pool, wavelengths) under ThreadSanitizer.
tsan: deps
	@JOBS=$(JOBS) scripts/run-tsan build-tsan

# Each libFuzzer harness for FUZZ_SECONDS (default 60).
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz build-fuzz

clean:
	rm -rf $(BUILD)
