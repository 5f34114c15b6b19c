# Orvendal: the two commands that matter are `make run` and `make test`.
# Both install whatever Debian packages are missing first.
.PHONY: run test deps build asan bench fuzz fuzz-long fuzz-smoke valgrind alloc-sweep alloc-sweep-window check-book clean tool install \
	uninstall release deb check-deb

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 120

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset dev >/dev/null
	cmake --build build/dev -j $(JOBS)

run: build
	@bash scripts/run.sh

test: deps
	@bash scripts/test.sh

bench: deps
	cmake --preset bench >/dev/null
	cmake --build build/bench -j $(JOBS)
	@bash scripts/bench.sh

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

# Ten million inputs for each target (hours on a small machine; FUZZ_ONLY=settings runs one).
FUZZ_LONG_RUNS ?= 10000000
fuzz-long: deps
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target fuzzers
	@FUZZ_RUNS=$(FUZZ_LONG_RUNS) bash scripts/fuzz.sh

# Every test program under Valgrind's memcheck (slow: not part of make test).
valgrind: build
	@bash scripts/valgrind.sh build/dev

# The allocation-failure sweep over every allocation of the scripted session (make test samples it).
alloc-sweep: build
	ORVENDAL_FULL_SWEEP=1 build/dev/tests/shell_tests --gtest_filter='AllocFailure*'

# The same with the real reader in a window under Xvfb (slow: a few seconds an allocation).
alloc-sweep-window: build
	bash tests/shell/xvfb_alloc_sweep_test.sh build/dev 1

check-book: build
	@python3 scripts/check-quotes.py --counts
	@python3 scripts/check-book.py
	@build/dev/tools/orvendal-tool stats | tail -n 1

PREFIX ?= /usr/local

release: deps
	cmake --preset release >/dev/null
	cmake --build build/release -j $(JOBS)

install: release
	cmake --install build/release --prefix $(PREFIX)

# Removes exactly what the last install put there (CMake keeps the list in the build folder).
uninstall:
	@test -f build/release/install_manifest.txt || { echo "nothing installed from this tree"; exit 1; }
	xargs -d '\n' rm -f < build/release/install_manifest.txt

# The Debian package, built from a copy of the tree under build/deb/; the .deb lands in build/.
deb: deps
	@bash scripts/deb.sh

# Builds the package without its unit tests (make test runs them), then lints it, installs it into a
# throwaway root, runs it there and purges it.
check-deb: deps
	@bash scripts/check-deb.sh

clean:
	rm -rf build
