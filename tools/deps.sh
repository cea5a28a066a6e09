# Sourced by ./run and ./test: installs the Debian packages the build and the tests need, when missing.
QUORVEL_PACKAGES=(cmake g++ make pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-l10n-tools libopenal-dev libopenal1 libopenal-data libassimp-dev libglm-dev libsimpleini-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev libxcb1-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core fonts-dejavu-extra fontconfig python3
  desktop-file-utils appstream shared-mime-info xdg-utils libglib2.0-bin file help2man
  at-spi2-core dbus-daemon qt6-translations-l10n
  soundscaperenderer jackd2 ecasound
  ffmpeg sox libspatialaudio-dev libmysofa-dev libmysofa1 python3-h5py python3-numpy)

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

quorvel_build() {
  local dir=$1
  shift
  cmake -S "$QUORVEL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(quorvel_jobs)"
}
