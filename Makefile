# QUEX — build, test, run and benchmark. Every target installs what is missing first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build/asan
FILE ?=

.PHONY: all build test run bench install deps deps-test deps-bench ui native native-asan \
        test-native test-asan test-ui test-e2e clean

all: build

deps:
	@scripts/ensure-deps.sh build

deps-bench:
	@scripts/ensure-deps.sh bench

deps-test:
	@scripts/ensure-deps.sh test

# The page is rebuilt only when one of its sources is newer than the last build's stamp.
UI_STAMP := ui/dist/.built
UI_SOURCES := $(shell find ui/src ui/public ui/vite-plugins -type f 2>/dev/null) \
              $(wildcard ui/*.html ui/*.json ui/*.ts) ui/scripts/check-bundle.mjs
ui: $(UI_STAMP)

$(UI_STAMP): $(UI_SOURCES) | deps
	cd ui && npm run build
	touch $@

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
	cd ui && npm run test:browser

# The real program in a real window under Xvfb, driven through WebKitWebDriver.
test-e2e: deps-test native
	cd e2e && npm test

test: deps-test build test-native test-asan test-ui test-e2e

SAMPLE := samples/sample.md
run: build
	$(BUILD)/quex $(if $(FILE),"$(FILE)",$(SAMPLE))

bench: deps-bench build
	$(BUILD)/quex-bench
	GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a node native/bench/shell_bench.mjs $(BUILD) $(SAMPLE)
	cd ui && npm run bench
	cd ui && node scripts/bench-app.mjs
	cd ui && node scripts/bench-enhance.mjs
	cd ui && node scripts/bench-export.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-freeze.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-speed.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-keys.mjs
	cd e2e && node scripts/bench-readme.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-links.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-folder.mjs

PREFIX ?= /usr/local
APP_ID := io.github.quex.viewer
install: build
	install -Dm755 $(BUILD)/quex $(DESTDIR)$(PREFIX)/bin/quex
	install -Dm644 native/packaging/$(APP_ID).desktop $(DESTDIR)$(PREFIX)/share/applications/$(APP_ID).desktop
	install -Dm644 native/packaging/$(APP_ID).svg $(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps/$(APP_ID).svg
	install -Dm644 native/packaging/$(APP_ID).mime.xml $(DESTDIR)$(PREFIX)/share/mime/packages/$(APP_ID).xml
	-command -v update-mime-database >/dev/null && update-mime-database $(DESTDIR)$(PREFIX)/share/mime
	-command -v update-desktop-database >/dev/null && update-desktop-database $(DESTDIR)$(PREFIX)/share/applications

clean:
	rm -rf $(BUILD) ui/dist
