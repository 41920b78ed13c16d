# The libraries that decode compressed disc images: zlib, liblzma, libFLAC
# and libzstd, gathered in one interface target, sorvela_codecs, that the
# core links. On Linux they are the system's (Debian's -dev packages, found
# through pkg-config); the Windows build links static builds of the same
# libraries into sorvela.exe.
add_library(sorvela_codecs INTERFACE)
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SORVELA_CODECS REQUIRED IMPORTED_TARGET zlib liblzma flac libzstd)
  target_link_libraries(sorvela_codecs INTERFACE PkgConfig::SORVELA_CODECS)
endif()
