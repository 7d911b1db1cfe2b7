# make run   - install what is missing, build, start Quorvex in this terminal
# make test  - install what is missing, build with the sanitizers, run every test
# make run WINDOW=1 - the same in a window of its own
# make build - only build (build/quorvex)
# make bench - the benchmarks against the host's own tools
# make format - clang-format every source (make test checks it)
# make fuzz  - build the fuzz targets with clang and run each for FUZZ_SECONDS (default 300)

PACKAGES := g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev \
            clang-format clang libclang-rt-14-dev libzip-dev zlib1g-dev libdeflate-dev zip unzip \
            libsdl2-dev console-setup-linux libpng-dev xvfb libx11-dev libxtst-dev
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 300
# How long each fuzz target runs in `make test`, after its seeds.
FUZZ_TEST_SECONDS ?= 3

.PHONY: run test build bench deps clean format format-check fuzz fuzz-build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -eq 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build -G Ninja -DQUORVEX_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

run: build
	./build/quorvex $(if $(WINDOW),--window)

test: deps format-check
	cmake -S . -B build-test -G Ninja -DQUORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-build
	cd build-fuzz && ctest --output-on-failure -j $(JOBS)

fuzz-build: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUORVEX_FUZZ=ON \
	  -DQUORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEX_FUZZ_SECONDS=$(FUZZ_TEST_SECONDS) >/dev/null
	cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	fuzz/run_fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DQUORVEX_BENCH=ON -DQUORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-test build-bench build-fuzz
