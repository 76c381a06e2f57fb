#!/usr/bin/env bash
# Builds the browser build's libraries for WebAssembly from the Debian source packages of the versions the
# desktop build links, into build/web-deps/prefix. Toolchain ports would be downloads; these are not.
# The source packages come through a private apt state under build/web-deps/apt: the system's apt setup is
# left as it is. Each library is built once; a finished one leaves a stamp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$root/build/web-deps
prefix=$deps/prefix
src=$deps/src
apt_dir=$deps/apt
mkdir -p "$prefix" "$src" "$apt_dir"/{lists/partial,archives/partial,parts,prefs}
touch "$apt_dir/status"
jobs=$(nproc)

apt_opts=(-o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=$apt_dir/status"
          -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives"
          -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::Etc::PreferencesParts=$apt_dir/prefs" -o "APT::Sandbox::User=root")

# deb-src lines for the archives the system's own sources name.
source_lists() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'function out(  i, n, a) { if (u) { n = split(s, a, " "); for (i = 1; i <= n; i++)
                 print "deb-src" (k ? " [signed-by=" k "]" : "") " " u " " a[i] c }; u = ""; k = "" }
             /^URIs:/ { u = $2 } /^Signed-By:/ { k = $2 } /^Suites:/ { $1 = ""; s = $0 }
             /^Components:/ { $1 = ""; c = $0 } /^$/ { out() } END { out() }' "$file"
    done
}

fetch_source() {  # package version -> echoes the unpacked folder
    local pkg=$1 version=$2 dir
    dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-*" | head -1)
    if [ -z "$dir" ]; then
        (cd "$src" && apt-get "${apt_opts[@]}" source -qq --only-source "$pkg=$version" >/dev/null)
        dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-*" | head -1)
    fi
    echo "$dir"
}

installed_version() { dpkg-query -W -f='${source:Version}' "$1"; }

stamp() { [ -f "$deps/$1.done" ]; }
done_stamp() { touch "$deps/$1.done"; }

cmake_lib() {  # name folder cmake-flags...
    local name=$1 dir=$2
    shift 2
    cmake -S "$dir" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/web-toolchain.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/$name.log" 2>&1
    cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/$name.log" 2>&1
    cmake --install "$deps/build-$name" >>"$deps/$name.log" 2>&1
}

if [ ! -f "$apt_dir/lists.done" ]; then
    source_lists > "$apt_dir/sources.list"
    apt-get "${apt_opts[@]}" update -qq
    touch "$apt_dir/lists.done"
fi

