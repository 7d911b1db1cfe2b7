# make run   - install what is missing, build, start Quorvex in this terminal
# make test  - install what is missing, build with the sanitizers, run every test (and the
#              worker pools' tests under ThreadSanitizer, in build-tsan)
# make run WINDOW=1 - the same in a window of its own
# make build - only build (build/quorvex)
# make install - build, then install under PREFIX (/usr/local unless set; DESTDIR honoured)
# make uninstall - remove exactly what the last `make install` put there (same DESTDIR)
# make deb   - build the Debian package quorvex_VERSION_ARCH.deb in build/
# make bench - the benchmarks against the host's own tools
# make format - clang-format every source (make test checks it)
# make fuzz  - build the fuzz targets with clang and run each for FUZZ_SECONDS (default 300)
# make clean - remove the build trees

# Each command installs only what it needs; names that Debian 12 and 13 both have.
# Building and running (the window's console fonts are also what the icon is drawn with).
BUILD_PACKAGES := g++ cmake ninja-build pkg-config libncurses-dev libvterm-dev libzip-dev \
                  zlib1g-dev libdeflate-dev libsdl2-dev console-setup-linux
# Debian's hardening flags for the program come from dpkg-buildflags.
BUILD_PACKAGES += dpkg-dev
# The CPU that DOS programs run on.
BUILD_PACKAGES += libx86emu-dev
# The tests and the fuzz targets, beside what building needs. One line per need.
TEST_PACKAGES := libgtest-dev libgmock-dev clang-format clang libclang-rt-dev libpng-dev
TEST_PACKAGES += zip unzip
TEST_PACKAGES += desktop-file-utils man-db dpkg-dev file
TEST_PACKAGES += locales
TEST_PACKAGES += mtools dosfstools
# Real mounts in the mount tests: a FAT file system through FUSE.
TEST_PACKAGES += fusefat
TEST_PACKAGES += strace
TEST_PACKAGES += nasm bcc nlohmann-json3-dev
# The Debian package: dpkg-shlibdeps finds its Depends, `file` tells it the programs.
DEB_PACKAGES := dpkg-dev file
# The window's benchmark drives a virtual X display; the others compare with zip, unzip, 7z
# and vim.
BENCH_PACKAGES := xvfb libx11-dev libxtst-dev zip unzip p7zip-full vim mtools dosfstools strace
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 300
# The tests ThreadSanitizer runs in its own tree: those of the worker pools (COPY's, PKZIP's and
# PKUNZIP's), in the test programs that hold them, of the archivers' workers reading an image
# drive, whose lock on the image their files hold, and of a huge listing looked at ahead.
TSAN_TARGETS := test_interpreter test_archive test_fat test_dos
TSAN_TESTS := ^(Copy[A-Za-z]*Test|Archive[A-Za-z]*Test|InflatePipeline[A-Za-z]*Test|FaultWalk[A-Za-z]*|ImageProgramsTest|ImageLockTest)\.|^DosFixture\.AHugeListing
# How long each fuzz target runs in `make test`, after its seeds.
FUZZ_TEST_SECONDS ?= 3

.PHONY: run test build bench deps test-deps bench-deps deb-deps clean format format-check fuzz \
        fuzz-build install uninstall deb

# $(call install-missing,PACKAGES): installs whichever of them are missing (one dpkg query,
# so a build that has everything costs nothing).
define install-missing
	@installed=$$(dpkg-query -W -f='$${db:Status-Abbrev} $${Package}\n' $(1) 2>/dev/null | \
	  awk '$$1 == "ii" { print $$2 }'); \
	missing=""; for p in $(1); do \
	  case " $$(echo $$installed) " in *" $$p "*) ;; *) missing="$$missing $$p" ;; esac; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -eq 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install-missing,$(BUILD_PACKAGES))

test-deps:
	$(call install-missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))

# Configured once; after that ninja runs cmake again itself when a CMakeLists.txt changes, so a
# build with nothing changed builds and links nothing.
build: deps
	@[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DQUORVEX_TESTS=OFF >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	./build/quorvex $(if $(WINDOW),--window)

test: test-deps format-check
	cmake -S . -B build-test -G Ninja -DQUORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build-tsan -G Ninja -DQUORVEX_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TARGETS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) \
	  -R '$(TSAN_TESTS)'
	$(MAKE) --no-print-directory fuzz-build
	cd build-fuzz && ctest --output-on-failure -j $(JOBS)

fuzz-build: test-deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUORVEX_FUZZ=ON \
	  -DQUORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEX_FUZZ_SECONDS=$(FUZZ_TEST_SECONDS) >/dev/null
	cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	fuzz/run_fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench-deps:
	$(call install-missing,$(BUILD_PACKAGES) $(BENCH_PACKAGES))

bench: bench-deps
	cmake -S . -B build-bench -G Ninja -DQUORVEX_BENCH=ON -DQUORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format: test-deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: test-deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

install: build
	DESTDIR="$(DESTDIR)" cmake -DBUILD=build -DPREFIX="$(PREFIX)" -P packaging/install.cmake

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=build/install_manifest.txt -P packaging/uninstall.cmake

deb-deps:
	$(call install-missing,$(DEB_PACKAGES))

deb: build deb-deps
	cd build && cpack -G DEB

clean:
	rm -rf build build-test build-tsan build-bench build-fuzz
