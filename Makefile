# QUEX — build, test, run and benchmark. Every target installs what is missing first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build/asan
FILE ?=

.PHONY: all build test run bench install deps deps-test deps-bench ui native native-asan \
        test-native test-asan test-ui test-e2e clean uninstall deb test-package \
        lint lint-parts lint-cxx-format lint-tidy lint-page typecheck format check \
        check-parts check-native check-page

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
              $(wildcard ui/*.html ui/*.json ui/*.ts) ui/scripts/check-bundle.mjs \
              ui/scripts/notices.mjs LICENSE native/packaging/licences/OFL-1.1.txt native/CMakeLists.txt \
              native/data/media_types.json
ui: $(UI_STAMP)

$(UI_STAMP): $(UI_SOURCES) | deps
	cd ui && npm run build
	touch $@

# Warnings are errors with WERROR=ON (CI sets it); the option is passed each time, so one run's
# choice does not stay in the build's cache.
WERROR ?= OFF
CMAKE_CONFIGURE := cmake -S native -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUEX_WERROR=$(WERROR)

# The program embeds the built page, so the page is built first.
native: deps ui
	$(CMAKE_CONFIGURE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

native-asan: deps
	cmake -S native -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUEX_SANITIZE=ON -DQUEX_SHELL=OFF \
	  -DQUEX_WERROR=$(WERROR) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build: ui native

test-native: native
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: native-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

test-ui: deps-test ui native
	cd ui && npm test
	cd ui && npm run test:browser

# The real program in a real window under Xvfb, driven through WebKitWebDriver.
test-e2e: deps-test native
	cd e2e && npm test

# What a distribution gets: the installed tree and the Debian package, checked.
test-package: deps-test build
	scripts/test-package.sh

test: deps-test build test-native test-asan test-ui test-e2e test-package

# ---- Habits kept by machines: formatting, static checks, type checks ----
CLANG_FORMAT := clang-format
CLANG_TIDY := clang-tidy
CXX_FILES = $(shell git ls-files 'native/*.cc' 'native/*.hh' 'native/*.cpp' 'native/*.h')
# Every host source but those reaching qpdf's headers, which Debian 12's clang cannot parse
# (the script says why).
TIDY_FILES = $(shell node scripts/tidy-files.mjs)

# Every check runs, even after one fails (-k), and the whole run is timed.
lint: deps-test ui
	@start=$$(date +%s); status=0; $(MAKE) --no-print-directory -k lint-parts || status=$$?; \
	echo "lint: $$(( $$(date +%s) - start )) s"; exit $$status

lint-parts: lint-cxx-format lint-tidy lint-page typecheck

lint-cxx-format:
	@echo "$(CLANG_FORMAT) --dry-run: $(words $(CXX_FILES)) files"
	@$(CLANG_FORMAT) --dry-run --Werror $(CXX_FILES)

# clang-tidy reads each file's flags from the build's compile_commands.json.
lint-tidy:
	$(CMAKE_CONFIGURE) >/dev/null
	@echo "$(CLANG_TIDY): $(words $(TIDY_FILES)) files"
	@printf '%s\n' $(TIDY_FILES) | xargs -P $(JOBS) -n 4 $(CLANG_TIDY) -p $(BUILD) --quiet

# ESLint and Prettier's check (ui/package.json says how).
lint-page:
	cd ui && npm run --silent lint

# The page and its tests, then the JavaScript helpers of the benchmarks and of both test suites.
typecheck:
	cd ui && npm run --silent typecheck

# Rewrites the sources with both formatters.
format: deps-test
	@echo "$(CLANG_FORMAT) -i: $(words $(CXX_FILES)) files"
	@$(CLANG_FORMAT) -i $(CXX_FILES)
	cd ui && npm run --silent format

# The quick loop on a built tree: type checks and both sides' unit tests, side by side.
check: deps-test build
	@start=$$(date +%s); status=0; $(MAKE) --no-print-directory -j3 check-parts || status=$$?; \
	echo "check: $$(( $$(date +%s) - start )) s"; exit $$status

check-parts: typecheck check-native check-page

check-native:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-page:
	cd ui && npx vitest run

SAMPLE := samples/sample.md
run: build
	$(BUILD)/quex $(if $(FILE),"$(FILE)",$(SAMPLE))

bench: deps-bench build
	$(BUILD)/quex-bench
	GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a node native/bench/shell_bench.mjs $(BUILD) $(SAMPLE)
	cd ui && npm run bench
	cd ui && node scripts/bench-app.mjs
	cd ui && node scripts/bench-enhance.mjs
	cd ui && node scripts/bench-export.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-freeze.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-speed.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-keys.mjs
	cd e2e && dbus-run-session -- node scripts/bench-readme.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-links.mjs
	cd e2e && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1200x24' node scripts/bench-folder.mjs

PREFIX ?= /usr/local
APP_ID := io.github.quex.viewer
ICON_SIZES := 16 24 32 48 64 128 256 512
# `make install INSTALL_STRIP=` keeps the symbols (the Debian package strips them itself).
INSTALL_STRIP ?= -s
PKG_OUT := $(BUILD)/packaging
SHARE := $(DESTDIR)$(PREFIX)/share
# Every installed file but the program, as "source:destination under share/": one list for
# install and uninstall.
SHARE_FILES := native/packaging/$(APP_ID).desktop:applications/$(APP_ID).desktop \
  native/packaging/$(APP_ID).svg:icons/hicolor/scalable/apps/$(APP_ID).svg \
  native/packaging/$(APP_ID)-symbolic.svg:icons/hicolor/symbolic/apps/$(APP_ID)-symbolic.svg \
  $(foreach s,$(ICON_SIZES),$(PKG_OUT)/icons/$(s)x$(s)/$(APP_ID).png:icons/hicolor/$(s)x$(s)/apps/$(APP_ID).png) \
  $(PKG_OUT)/$(APP_ID).metainfo.xml:metainfo/$(APP_ID).metainfo.xml \
  native/packaging/$(APP_ID).mime.xml:mime/packages/$(APP_ID).xml \
  $(PKG_OUT)/quex.1:man/man1/quex.1 \
  ui/dist/notices.txt:doc/quex/notices.txt

# Only our own files go into DESTDIR; the desktop's caches are brought up to date only when
# installing to the live system (a package's triggers do it for a packaged install).
define update_caches
	if [ -z "$(DESTDIR)" ]; then \
	  ! command -v update-mime-database >/dev/null || update-mime-database $(PREFIX)/share/mime; \
	  ! command -v update-desktop-database >/dev/null || update-desktop-database -q $(PREFIX)/share/applications; \
	  ! command -v gtk-update-icon-cache >/dev/null || gtk-update-icon-cache -q -t -f $(PREFIX)/share/icons/hicolor; \
	fi
endef

install: build
	install -Dm755 $(INSTALL_STRIP) $(BUILD)/quex $(DESTDIR)$(PREFIX)/bin/quex
	@set -e; for f in $(SHARE_FILES); do \
	  echo "install $${f%%:*} -> $(SHARE)/$${f#*:}"; install -Dm644 "$${f%%:*}" "$(SHARE)/$${f#*:}"; \
	done
	@$(update_caches)

uninstall:
	rm -f $(DESTDIR)$(PREFIX)/bin/quex
	@for f in $(SHARE_FILES); do rm -f "$(SHARE)/$${f#*:}"; done
	-rmdir $(SHARE)/doc/quex 2>/dev/null
	@$(update_caches)

# A binary Debian package in build/deb, made by debhelper from this tree (reusing what is built).
DEB_OUT := $(BUILD)/deb
DEB_STATE := debian/quex debian/.debhelper debian/files debian/*.substvars debian/debhelper-build-stamp
deb: build
	rm -rf $(DEB_STATE) $(DEB_OUT)
	mkdir -p $(DEB_OUT)
	DEB_OUT=$(abspath $(DEB_OUT)) debian/rules binary
	rm -rf $(DEB_STATE)
	@ls $(DEB_OUT)/*.deb

clean:
	rm -rf $(BUILD) ui/dist $(DEB_STATE)
