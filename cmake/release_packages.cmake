# The packages of a release (the release preset): besides the dynamically
# linked sorvela of the Debian package, a statically linked one for the
# Linux tarball, the windows preset's sorvela.exe and the web preset's site,
# built in folders of this build; the target `packages` (part of the default
# build) writes the .deb, the tarball, the two zips and SHA256SUMS into
# SORVELA_DIST_DIR.
set(SORVELA_DIST_DIR "${CMAKE_SOURCE_DIR}/dist" CACHE PATH "Where the release packages are written")

# Everything linked in: the C and C++ runtimes and the codecs. A program
# whose SORVELA_STATIC_CODECS is set gets the codecs' static builds, with what
# their pkg-config files name for a static link (libogg for libFLAC); the
# others keep the shared libraries.
get_target_property(shared_codecs sorvela_codecs INTERFACE_LINK_LIBRARIES)
set_property(TARGET sorvela_codecs PROPERTY INTERFACE_LINK_LIBRARIES
  "$<IF:$<BOOL:$<TARGET_PROPERTY:SORVELA_STATIC_CODECS>>,${SORVELA_CODECS_STATIC_LDFLAGS},${shared_codecs}>")
add_executable(sorvela_static app/main.cpp)
target_link_libraries(sorvela_static PRIVATE sorvela_core)
target_link_options(sorvela_static PRIVATE -static)
set_target_properties(sorvela_static PROPERTIES SORVELA_STATIC_CODECS ON OUTPUT_NAME sorvela RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/static")

# The windows preset, without its tests, with this build's type and flags.
# CFLAGS and CXXFLAGS carry the folder mapping to the libraries it builds.
set(windows_build "${CMAKE_BINARY_DIR}/windows")
set(prefix_map "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${windows_build}/=")
add_custom_target(sorvela_windows
  COMMAND ${CMAKE_COMMAND} -E env "CFLAGS=${prefix_map}" "CXXFLAGS=${prefix_map}"
    ${CMAKE_COMMAND} -S "${CMAKE_SOURCE_DIR}" --preset windows -B "${windows_build}"
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}"
    -DSORVELA_TESTS=OFF -DSORVELA_RELEASE=ON
  COMMAND ${CMAKE_COMMAND} -E env "CFLAGS=${prefix_map}" "CXXFLAGS=${prefix_map}"
    ${CMAKE_COMMAND} --build "${windows_build}" --target sorvela
  BYPRODUCTS "${windows_build}/sorvela.exe"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  USES_TERMINAL
  VERBATIM)

# The web preset as it is: its WebAssembly holds no path and no time, and
# the folder mapping keeps what __FILE__ would write out of it.
set(web_build "${CMAKE_BINARY_DIR}/web")
set(web_prefix_map "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${web_build}/=")
add_custom_target(sorvela_web
  COMMAND ${CMAKE_COMMAND} -E env "CFLAGS=${web_prefix_map}" "CXXFLAGS=${web_prefix_map}" NODE_PATH=/usr/share/nodejs
    ${CMAKE_COMMAND} -S "${CMAKE_SOURCE_DIR}" --preset web -B "${web_build}"
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${CMAKE_COMMAND} --build "${web_build}"
  BYPRODUCTS "${web_build}/site/sorvela_engine.wasm"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  USES_TERMINAL
  VERBATIM)

add_custom_target(packages ALL
  COMMAND bash "${CMAKE_SOURCE_DIR}/packaging/make_packages.sh" "${PROJECT_VERSION}"
    "$<TARGET_FILE:sorvela>" "$<TARGET_FILE:sorvela_static>" "${windows_build}/sorvela.exe"
    "${CMAKE_BINARY_DIR}/packaging" "${SORVELA_DIST_DIR}" "${web_build}/site"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  USES_TERMINAL
  VERBATIM)
add_dependencies(packages sorvela sorvela_static sorvela_windows sorvela_web)

enable_testing()
add_subdirectory(tests/release)
