# Tavro: `make run` and `make test` do all set-up on a fresh Debian machine.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup page native native-update build run test check-format lint test-native test-page test-browser test-e2e bench format clean

all: build

setup:
	@scripts/setup.sh

page: setup
	npx vite build --logLevel warn

native: page
	cmake -S native -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

build: native

run: build
	./$(BUILD)/tavro

test: build
	npx tsc --noEmit
	$(MAKE) --no-print-directory check-format lint
	$(MAKE) --no-print-directory test-native test-page test-browser test-e2e

test-native:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-page:
	npx vitest run

test-browser:
	npx vitest run --config tests/browser/vitest.config.ts

# The program again, against a local HTTPS server and a test key, for the
# end-to-end tests of updates.
native-update:
	scripts/update-test-build.sh $(BUILD)-update $(JOBS)

# The homes and notes the tests make go into a folder of the run's, removed
# at the end.
test-e2e: native-update
	scratch=$$(mktemp -d "$${TMPDIR:-/tmp}/tavro-e2e-run-XXXXXX") && trap 'rm -rf "$$scratch"' EXIT && \
	  TMPDIR=$$scratch TAVRO_UPDATE_BUILD=$(BUILD)-update xvfb-run -a -s "-screen 0 1280x1024x24" \
	  npx vitest run --config tests/e2e/vitest.config.ts

bench: build
	TAVRO_BENCH_BUILT=1 scripts/bench.sh

# The files `make format` formats and `make check-format` checks: the page's,
# the tests' and the benchmarks' code and styles, the root configuration, and
# the native sources.
PRETTIER_FILES := "{src,tests,bench}/**/*.{ts,tsx,mts,mjs,css}" "*.{ts,mjs}"
NATIVE_SOURCES = find native \( -name '*.cpp' -o -name '*.h' \) -print0

format: setup
	npx prettier --log-level warn --write $(PRETTIER_FILES)
	$(NATIVE_SOURCES) | xargs -0 clang-format -i

check-format: setup
	npx prettier --log-level warn --check $(PRETTIER_FILES)
	$(NATIVE_SOURCES) | xargs -0 clang-format --dry-run -Werror

# The rules of React hooks over the page (eslint.config.mjs).
lint: setup
	npx eslint --max-warnings 0 src

clean:
	rm -rf $(BUILD) $(BUILD)-update dist
