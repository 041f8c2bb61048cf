# Front door. `make play` builds everything and starts the game; `make test` builds and runs every test.
# Each target first installs whatever Debian packages are missing.

JOBS      ?= $(shell nproc)
RELEASE   := build/release
ASAN      := build/asan
TSAN      := build/tsan
FUZZ      := build/fuzz
CMAKE_GEN  = cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=$(2) $(3) >/dev/null
FUZZ_SECONDS ?= 60

# Every test run gets its own PID namespace when we may make one, so nothing outlives it.
ISOLATE := $(shell [ "$$(id -u)" -eq 0 ] && unshare --fork --pid --kill-child --mount-proc true 2>/dev/null && echo "unshare --fork --pid --kill-child --mount-proc")

SHELL := /bin/bash

.PHONY: all deps play gallery test test-asan test-tsan test-fuzz golden-update bench fuzz soak screenshots assets-preview mutate clean

all: deps
	$(call CMAKE_GEN,$(RELEASE),RelWithDebInfo)
	cmake --build $(RELEASE) -j $(JOBS)

deps:
	@scripts/install-deps

play: all
	@if [ -x $(RELEASE)/run/zibrace ]; then cd $(RELEASE)/run && ./zibrace; \
	else echo "The game itself is not built yet; built so far:"; ls $(RELEASE)/run 2>/dev/null; fi

# The toolkit gallery: every widget in every state, page by page (PgUp / PgDn, Esc quits).
gallery: all
	cd $(RELEASE)/run && ./vxgallery

test: deps
	@rm -f build/test-results.log
	$(MAKE) --no-print-directory test-asan test-tsan test-fuzz
	@scripts/test-summary build/test-results.log

test-asan:
	$(call CMAKE_GEN,$(ASAN),Debug,-DZIB_SANITIZE=address)
	cmake --build $(ASAN) -j $(JOBS)
	timeout -k 10 1500 $(ISOLATE) scripts/headless ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) -LE 'tsan|fuzz' | tee -a build/test-results.log; exit $${PIPESTATUS[0]}

test-tsan:
	$(call CMAKE_GEN,$(TSAN),Debug,-DZIB_SANITIZE=thread -DZIB_ONLY="music;tests" -DZIB_ONLY_TESTS=music)
	cmake --build $(TSAN) -j $(JOBS)
	timeout -k 10 900 $(ISOLATE) scripts/headless ctest --test-dir $(TSAN) --output-on-failure -L tsan --no-tests=ignore | tee -a build/test-results.log; exit $${PIPESTATUS[0]}

test-fuzz:
	CC=clang CXX=clang++ $(call CMAKE_GEN,$(FUZZ),Debug,-DZIB_FUZZ=ON)
	cmake --build $(FUZZ) -j $(JOBS)
	timeout -k 10 900 ctest --test-dir $(FUZZ) --output-on-failure -L fuzz --no-tests=ignore | tee -a build/test-results.log; exit $${PIPESTATUS[0]}

# Rewrites tests/golden/images from what the code draws now, after a deliberate change to a picture.
# Commit the changed PNGs and say in the message why they changed.
golden-update: deps
	$(call CMAKE_GEN,$(ASAN),Debug,-DZIB_SANITIZE=address)
	cmake --build $(ASAN) -j $(JOBS) --target golden_test
	ZIB_GOLDEN_UPDATE=1 scripts/headless ctest --test-dir $(ASAN) -R '^golden_test$$' --output-on-failure
	@git status --short tests/golden/images

fuzz: deps
	CC=clang CXX=clang++ $(call CMAKE_GEN,$(FUZZ),Debug,-DZIB_FUZZ=ON)
	cmake --build $(FUZZ) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run-all $(FUZZ)

bench: all
	$(ISOLATE) scripts/headless --screen 1920x1080x24 bench/run-all $(RELEASE)

soak: deps
	$(call CMAKE_GEN,$(ASAN),Debug,-DZIB_SANITIZE=address)
	cmake --build $(ASAN) -j $(JOBS)
	$(ISOLATE) scripts/headless tests/e2e/soak $(ASAN)

screenshots: all
	$(ISOLATE) scripts/headless --screen 800x600x24 tests/e2e/screenshots $(RELEASE) docs

assets-preview: all
	scripts/headless tools/assets-preview $(RELEASE) docs

# Plants each fault of tests/mutants.tsv in a scratch copy and checks that the tests notice it.
# A developer tool: slow (one rebuild per fault), not part of `make test`.
mutate: deps
	nice scripts/mutate --jobs $(JOBS)

clean:
	rm -rf build
