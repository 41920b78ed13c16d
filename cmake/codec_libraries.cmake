# The libraries that decode compressed disc images: zlib, liblzma, libFLAC
# and libzstd, gathered in one interface target, sorvela_codecs, that the
# core links. On Linux they are the system's (Debian's -dev packages, found
# through pkg-config); the Windows and web builds link static builds of the
# same libraries into sorvela.exe and the WebAssembly program.
add_library(sorvela_codecs INTERFACE)
if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SORVELA_CODECS REQUIRED IMPORTED_TARGET zlib liblzma flac libzstd)
  target_link_libraries(sorvela_codecs INTERFACE PkgConfig::SORVELA_CODECS)
  return()
endif()

# Windows: zlib is the toolchain's static one (Debian's libz-mingw-w64-dev);
# the web build compiles zlib too. liblzma, libFLAC and libzstd are compiled
# here, static only, from the Debian sources pinned in codec_sources.txt that
# tools/bootstrap.sh --windows (or --web) fetches. Each builds once into a folder named after its version,
# so a new pin builds afresh and a reconfigure rebuilds nothing.
include(ExternalProject)
set(SORVELA_CODEC_SOURCES "${PROJECT_SOURCE_DIR}/build/third_party/src" CACHE PATH
  "The codec sources that tools/bootstrap.sh --windows fetches")
set(codec_pins "${CMAKE_CURRENT_LIST_DIR}/codec_sources.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${codec_pins}")
file(STRINGS "${codec_pins}" codec_pin_lines REGEX "^[^#]")

# Builds PACKAGE's source at its pinned version into LIBRARY (a file name in
# its lib folder) and makes sorvela_codecs use it; BUILD_FILES names a folder
# of this project whose CMakeLists.txt builds the source (given as
# <PACKAGE>_SOURCE) instead of the package's own. The remaining arguments are
# ExternalProject's.
function(sorvela_static_codec package library)
  cmake_parse_arguments(codec "" "BUILD_FILES" "" ${ARGN})
  set(version "")
  foreach(line IN LISTS codec_pin_lines)
    if(line MATCHES "^${package} (.+)$")
      set(version "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(source "${SORVELA_CODEC_SOURCES}/${package}")
  set(fetched "")
  if(EXISTS "${source}/.debian-version")
    file(STRINGS "${source}/.debian-version" fetched LIMIT_COUNT 1)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}/.debian-version")
  # The upstream release must be the pinned one; the Debian revision may be
  # a later upload of it, when the archive no longer serves the pinned one.
  string(REGEX REPLACE "-[^-]*$" "" release "${version}")
  string(REGEX REPLACE "-[^-]*$" "" fetched_release "${fetched}")
  if(NOT version OR NOT fetched_release STREQUAL release)
    message(FATAL_ERROR "${source} does not hold ${package} ${version} (it holds '${fetched}'): "
      "run tools/bootstrap.sh --windows (or --web)")
  endif()
  # An epoch's colon has no place in a path.
  string(REPLACE ":" "_" folder "${package}-${fetched}")
  set(prefix "${CMAKE_BINARY_DIR}/third_party/${folder}")
  set(toolchain)
  if(CMAKE_TOOLCHAIN_FILE)
    set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
  endif()
  # WebAssembly objects linked into a program with threads must all have
  # been compiled for shared memory. The byte order, which the libraries'
  # checks would learn by reading a compiled object, is known.
  if(EMSCRIPTEN)
    list(APPEND toolchain "-DCMAKE_C_FLAGS=${SORVELA_WEB_CODEC_FLAGS}" -DCMAKE_C_BYTE_ORDER=LITTLE_ENDIAN)
  endif()
  set(build_files "${source}")
  if(codec_BUILD_FILES)
    set(build_files "${codec_BUILD_FILES}")
    string(TOUPPER "${package}" variable)
    list(APPEND toolchain "-D${variable}_SOURCE=${source}")
  endif()
  ExternalProject_Add(codec_${package}
    SOURCE_DIR "${build_files}"
    PREFIX "${prefix}"
    INSTALL_DIR "${prefix}/install"
    CMAKE_ARGS ${toolchain} -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include
      -DCMAKE_POLICY_DEFAULT_CMP0091=NEW "-DCMAKE_MSVC_RUNTIME_LIBRARY=${CMAKE_MSVC_RUNTIME_LIBRARY}"
    BUILD_BYPRODUCTS "${prefix}/install/lib/${library}"
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON
    ${codec_UNPARSED_ARGUMENTS})
  # The include folder exists before the build fills it, for CMake's check.
  file(MAKE_DIRECTORY "${prefix}/install/include")
  target_include_directories(sorvela_codecs INTERFACE "${prefix}/install/include")
  target_link_libraries(sorvela_codecs INTERFACE "${prefix}/install/lib/${library}")
  add_dependencies(sorvela_codecs codec_${package})
endfunction()

set(lib_prefix ${CMAKE_STATIC_LIBRARY_PREFIX})
if(EMSCRIPTEN)
  sorvela_static_codec(zlib libz.a BUILD_FILES "${CMAKE_CURRENT_LIST_DIR}/zlib")
else()
  find_path(SORVELA_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
  find_library(SORVELA_ZLIB_LIBRARY NAMES libz.a zlibstatic zs REQUIRED)
  target_include_directories(sorvela_codecs INTERFACE "${SORVELA_ZLIB_INCLUDE_DIR}")
  target_link_libraries(sorvela_codecs INTERFACE "${SORVELA_ZLIB_LIBRARY}")
endif()
set(lib_suffix ${CMAKE_STATIC_LIBRARY_SUFFIX})
# liblzma alone, not the xz programs beside it.
sorvela_static_codec(xz-utils liblzma${lib_suffix}
  CMAKE_CACHE_ARGS -DBUILD_TESTING:BOOL=OFF -DCREATE_XZ_SYMLINKS:BOOL=OFF -DCREATE_LZMA_SYMLINKS:BOOL=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target liblzma
  INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR> --component liblzma_Development)
sorvela_static_codec(flac ${lib_prefix}FLAC${lib_suffix}
  CMAKE_CACHE_ARGS -DWITH_OGG:BOOL=OFF -DBUILD_CXXLIBS:BOOL=OFF -DBUILD_PROGRAMS:BOOL=OFF
    -DBUILD_EXAMPLES:BOOL=OFF -DBUILD_TESTING:BOOL=OFF -DBUILD_DOCS:BOOL=OFF -DINSTALL_MANPAGES:BOOL=OFF
    # Both would need MinGW's libssp beside the program.
    -DWITH_STACK_PROTECTOR:BOOL=OFF -DWITH_FORTIFY_SOURCE:BOOL=OFF)
if(MSVC)
  set(zstd_library zstd_static${lib_suffix})
else()
  set(zstd_library ${lib_prefix}zstd${lib_suffix})
endif()
sorvela_static_codec(libzstd ${zstd_library}
  SOURCE_SUBDIR build/cmake
  CMAKE_CACHE_ARGS -DZSTD_BUILD_PROGRAMS:BOOL=OFF -DZSTD_BUILD_SHARED:BOOL=OFF -DZSTD_BUILD_STATIC:BOOL=ON
    -DZSTD_BUILD_TESTS:BOOL=OFF -DZSTD_MULTITHREAD_SUPPORT:BOOL=OFF)

# The headers declare their functions for static linking with these.
target_compile_definitions(sorvela_codecs INTERFACE LZMA_API_STATIC FLAC__NO_DLL)
