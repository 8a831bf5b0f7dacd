# The two commands of the README:
#   make run    builds the library and awconvert (nothing else), converts the
#               bundled example document and tells where the result is
#   make test   builds and runs every test: a warnings-as-errors build, then a
#               build with AddressSanitizer and UndefinedBehaviorSanitizer,
#               a build of awconvert with ThreadSanitizer that runs its batch
#               tests (several documents on several workers), then a short
#               run of the fuzz targets (clang, libFuzzer)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
EXAMPLE ?= examples/sample.aw
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer

.PHONY: all deps configure build run test test-release test-asan test-tsan test-fuzz fuzz-build clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAW_WERROR=ON >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the example needs: the library and awconvert (build/cli/awconvert).
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target awconvert
	@scripts/run-example $(BUILD) $(EXAMPLE)

test: test-release test-asan test-tsan test-fuzz

test-release: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DAW_WERROR=ON -DAW_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# The batch converter is the one part that runs threads: awconvert and its
# tests built with ThreadSanitizer, and the tests that run it on several
# documents at a time.  A race makes awconvert exit with 66, which fails them.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAW_WERROR=ON \
	  "-DCMAKE_C_FLAGS=$(TSAN_FLAGS)" "-DCMAKE_CXX_FLAGS=$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target awconvert test_cli
	TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1 \
	  ctest --test-dir $(TSAN_BUILD) -j $(JOBS) --output-on-failure -R '^(CommandLine|Batch)\.'

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DAW_WERROR=ON -DAW_BUILD_FUZZ=ON -DAW_BUILD_TESTS=OFF -DAW_BUILD_CLI=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_document fuzz_markup fuzz_records

# The seed corpus and a short bounded run of each fuzz target.
test-fuzz: fuzz-build
	fuzz/run-fuzz $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
