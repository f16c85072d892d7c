# make run   builds dravik, dravikc and the manual and starts dravik on it
# make test  builds everything and runs every test, with a summary
# make windows       builds the Windows version and its zip (scripts/windows.sh)
# make test-windows  the same, with its tests under Wine
# The scripts do the work, so a machine without make runs them the same way.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize

.PHONY: run test test-sanitize build packages bench package clean windows test-windows

packages:
	@sh scripts/install-packages.sh

run:
	@DRAVIK_BUILD=$(BUILD) sh scripts/run.sh $(ARGS)

test:
	@DRAVIK_BUILD=$(BUILD) sh scripts/test.sh

test-sanitize:
	@DRAVIK_BUILD=$(SANITIZE_BUILD) \
	  DRAVIK_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DDRAVIK_SANITIZE=ON -DDRAVIK_BENCH=OFF -DDRAVIK_WERROR=ON" \
	  sh scripts/test.sh

build:
	@cmake --build $(BUILD) -j$(shell nproc)

# The Debian package, in $(BUILD)/package.
package: build
	cd $(BUILD) && cpack -G DEB -B package

bench: build
	sh bench/run.sh $(BUILD)

windows:
	sh scripts/windows.sh

test-windows:
	sh scripts/windows.sh --test

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-win