if ! stamp zlib; then
    echo "web-deps: zlib"
    dir=$(fetch_source zlib "$(installed_version zlib1g-dev)")
    mkdir -p "$deps/build-zlib" "$prefix/lib" "$prefix/include"
    (
        cd "$deps/build-zlib"
        for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
                 trees uncompr zutil; do
            emcc -O2 -c "$dir/$c.c" -o "$c.o" -DHAVE_UNISTD_H
        done >"$deps/zlib.log" 2>&1
        emar rcs "$prefix/lib/libz.a" ./*.o
        cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
    )
    done_stamp zlib
fi

if ! stamp libzip; then
    echo "web-deps: libzip"
    dir=$(fetch_source libzip "$(installed_version libzip-dev)")
    # Configure checks under emcc take many minutes: configure for the host (seconds), correct the few
    # facts that differ in wasm32, and compile the library's sources for wasm.
    cmake -S "$dir" -B "$deps/build-libzip" -G Ninja -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
        -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >"$deps/libzip.log" 2>&1
    (
        cd "$deps/build-libzip"
        sed -i -e 's/^#define SIZEOF_SIZE_T .*/#define SIZEOF_SIZE_T 4/' -e 's/^#define SIZEOF_OFF_T .*/#define SIZEOF_OFF_T 8/' \
            -e '/HAVE_ARC4RANDOM\|HAVE_CLONEFILE\|HAVE_FICLONERANGE\|HAVE_FTS_H\|HAVE_SHARED/d' config.h
        sources=$(sed -n '/^add_library(zip$/,/^  )/p' "$dir/lib/CMakeLists.txt" | grep -o 'zip_[a-z0-9_-]*\.c' | grep -v zip_err_str)
        printf '%s\n' $sources zip_mkstempm.c zip_source_file_stdio_named.c zip_random_unix.c |
            xargs -P "$jobs" -I{} emcc -O2 -c "$dir/lib/{}" -o "{}.o" -I. -I"$dir/lib" -I"$prefix/include" \
                -DZIP_STATIC >>"$deps/libzip.log" 2>&1
        emcc -O2 -c zip_err_str.c -o zip_err_str.c.o -I. -I"$dir/lib" >>"$deps/libzip.log" 2>&1
        rm -f "$prefix/lib/libzip.a"
        emar rcs "$prefix/lib/libzip.a" ./*.o
        cp "$dir/lib/zip.h" zipconf.h "$prefix/include/"
        mkdir -p "$prefix/lib/pkgconfig"
        printf 'Name: libzip\nDescription: libzip\nVersion: 1.7.3\nCflags: -I%s/include\nLibs: %s/lib/libzip.a %s/lib/libz.a\n' \
            "$prefix" "$prefix" "$prefix" >"$prefix/lib/pkgconfig/libzip.pc"
    )
    done_stamp libzip
fi

# Bullet throws and catches nothing, so it goes without the exception catching the game's own code needs:
# with catching on, each of its calls that might throw would leave the wasm through a JavaScript wrapper.
if ! stamp bullet-no-catch; then
    echo "web-deps: bullet"
    dir=$(fetch_source bullet "$(installed_version libbullet-dev)")
    cmake_lib bullet "$dir" -DCMAKE_CXX_FLAGS=-sDISABLE_EXCEPTION_CATCHING=1 -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
        -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DBULLET2_MULTITHREADING=OFF
    done_stamp bullet-no-catch
fi

if ! stamp sqlite; then
    echo "web-deps: sqlite"
    dir=$(fetch_source sqlite3 "$(installed_version libsqlite3-dev)")
    mkdir -p "$deps/build-sqlite"
    (
        cd "$deps/build-sqlite"
        # The amalgamation is generated with the host's tclsh, then compiled for wasm.
        [ -f sqlite3.c ] || { "$dir/configure" >"$deps/sqlite.log" 2>&1 && make sqlite3.c >>"$deps/sqlite.log" 2>&1; }
        emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
            -DSQLITE_DEFAULT_MEMSTATUS=0 >>"$deps/sqlite.log" 2>&1
        emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
        cp sqlite3.h sqlite3ext.h "$prefix/include/"
    )
    done_stamp sqlite
fi

if ! stamp sdl2; then
    echo "web-deps: sdl2"
    dir=$(fetch_source libsdl2 "$(installed_version libsdl2-dev)")
    cmake_lib sdl2 "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
    done_stamp sdl2
fi

if ! stamp imgui; then
    echo "web-deps: imgui"
    dir=$(fetch_source imgui "$(installed_version libimgui-dev)")
    mkdir -p "$deps/build-imgui" "$prefix/include/imgui/backends"
    (
        cd "$deps/build-imgui"
        for c in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl; do
            em++ -O2 -c "$dir/$c.cpp" -o "$(basename "$c").o" -I"$dir" -I"$prefix/include/SDL2" -DIMGUI_DISABLE_OBSOLETE_FUNCTIONS
        done >"$deps/imgui.log" 2>&1
        emar rcs "$prefix/lib/libimgui.a" ./*.o
        cp "$dir"/*.h "$prefix/include/imgui/"
        cp "$dir"/backends/imgui_impl_sdl.h "$prefix/include/imgui/backends/"
    )
    done_stamp imgui
fi

if ! stamp stb; then
    echo "web-deps: stb"
    dir=$(fetch_source libstb "$(installed_version libstb-dev)")
    mkdir -p "$deps/build-stb" "$prefix/include/stb"
    (
        cd "$deps/build-stb"
        printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n' >image.c
        printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' >image_write.c
        for c in image image_write; do emcc -O2 -c $c.c -I"$dir" -o $c.o; done >"$deps/stb.log" 2>&1
        emar rcs "$prefix/lib/libstb.a" image.o image_write.o
        cp "$dir"/*.h "$prefix/include/stb/"
    )
    done_stamp stb
fi

# Header-only libraries come from their installed Debian headers, copied so that the wasm build never
# searches the host's /usr/include; CMake finds them through small package files.
if ! stamp headers; then
    echo "web-deps: headers"
    for h in nlohmann glm CLI; do rm -rf "$prefix/include/$h"; cp -r "/usr/include/$h" "$prefix/include/"; done
    mkdir -p "$prefix/include/GL" && cp /usr/include/GL/glcorearb.h "$prefix/include/GL/"
    mkdir -p "$prefix/include/KHR" && cp /usr/include/KHR/khrplatform.h "$prefix/include/KHR/"
    package_file() {  # cmake-package target
        mkdir -p "$prefix/lib/cmake/$1"
        cat >"$prefix/lib/cmake/$1/$1Config.cmake" <<CONFIG
if(NOT TARGET $2)
  add_library($2 INTERFACE IMPORTED)
  set_target_properties($2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
CONFIG
    }
    package_file nlohmann_json nlohmann_json::nlohmann_json
    package_file glm glm::glm
    package_file CLI11 CLI11::CLI11
    mkdir -p "$prefix/lib/pkgconfig"
    printf 'Name: imgui\nDescription: imgui\nVersion: 1\nCflags: -I%s/include/imgui\nLibs: %s/lib/libimgui.a\n' \
        "$prefix" "$prefix" >"$prefix/lib/pkgconfig/imgui.pc"
    printf 'Name: stb\nDescription: stb\nVersion: 1\nCflags: -I%s/include/stb\nLibs: %s/lib/libstb.a\n' \
        "$prefix" "$prefix" >"$prefix/lib/pkgconfig/stb.pc"
    done_stamp headers
fi
