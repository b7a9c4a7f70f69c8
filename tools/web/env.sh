# Sourced by the web build scripts: where emscripten and the built libraries live.
# Debian's emscripten ships a frozen cache of its system libraries; ours goes
# beside the built dependencies, outside the checkout, so a fresh clone reuses it.
VORNIK_WEB_CACHE=${VORNIK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornik-web}
WEB_PREFIX=$VORNIK_WEB_CACHE/prefix
WEB_SOURCES=$VORNIK_WEB_CACHE/src
mkdir -p "$VORNIK_WEB_CACHE" "$WEB_PREFIX" "$WEB_SOURCES"
EM_CONFIG=$VORNIK_WEB_CACHE/emscripten.conf
if [ ! -f "$EM_CONFIG" ]; then
    { sed 's/^FROZEN_CACHE = True.*/FROZEN_CACHE = False/' /usr/share/emscripten/.emscripten
      echo
      echo "CACHE = '$VORNIK_WEB_CACHE/emcache'"; } > "$EM_CONFIG"
fi
export EM_CONFIG
# emcc's JavaScript tools need Debian's shared node modules.
export NODE_PATH=/usr/share/nodejs
EMSCRIPTEN_TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# emcmake's probe flags break node 20: configure with the toolchain file, and
# run wasm under node without its built-in fetch.
WEB_CMAKE_FLAGS=(-G Ninja -DCMAKE_TOOLCHAIN_FILE=$EMSCRIPTEN_TOOLCHAIN
                 "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch"
                 -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$WEB_PREFIX
                 -DCMAKE_PREFIX_PATH=$WEB_PREFIX -DCMAKE_FIND_ROOT_PATH=$WEB_PREFIX
                 -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF)
