# The flags of the builds that go into the packages (SORVELA_RELEASE): the
# same commit gives the same bytes in any folder and at any time. No debug
# information and a stripped link, so that no build path reaches a binary
# (nor the build ID computed over it); the folders mapped away for what
# __FILE__ and the like would still write; on Windows no link time in the
# PE header. The Linux build is hardened as Debian builds its packages.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
add_link_options(-s)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
else()
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
