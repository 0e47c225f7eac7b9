# SPDX-License-Identifier: GPL-3.0-or-later
# Wortfalke: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# Warnings become errors for the test targets; `make run` keeps whatever the build tree was set up with.
WERROR ?=
werror = $(if $(WERROR),-DWFALK_WERROR=$(WERROR))

.PHONY: deps configure build run test test-sanitize fuzz clean web web-serve test-web

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(werror)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Starts wfalk in a directory of its own with a copy of the sample lessons.
run: configure
	cmake --build $(BUILD) -j$(JOBS) --target wfalk
	@mkdir -p $(BUILD)/lektionen
	@if [ -d lessons ]; then cp -n lessons/*.WFK $(BUILD)/lektionen/ 2>/dev/null || true; fi
	@# Exit code 1 is the normal end through the quit box (0 without a mouse).
	cd $(BUILD)/lektionen && ../wfalk $(ARGS); test $$? -le 1

test: WERROR = ON
test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DWFALK_SANITIZE=ON -DWFALK_WERROR=ON
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j$(JOBS)

# The fuzz targets over their seed corpora and then for a bounded time.
FUZZ_SECONDS ?= 30
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DWFALK_FUZZ=ON -DWFALK_TESTS=ON -DWFALK_WERROR=ON
	cmake --build $(BUILD)-fuzz -j$(JOBS) --target fuzz_targets
	scripts/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# The browser edition in build-web/: wortfalke.html with its .js and .wasm, and wortfalke-offline.html.
# Debian's emscripten runs its tools with node, which finds their modules in /usr/share/nodejs.
WEB ?= build-web
WEB_PORT ?= 8437
emenv = NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs
web: deps
	cmake -S cmake/glyphs -B $(WEB)/.glyphs -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(WEB)/.glyphs -j$(JOBS)
	$(emenv) emcmake cmake -S cmake/web -B $(WEB)/.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DWFALK_GLYPH_BAKER=$(abspath $(WEB)/.glyphs/wfalk_bake_glyphs) -DWFALK_SITE_DIR=$(abspath $(WEB)) >/dev/null
	$(emenv) cmake --build $(WEB)/.cmake -j$(JOBS)
	@ls -l $(WEB)/wortfalke.html $(WEB)/wortfalke.js $(WEB)/wortfalke.wasm $(WEB)/wortfalke-offline.html

# Serves build-web/ on this machine only; open the address it prints.
web-serve:
	@test -f $(WEB)/wortfalke.html || { echo "make web first / zuerst make web"; exit 1; }
	@echo "Wortfalke: http://127.0.0.1:$(WEB_PORT)/wortfalke.html"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB)

# The browser edition in Debian's chromium, headless (Debian's python3 has python3-websocket).
test-web: web
	/usr/bin/python3 tests/hosts/web/browser_test.py $(WEB)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(WEB)
