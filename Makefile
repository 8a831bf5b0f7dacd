# The two commands of the README:
#   make run    converts the bundled example document and tells where the result is
#   make test   builds and runs every test: a warnings-as-errors build, then a
#               build with AddressSanitizer and UndefinedBehaviorSanitizer, then
#               a short run of the fuzz targets (clang, libFuzzer)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
EXAMPLE ?= examples/sample.aw

.PHONY: all deps build run test test-release test-asan test-fuzz fuzz-build clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAW_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-example $(BUILD) $(EXAMPLE)

test: test-release test-asan test-fuzz

test-release: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DAW_WERROR=ON -DAW_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DAW_WERROR=ON -DAW_BUILD_FUZZ=ON -DAW_BUILD_TESTS=OFF -DAW_BUILD_CLI=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_document fuzz_markup fuzz_records

# The seed corpus and a short bounded run of each fuzz target.
test-fuzz: fuzz-build
	fuzz/run-fuzz $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
