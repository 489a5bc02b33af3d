#!/usr/bin/env bash
# Builds the libraries the web edition links (zlib, libjpeg-turbo, libpng, OpenCV with core,
# imgproc and objdetect) to WebAssembly with Debian's emscripten, from Debian's source packages at
# the versions the Linux build uses, into a cache outside the work tree. Each library lands in a
# folder named by its version and a hash of its build options and the toolchain, so later runs
# reuse it; a changed option builds that library anew.
#   web/build_libraries.sh    prints the install prefixes (zlib, libjpeg-turbo, libpng, OpenCV),
#                             one a line
# VELMORA_WEB_CACHE chooses the cache (default ~/.cache/velmora-web). Each build's time goes to
# standard error.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${VELMORA_WEB_CACHE:-$HOME/.cache/velmora-web}
toolchain="$here/emscripten.cmake"
log_name=web
fetch_sources=("$here/../windows/fetch_sources.sh" "$cache/src" zlib1g-dev libjpeg62-turbo-dev libpng-dev
    libopencv-core-dev)
toolchain_identity() { emcc --version | head -n 1; }
# shellcheck source=../scripts/library_cache.sh
. "$here/../scripts/library_cache.sh"
# em++ runs its JavaScript optimiser under node, which finds Debian's acorn only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# --- zlib -------------------------------------------------------------------------------------
# Emscripten's own zlib is a port it would download. Debian's source drops win32/zlib1.rc, which
# zlib's CMake build wants, so the library's C files are compiled directly, with what zlib's
# configure would find (without unistd.h the gz* file functions do not compile).
zlib_version=$(version_of zlib1g-dev)
zlib_options=(-O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H)
zlib_prefix=$(prefix_for zlib "$zlib_version" "${zlib_options[@]}")
if ! built "$zlib_prefix"; then
    log "building zlib $zlib_version"
    start=$SECONDS
    src=$(source_dir zlib)
    rm -rf "$zlib_prefix.build" "$zlib_prefix"
    mkdir -p "$zlib_prefix.build" "$zlib_prefix/lib" "$zlib_prefix/include"
    cp "$src"/*.c "$src"/*.h "$zlib_prefix.build/"
    cp "$src/zconf.h.in" "$zlib_prefix.build/zconf.h"
    (cd "$zlib_prefix.build" &&
        for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
                    inftrees trees uncompr zutil; do
            emcc "${zlib_options[@]}" -c "$file.c" -o "$file.o" || exit 1
        done &&
        emar rcs "$zlib_prefix/lib/libz.a" ./*.o)
    cp "$zlib_prefix.build/zlib.h" "$zlib_prefix.build/zconf.h" "$zlib_prefix/include/"
    rm -rf "$zlib_prefix.build"
    touch "$zlib_prefix/.complete"
    log "zlib built in $((SECONDS - start)) s"
fi

# --- libjpeg-turbo ----------------------------------------------------------------------------
# No SIMD: its assembly is for real processors. The C code decodes to the same pixels.
jpeg_version=$(version_of libjpeg62-turbo-dev)
jpeg_options=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    -DCMAKE_BUILD_TYPE=Release)
jpeg_prefix=$(prefix_for libjpeg-turbo "$jpeg_version" "${jpeg_options[@]}")
built "$jpeg_prefix" || cmake_library libjpeg-turbo "$jpeg_version" "$jpeg_prefix" "$(source_dir libjpeg-turbo)" \
    "${jpeg_options[@]}"

# --- libpng -----------------------------------------------------------------------------------
# Emscripten calls its processor x86, so the SSE filters would be chosen without the switch.
png_version=$(version_of libpng-dev)
png_options=(-DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DPNG_INTEL_SSE=off
    -DZLIB_LIBRARY="$zlib_prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib_prefix/include")
png_prefix=$(prefix_for libpng "$png_version" "${png_options[@]}")
built "$png_prefix" || cmake_library libpng "$png_version" "$png_prefix" "$(source_dir libpng1.6)" "${png_options[@]}"

# --- OpenCV: core, imgproc, objdetect ---------------------------------------------------------
# The engine decodes and encodes through libjpeg-turbo and libpng itself, so no codec module.
# No intrinsics and no dispatch (no wasm SIMD yet), no threads: a page has one. Debian's repacked
# source has no 3rdparty/ folder: zlib is ours, QR decoding off.
opencv_version=$(version_of libopencv-core-dev)
opencv_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_LIST=core,imgproc,objdetect
    -DCPU_BASELINE= -DCPU_DISPATCH= -DCV_ENABLE_INTRINSICS=OFF -DWITH_PTHREADS_PF=OFF
    -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_opencv_apps=OFF
    -DBUILD_JAVA=OFF -DBUILD_opencv_python3=OFF -DBUILD_opencv_js=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF
    -DWITH_OPENCL=OFF -DWITH_QUIRC=OFF -DWITH_PROTOBUF=OFF -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF
    -DWITH_ADE=OFF -DWITH_TBB=OFF -DWITH_OPENMP=OFF -DWITH_JPEG=OFF -DWITH_PNG=OFF -DWITH_TIFF=OFF
    -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_FFMPEG=OFF
    -DWITH_GSTREAMER=OFF -DWITH_V4L=OFF -DWITH_1394=OFF -DWITH_GTK=OFF -DWITH_VTK=OFF
    -DWITH_OPENGL=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF -DWITH_GPHOTO2=OFF -DWITH_OPENVX=OFF
    -DBUILD_ZLIB=OFF -DZLIB_LIBRARY="$zlib_prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib_prefix/include"
    -DOPENCV_GENERATE_PKGCONFIG=OFF -DINSTALL_CREATE_DISTRIB=OFF -DCV_TRACE=OFF)
opencv_prefix=$(prefix_for opencv "$opencv_version" "${opencv_options[@]}")
built "$opencv_prefix" || cmake_library OpenCV "$opencv_version" "$opencv_prefix" "$(source_dir opencv)" \
    "${opencv_options[@]}"

printf '%s\n' "$zlib_prefix" "$jpeg_prefix" "$png_prefix" "$opencv_prefix"
