# Debian packages the project needs; sourced by the run and test commands.
TQ8_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev libcli11-dev
  g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth x11-apps imagemagick
  fonts-liberation fonts-wine
  zlib1g-dev nsis dpkg-dev lintian man-db bsdextrautils locales)

tq8_install_deps() {
  local missing=()
  local p
  for p in "${TQ8_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}
