# The two set-up commands of the README. Both install what is missing on a
# Debian machine, configure and build; `run` then starts the program and
# `test` runs every test (the ones in a real X server too).
#
# `run` builds the program alone; `test` configures the same build folder
# with the tests and benchmarks on top, so going from one to the other
# recompiles nothing of the program, only what the other one adds.
#
# The builds are the presets of CMakePresets.json (build, sanitize, fuzz),
# which an IDE or `cmake --preset NAME` uses just as well; the folders can be
# moved with BUILD=, ASAN_BUILD= and FUZZ_BUILD=.

BUILD    ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DVIRETA_WERROR=ON
endif

# What building and running the program needs: the compiler, CMake, Qt's
# development package (it brings Qt's libraries, its X platform plugin and
# the OpenGL headers its CMake files ask for), the Japanese font the
# captions are set in, and Qt's translation tools that compile translations/.
RUN_PACKAGES = cmake make g++ pkg-config qt6-base-dev fonts-ipafont-gothic qt6-tools-dev qt6-l10n-tools

# What `make deb` adds: Debian's package build (dpkg-buildpackage, which
# also wants build-essential, and debhelper, whose dh_strip_nondeterminism
# comes along; debian/rules needs no root, so no fakeroot) and git, whose
# listing says which files are the sources. The package's own
# Build-Depends (debian/control) are cmake and qt6-base-dev, above.
DEB_PACKAGES = dpkg-dev build-essential debhelper git

# What the tests add on top: GoogleTest, valgrind (the drawing benchmark
# counts instructions with callgrind), clang and its runtime for the fuzz
# tests, the X server and desktop tools the journeys drive the program with
# (xtrace reads what the program sends the X server),
# and the package's checks (readelf, of binutils, reads the program's
# hardening).
TEST_PACKAGES = libgtest-dev valgrind python3 clang libclang-rt-14-dev \
                xvfb xauth openbox xdotool wmctrl x11-utils xclip imagemagick xtrace \
                librsvg2-bin desktop-file-utils weston xwayland qt6-wayland libgtk-3-bin \
                xdg-utils shared-mime-info libglib2.0-bin \
                libxcb1-dev binutils \
                $(DEB_PACKAGES) lintian appstream \
                $(TEST_A11Y_PACKAGES) $(TEST_WINDOW_MANAGERS)

# The journey through the accessibility bus runs the bus of at-spi2-core in
# a D-Bus session of its own and drives the program from Debian's Python
# with pyatspi; the screen reader's journey runs Orca, whose speech goes to
# speech-dispatcher's dummy module.
TEST_A11Y_PACKAGES = at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus orca speech-dispatcher

# The window managers that the journeys run the program under (and the
# session bus two of them need).
TEST_WINDOW_MANAGERS = xfwm4 metacity kwin-x11 mutter icewm fluxbox dbus

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Installs those of the packages given that are not installed yet. sudo
# drops the caller's environment, so DEBIAN_FRONTEND goes through env, on
# the far side of it.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -q -o DPkg::Lock::Timeout=600 && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 $$missing; \
	fi
endef

CONFIGURE = cmake --preset build -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

.PHONY: all deps test-deps deb-deps configure test-configure build test-build run test bench fuzz deb install clean

all: build

deps:
	$(call install_missing,$(RUN_PACKAGES))

test-deps:
	$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES))

deb-deps:
	$(call install_missing,$(RUN_PACKAGES) $(DEB_PACKAGES))

configure: deps
	$(CONFIGURE) -DVIRETA_TESTS=OFF -DVIRETA_BENCH=OFF

test-configure: test-deps
	$(CONFIGURE) -DVIRETA_TESTS=ON -DVIRETA_BENCH=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-build: test-configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vireta

# The unit tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own.
test: test-build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)
	cmake --preset sanitize -B $(ASAN_BUILD) $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# A longer fuzz session than the ten seconds a target gets in `make test`:
# FUZZ_SECONDS a target (the preset's five minutes unless given).
fuzz: test-deps
	cmake --preset fuzz -B $(FUZZ_BUILD) $(if $(FUZZ_SECONDS),-DVIRETA_FUZZ_SECONDS=$(FUZZ_SECONDS)) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target vireta_fuzz
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure --no-tests=error -j $(JOBS)

bench: test-build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

# The Debian package, built from debian/ by dpkg-buildpackage with Debian's
# hardening flags, from a copy of the sources in BUILD/deb/:
# BUILD/deb/vireta_<version>_<arch>.deb and its -dbgsym, to install with
# `sudo apt-get install ./BUILD/deb/vireta_*_amd64.deb`. Its time stamps are
# the last commit's (or SOURCE_DATE_EPOCH's), so the same commit gives the
# same package in any folder.
deb: deb-deps
	cmake -DSOURCE=. -DOUT=$(BUILD)/deb -DEXCLUDE=$(BUILD) -DJOBS=$(JOBS) -P cmake/build_deb.cmake

# Installs the program, its icons, its desktop entry and its AppStream data
# under PREFIX, e.g. `sudo make install` or `make install PREFIX=$HOME/.local`;
# the entry names the program by its full path there.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
