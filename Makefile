# Set-up and everyday commands; see README.md.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)
# Extra settings for the first configuration of build/ (e.g. -D...=...).
CMAKE_FLAGS ?=
# Where make install puts the program: $(DESTDIR)$(PREFIX)/bin and beside it.
PREFIX ?= /usr/local
DESTDIR ?=
# Every sanitizer report stops the program, so that a test sees it fail.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                TSAN_OPTIONS=halt_on_error=1

.PHONY: all build run test deps bench clean asan tsan fuzz test-fast fresh-build install uninstall

all: build

# The program alone needs no test libraries: build/ holds the tests only
# where GoogleTest is installed, until a test target asks for them.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_SANITIZE=ON -DBUILD_TESTING=ON

$(TSAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_TSAN=ON -DBUILD_TESTING=ON

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEL_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=ON

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(abspath $(BUILD))/quarnel

deps:
	bash tools/deps.sh

# The program, its library, the man page and the README.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall: build
	bash tools/uninstall.sh $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# The whole suite in the ordinary build, again under AddressSanitizer and
# UndefinedBehaviorSanitizer, again under ThreadSanitizer, a bounded run of
# every fuzz target, then `make run` in a fresh folder with the test
# libraries hidden.
test: deps test-fast asan tsan fuzz fresh-build

test-fast: deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON > /dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake -S . -B $(FUZZ_BUILD) -DQUARNEL_FUZZ_SECONDS=$(FUZZ_SECONDS) > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest -R '^fuzz\.' --output-on-failure -j $(JOBS)

fresh-build:
	JOBS=$(JOBS) bash tests/build_without_test_libraries.sh

bench: build
	bash bench/run.sh $(BUILD)
	bash bench/whole_run.sh $(BUILD)
	bash bench/large_mixed_check.sh $(BUILD)
	bash bench/against_pgn_extract.sh $(BUILD)
	bash bench/large_export.sh $(BUILD)
	bash bench/tree_file.sh $(BUILD)
	bash bench/cluster_build.sh $(BUILD)
	bash bench/ten_million_peak.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
