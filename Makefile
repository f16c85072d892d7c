# make run   builds dravik and starts it on the manual that ships with it
# make test  builds everything and runs every test
# make windows       builds the Windows version and its zip (scripts/windows.sh)
# make test-windows  the same, with its tests under Wine
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitize build packages bench clean windows test-windows

packages:
	@sh scripts/install-packages.sh

$(BUILD)/CMakeCache.txt: | packages
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: packages $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/dravik $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize: packages
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDRAVIK_SANITIZE=ON -DDRAVIK_BENCH=OFF -DDRAVIK_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

bench: build
	sh bench/run.sh $(BUILD)

windows:
	sh scripts/windows.sh

test-windows:
	sh scripts/windows.sh --test

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-win
