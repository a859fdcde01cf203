# QUEX — build, test, run and benchmark. Every target installs what is missing first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build/asan
FILE ?=

.PHONY: all build test run bench install deps deps-test ui native native-asan \
        test-native test-asan test-ui clean

all: build

deps:
	@scripts/ensure-deps.sh build

deps-test:
	@scripts/ensure-deps.sh test

ui: deps
	cd ui && npm run build

# The program embeds the built page, so the page is built first.
native: deps ui
	cmake -S native -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

native-asan: deps
	cmake -S native -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUEX_SANITIZE=ON -DQUEX_SHELL=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build: ui native

test-native: native
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: native-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

test-ui: deps-test ui
	cd ui && npm test

test: deps-test build test-native test-asan test-ui

SAMPLE := samples/sample.md
run: build
	$(BUILD)/quex $(if $(FILE),"$(FILE)",$(SAMPLE))

bench: build
	$(BUILD)/quex-bench
	cd ui && npm run bench

clean:
	rm -rf $(BUILD) ui/dist
