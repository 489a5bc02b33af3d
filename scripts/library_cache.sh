# Shared by windows/build_libraries.sh and web/build_libraries.sh (sourced, not run): building
# libraries from Debian's source packages into a cache outside the work tree, each in a folder
# named by its version and a hash of what shapes its build.
# The sourcing script sets: cache (the cache folder), toolchain (its CMake toolchain file),
# log_name (the prefix of its messages), fetch_sources (the command that fetches the sources into
# "$cache/src"), and defines toolchain_identity (prints what besides the toolchain file makes a
# build differ, e.g. the compiler's version; may print nothing).

jobs=$(nproc)
mkdir -p "$cache"

log() { echo "$log_name: $*" >&2; }

source_dir() {  # the unpacked source of a Debian source package, fetched when missing
    local dir
    dir=$(ls -d "$cache/src/$1"-*/ 2>/dev/null | head -n 1 || true)
    if [ -z "$dir" ]; then
        "${fetch_sources[@]}" >&2
        dir=$(ls -d "$cache/src/$1"-*/ | head -n 1)
    fi
    echo "${dir%/}"
}

# The folder a library is installed into: name, version, and a hash of its options, the
# toolchain file and the toolchain's identity.
prefix_for() {
    local name=$1 version=$2
    shift 2
    local key
    key=$( (printf '%s\n' "$version" "$@"; cat "$toolchain"; toolchain_identity) | sha256sum | cut -c1-12)
    echo "$cache/$name-$version-$key"
}

# Builds into PREFIX unless a finished build is there; the stamp is written last, so an
# interrupted build is started again rather than trusted.
built() { [ -f "$1/.complete" ]; }

# The upstream version of the package a library comes from, without Debian's repacking mark.
version_of() { dpkg-query -W -f='${source:Upstream-Version}' "$1" | sed 's/[+.]dfsg.*//'; }

# Configures, builds and installs one CMake project into PREFIX.
cmake_library() {
    local name=$1 version=$2 prefix=$3 src=$4
    shift 4
    log "building $name $version"
    local start=$SECONDS
    rm -rf "$prefix.build" "$prefix"
    cmake -S "$src" -B "$prefix.build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
    log "$name configured in $((SECONDS - start)) s"
    cmake --build "$prefix.build" --parallel "$jobs" >&2
    cmake --install "$prefix.build" >&2
    rm -rf "$prefix.build"
    touch "$prefix/.complete"
    log "$name built in $((SECONDS - start)) s"
}
