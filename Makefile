# Thin wrapper over CMake. `make run` and `make test` do the whole set-up.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60
CMAKE_GEN  := -G Ninja
SHELL      := /bin/bash

# GUI tests need a display; without one they run under a virtual one.
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
  # -noreset: the server would reset whenever the last test closes its
  # connection, and refuse the next test that connects meanwhile.
  WITH_DISPLAY := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
else
  WITH_DISPLAY :=
endif

.PHONY: translations-update all deps build test format-check commit-check test-asan bench music-eval fuzz run install package package-test clean

all: build

deps:
	@deps/install.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The texts of src/ collected into translations/kavelin_en.ts (lupdate); the
# English is then written there.
translations-update: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target translations-update

test: format-check commit-check build
	cd $(BUILD) && $(WITH_DISPLAY) ctest --output-on-failure -j $(JOBS)

# Every commit after the rule came in has a subject; an empty one fails,
# named by hash and date (outside a git checkout, or in a shallow clone, the
# check says so and passes).
commit-check:
	@tools/check-commit-messages.sh

# The C++ sources keep the repository's .clang-format: a file that drifts fails
# the tests (and CI). The files are git's (tracked and new, not ignored), so no
# build folder is read; outside a checkout, every file of those folders.
FORMAT_DIRS := src tests bench fuzz tools
format-check: deps
	@{ git ls-files -z --cached --others --exclude-standard -- $(FORMAT_DIRS) 2>/dev/null || \
	   find $(FORMAT_DIRS) -type f -print0; } | \
	  while IFS= read -r -d '' f; do \
	    case "$$f" in *.cpp|*.h) [ -f "$$f" ] && printf '%s\0' "$$f";; esac; \
	  done | xargs -0 -r clang-format-14 --dry-run -Werror || \
	  { echo "These files drift from .clang-format; fix them with: clang-format-14 -i FILE" >&2; exit 1; }

# The headless tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the robustness run of the real window and the document replaced in the
# middle of each kind of drag (under a display, as in `make test`).
# Those check memory errors and undefined behaviour but not leaks: the
# display's libraries (D-Bus, the GL driver unloaded at exit) keep a few
# allocations to the end that no stack can name; the headless tests check ours.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKAV_SANITIZE=ON -DKAV_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L headless
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(WITH_DISPLAY) ctest --output-on-failure -R '^(Robustness\.|Editing\.ReplacingTheDocumentMidDrag)'

# The music analysis scored on the real songs of tests/data/music (tempo,
# beats, bars, sections); the figures go into bench/README.md.
music-eval: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target music_eval
	$(BUILD)/bench/music_eval

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Each fuzz target runs for FUZZ_SECONDS on its seeds, with inputs up to
# FUZZ_MAX_LEN bytes (faults of the readers need files of some kilobytes) and
# the target's dictionary of tokens where it has one (fuzz/NAME.dict). The
# output keeps libFuzzer's coverage lines and drops the one line per new input.
FUZZ_MAX_LEN ?= 262144
fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKAV_FUZZ=ON -DKAV_TESTS=OFF -DKAV_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -eo pipefail; for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p fuzz-corpus/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
	  dict=; [ -f fuzz/$$name.dict ] && dict=-dict=fuzz/$$name.dict; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=20 -max_len=$(FUZZ_MAX_LEN) $$dict \
	    fuzz-corpus/$$name fuzz/seeds/$$name 2>&1 | grep -avE '^#[0-9]+[[:space:]]+(NEW|REDUCE) '; \
	done

run: build
	@if [ -z "$(DISPLAY)$(WAYLAND_DISPLAY)" ]; then \
	  echo "No display: run it under a virtual one with  xvfb-run -a make run"; exit 1; fi
	cd samples && ../$(BUILD)/src/app/kavelin demo.mod

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package $(BUILD)/kavelin_<version>_amd64.deb (CPack).
package: build
	cmake --build $(BUILD) --target package

# The package checked by lintian, installed with apt, tried and purged again
# (needs root; see packaging/package-test.sh).
package-test: package
	packaging/package-test.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
