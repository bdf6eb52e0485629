# The browser build, configured with emcmake (tools/web.sh does all of it):
#
#   emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTRIDE_WEB_PREFIX=<deps prefix>
#
# The same three layers as the desktop build, compiled by em++ against Bullet, SDL2 and SDL2_mixer built
# for the web into STRIDE_WEB_PREFIX. The libraries the layers link to are defined here under the
# desktop's target names, so the layers' own CMakeLists.txt serve both builds. Produces two programs:
#   stride.html (.js .wasm .data)  the page, with the assets and UI fonts packaged in stride.data
#   stride-node.js (.wasm)         the same game under node, on the host's files: headless runs and checks
# No tests, benchmarks or packages: those are the desktop build's.

set(STRIDE_WEB_PREFIX "" CACHE PATH "Prefix holding Bullet, SDL2 and SDL2_mixer built with emscripten")
if(NOT IS_DIRECTORY "${STRIDE_WEB_PREFIX}/lib")
  message(FATAL_ERROR "STRIDE_WEB_PREFIX (${STRIDE_WEB_PREFIX}) holds no libraries: build with tools/web.sh")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${STRIDE_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${STRIDE_WEB_PREFIX}")

# libc++ 13 has the coroutine types only under std::experimental (see engine/core/Coroutine.h), which
# clang 14 accepts with a warning at every coroutine.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# The command line parser reports --help and bad options by throwing; emscripten leaves catching off
# unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Header-only libraries are the desktop's own packages; em++ must not see the rest of /usr/include, so
# they are reached through a folder of links.
set(web_host_include "${CMAKE_BINARY_DIR}/web-host-include")
file(REMOVE_RECURSE "${web_host_include}")
file(MAKE_DIRECTORY "${web_host_include}")
foreach(dir nlohmann CLI stb)
  if(NOT IS_DIRECTORY "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (tools/web.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${web_host_include}/${dir}" SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_host_include}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_host_include}")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${STRIDE_WEB_PREFIX}/include/bullet"
  INTERFACE_LINK_LIBRARIES "${STRIDE_WEB_PREFIX}/lib/libBulletDynamics.a;${STRIDE_WEB_PREFIX}/lib/libBulletCollision.a;${STRIDE_WEB_PREFIX}/lib/libLinearMath.a")

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
# Only the static libraries were built; the layers name the plain targets.
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
  set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)
endif()

# Debian's stb is a compiled library; here its implementations are compiled from the same headers.
add_library(stride_web_stb STATIC "${CMAKE_SOURCE_DIR}/web/StbLibrary.cpp")
target_include_directories(stride_web_stb SYSTEM PUBLIC "${web_host_include}")
target_compile_options(stride_web_stb PRIVATE -w)  # third-party code
add_library(PkgConfig::STB ALIAS stride_web_stb)

# GL is the browser's WebGL2 (emscripten's OpenGL ES 3.0 headers and library, engine/render/GlApi.h);
# there is no libepoxy, EGL or libcurl.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
add_library(OpenGL::OpenGL INTERFACE IMPORTED)
add_library(OpenGL::EGL INTERFACE IMPORTED)
add_library(CURL::libcurl INTERFACE IMPORTED)

include(cmake/IncludeRoots.cmake)
add_subdirectory(engine)
# SDL and SDL_mixer are linked in whole: a page has no shared libraries to open at the first call.
set_source_files_properties("${CMAKE_SOURCE_DIR}/engine/render/SdlLibrary.cpp"
                            "${CMAKE_SOURCE_DIR}/engine/audio/MixerLibrary.cpp" DIRECTORY engine PROPERTIES
                            HEADER_FILE_ONLY ON)
target_link_libraries(engine PUBLIC SDL2_mixer::SDL2_mixer SDL2::SDL2)
add_subdirectory(game)
add_subdirectory(app)

# SDL 2.26 calls JavaScript library functions that emscripten 3.1.6 does not pull in by itself.
set(web_sdl_functions "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-functions.txt")
# Both programs link the renderer (the node one never opens a window), so both need the WebGL2 functions.
set(web_common_link -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    ${web_sdl_functions})

# What the page downloads is kept small (tools/web.sh fails above its limit), without a change a player
# of the page could see:
# - the level cards' pictures, 520x220 for the desktop's large screens, are packaged as copies at two
#   thirds of that: a phone's page draws a card's picture at about 300 pixels wide (347 up to a
#   430x932 screen at ratio 2), so nothing is lost there. The copies come from the host program
#   web/PictureCopies.cpp, which tools/web.sh builds.
# - the UI fonts keep only the Unicode blocks holding the characters the UI bakes (engine/ui/Font.cpp:
#   Latin-1 and a few symbols), as the same outlines and kerning; the full fonts weigh 1.5 MB.
set(STRIDE_WEB_PICTURE_TOOL "" CACHE FILEPATH "The host's picture-copies program (web/PictureCopies.cpp)")
if(NOT EXISTS "${STRIDE_WEB_PICTURE_TOOL}")
  message(FATAL_ERROR "STRIDE_WEB_PICTURE_TOOL (${STRIDE_WEB_PICTURE_TOOL}) does not exist: build with tools/web.sh")
