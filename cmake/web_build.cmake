# The browser build (the web preset, emscripten): the program runs in a Web
# Worker with the CHD decoder's threads as further workers, so every object
# is compiled for shared memory, and the fatal errors that unwind to the
# entry point need exceptions, which emscripten turns off unless asked.
# (Debian's emscripten ships its C++ runtime built for exceptions through
# JavaScript only, not for WebAssembly's own.)
set(SORVELA_WEB_FLAGS -pthread -fexceptions)
add_compile_options(${SORVELA_WEB_FLAGS})
add_link_options(${SORVELA_WEB_FLAGS})
# The codec libraries are C: no exceptions pass through them.
set(SORVELA_WEB_CODEC_FLAGS "-pthread")
