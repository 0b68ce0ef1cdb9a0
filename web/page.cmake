# The page, built by emscripten (scripts/web runs this): the show's own libraries as they are, their
# GL 1.x and GLU taken by gles/ onto WebGL 2, the page's backends and entry from web/. The world
# baker and the music come from a native build of the same tree, LANTERN_HOST_BUILD.
set(LANTERN_HOST_BUILD "" CACHE PATH "the native build whose bake and paperlantern-soundtrack make the page's data")
set(LANTERN_WEB_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "the folder the page's files go to")
if(NOT EXISTS ${LANTERN_HOST_BUILD}/tools/bake/bake)
  message(FATAL_ERROR "the page is made with a native build's tools: set LANTERN_HOST_BUILD (scripts/web does)")
endif()

# Debian's emscripten optimises the .js it links with acorn, which Debian keeps in /usr/share/nodejs.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# GL and GLU are the layer's, linked by the page itself; the baker is the native one.
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(PkgConfig::GLU INTERFACE IMPORTED)
add_executable(bake IMPORTED)
set_target_properties(bake PROPERTIES IMPORTED_LOCATION ${LANTERN_HOST_BUILD}/tools/bake/bake)

foreach(dir state anim primitives world effects screen show gles web)
  add_subdirectory(${dir})
endforeach()
# clang, unlike gcc, counts the baked tables a world does not read (the glyphs' positions)
target_compile_options(worldcontent PRIVATE -Wno-unused-const-variable)