endif()
find_program(STRIDE_FONT_SUBSET pyftsubset REQUIRED)
set(web_cards_dir "${CMAKE_BINARY_DIR}/web-cards")
file(GLOB web_cards CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/textures/levels/*.png")
set(web_card_copies "")
foreach(card ${web_cards})
  get_filename_component(card_name "${card}" NAME)
  list(APPEND web_card_copies "${web_cards_dir}/${card_name}")
endforeach()
add_custom_command(OUTPUT ${web_card_copies}
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${web_cards_dir}"
  COMMAND "${STRIDE_WEB_PICTURE_TOOL}" --scale 0.667 --out "${web_cards_dir}" ${web_cards}
  DEPENDS "${STRIDE_WEB_PICTURE_TOOL}" ${web_cards}
  COMMENT "Level card pictures for the page" VERBATIM)
set(web_fonts_dir "${CMAKE_BINARY_DIR}/web-fonts")
set(web_font_source_dir /usr/share/fonts/truetype/dejavu)
set(web_font_blocks "U+0020-007E,U+00A0-00FF,U+2000-206F,U+20A0-20CF,U+2190-21FF,U+25A0-25FF,U+2600-26FF,U+2700-27BF,U+FFFD")
set(web_font_copies "")
set(web_font_preloads "")
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  add_custom_command(OUTPUT "${web_fonts_dir}/${font}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${web_fonts_dir}"
    COMMAND "${STRIDE_FONT_SUBSET}" "${web_font_source_dir}/${font}" "--unicodes=${web_font_blocks}"
            "--layout-features=*" --notdef-outline --no-hinting "--drop-tables+=FFTM" "--output-file=${web_fonts_dir}/${font}"
    DEPENDS "${web_font_source_dir}/${font}"
    COMMENT "UI font ${font} for the page" VERBATIM)
  list(APPEND web_font_copies "${web_fonts_dir}/${font}")
  list(APPEND web_font_preloads "SHELL:--preload-file ${web_fonts_dir}/${font}@${web_font_source_dir}/${font}")
endforeach()
add_custom_target(stride_web_package_files DEPENDS ${web_card_copies} ${web_font_copies})

# The page. The UI fonts are packaged at the path the desktop reads them from.
set_target_properties(stride PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
add_dependencies(stride stride_web_package_files)
# Its frames come from the browser (app/MainLoop.cpp), its data folder from IndexedDB (web/page.js).
target_compile_definitions(stride PRIVATE STRIDE_BROWSER_PAGE=1)
target_link_options(stride PRIVATE ${web_common_link} -sMINIFY_HTML=0 -lidbfs.js
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page.js"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/textures/levels/*.png"
  # The shipped glyph caches fit the full fonts only, not the page's cut ones: a megabyte for nothing.
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/fonts/*.sdf"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${web_cards_dir}@/assets/textures/levels"
  ${web_font_preloads})
set_property(TARGET stride APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/sdl-library-functions.txt"
             "${CMAKE_SOURCE_DIR}/web/page.js" "${CMAKE_SOURCE_DIR}/web/shell.html")
# A changed asset is packaged again.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET stride APPEND PROPERTY LINK_DEPENDS ${web_assets} ${web_card_copies} ${web_font_copies})

# sinf, cosf and sincosf as the desktop computes them, in place of the C library's: the same recorded
# run then moves the game by the same floats in both builds.
target_sources(stride PRIVATE "${CMAKE_SOURCE_DIR}/web/FloatTrig.cpp")

# The same program for node: the host's files as they are (NODERAWFS), the exit code of main.
get_target_property(web_app_sources stride SOURCES)
get_target_property(web_app_includes stride INCLUDE_DIRECTORIES)
add_executable(stride-node ${web_app_sources})
set_target_properties(stride-node PROPERTIES SUFFIX ".js")
target_include_directories(stride-node PRIVATE ${web_app_includes})
target_link_libraries(stride-node PRIVATE game CLI11::CLI11)
target_link_options(stride-node PRIVATE ${web_common_link} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  # node's fetch cannot load a local .wasm; compile it from the file at start instead.
  -sWASM_ASYNC_COMPILATION=0)
