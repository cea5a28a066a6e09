# Sourced by ./run and ./test: installs the Debian packages the build and the tests need, when missing.
QUORVEL_PACKAGES=(cmake g++ make pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-l10n-tools libopenal-dev libopenal1 libopenal-data libassimp-dev libglm-dev libsimpleini-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev libxcb1-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core fonts-dejavu-extra fontconfig python3
  desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin file help2man
  at-spi2-core dbus-daemon qt6-translations-l10n
  soundscaperenderer jackd2 ecasound ccache
  ffmpeg sox libspatialaudio-dev libmysofa-dev libmysofa1 python3-h5py python3-numpy
  ninja-build lld
  libfontconfig-dev)

quorvel_install_deps() {
  local missing=()
  local p
  for p in "${QUORVEL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

quorvel_jobs() {
  nproc 2>/dev/null || echo 2
}

# Tests at twice as many at once: most of a test's time is spent waiting (for a timer, a child
# process, the renderer), and the ones that measure in real time run alone (RUN_SERIAL).
quorvel_test_jobs() {
  echo $(($(quorvel_jobs) * 2))
}

# A compiler cache keyed on paths below the checkout, so a second clone anywhere builds from it.
QUORVEL_CACHE_ARGS=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# What every build of ./test shares: Ninja for a folder configured afresh (one configured before
# keeps its generator), and each target compiled as a few unity files, so the Qt and test headers
# are read once per batch rather than once per file.
quorvel_configure_args() {
  QUORVEL_CONFIGURE_ARGS=("${QUORVEL_CACHE_ARGS[@]}" -DCMAKE_UNITY_BUILD=ON)
  [ -f "$1/CMakeCache.txt" ] || QUORVEL_CONFIGURE_ARGS+=(-G Ninja)
}

# The test build keeps line tables only (-g1): backtraces still name the line, and it compiles
# and links faster than full debug information.
quorvel_build() {
  local dir=$1
  shift
  # Debug information names the build folder; leaving it out of the key lets any clone share.
  export CCACHE_BASEDIR="$QUORVEL_ROOT" CCACHE_NOHASHDIR=1
  quorvel_configure_args "$dir"
  cmake -S "$QUORVEL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    "${QUORVEL_CONFIGURE_ARGS[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$(quorvel_jobs)"
}
