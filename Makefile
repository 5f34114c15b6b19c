# Orvendal: the two commands that matter are `make run` and `make test`.
# Both install whatever Debian packages are missing first.
.PHONY: run test deps build asan bench fuzz fuzz-smoke check-book clean tool install uninstall release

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

check-book: build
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

clean:
	rm -rf build
