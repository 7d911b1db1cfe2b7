# make run   - install what is missing, build, start Quorvex in this terminal
# make test  - install what is missing, build with the sanitizers, run every test
# make build - only build (build/quorvex)
# make bench - the benchmarks against the host's own tools
# make format - clang-format every source (make test checks it)

PACKAGES := g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev \
            clang-format
JOBS ?= $(shell nproc)

.PHONY: run test build bench deps clean format format-check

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
	./build/quorvex

test: deps format-check
	cmake -S . -B build-test -G Ninja -DQUORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DQUORVEX_BENCH=ON -DQUORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-test build-bench
