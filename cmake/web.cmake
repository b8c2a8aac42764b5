# The web build (emscripten): the libraries under the engine as targets of our own, and
# sb_web_executable(), which makes the page, its script, the .wasm and the preloaded data.
#
# SDL2, Bullet, ImGui, pugixml, libogg and libvorbis are the WebAssembly builds of
# scripts/web/thirdparty.sh, named by
# the file it writes (SB_WEB_DEPS_FILE); GL (WebGL 2) and OpenAL (on Web Audio) are emscripten's own.
# The header-only libraries (GLM, nlohmann-json, stb) are Debian's, reached through links to their
# folders alone so that no host header can be picked up in place of emscripten's.

set(SB_WEB_DEPS_FILE "${CMAKE_BINARY_DIR}/thirdparty.cmake" CACHE FILEPATH
    "The file scripts/web/thirdparty.sh writes: where the web builds of the libraries are")
if(NOT EXISTS "${SB_WEB_DEPS_FILE}")
  message(FATAL_ERROR "No ${SB_WEB_DEPS_FILE}: build the libraries first with "
                      "scripts/web/thirdparty.sh ${SB_WEB_DEPS_FILE} (./web does it)")
endif()
include("${SB_WEB_DEPS_FILE}")
foreach(lib SDL2 BULLET IMGUI PUGIXML OGG VORBIS)
  if(NOT SB_WEB_${lib} OR NOT EXISTS "${SB_WEB_${lib}}")
    message(FATAL_ERROR "${SB_WEB_DEPS_FILE} names no web build of ${lib}: run scripts/web/thirdparty.sh again")
  endif()
endforeach()
set(SB_WEB_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH
    "The UI font copied into the web build's data (Debian's fonts-wqy-microhei)")
if(NOT EXISTS "${SB_WEB_FONT}")
  message(FATAL_ERROR "No UI font at ${SB_WEB_FONT}: install fonts-wqy-microhei")
endif()

set(SB_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host_include)
file(MAKE_DIRECTORY ${SB_HOST_INCLUDE})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/deps.sh installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${SB_HOST_INCLUDE}/${dir} SYMBOLIC)
endforeach()

# CMake knows no WHOLE_ARCHIVE link feature for emscripten; wasm-ld has the flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Every object: C++ exceptions are caught (the JSON reader reports errors by throwing).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(SYSTEM ${SB_HOST_INCLUDE})
set(SB_STB_INCLUDE ${SB_HOST_INCLUDE}/stb)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)  # single-threaded: no SharedArrayBuffer needed

add_library(sb_sdl2 INTERFACE)
target_include_directories(sb_sdl2 SYSTEM INTERFACE ${SB_WEB_SDL2}/include)
target_link_libraries(sb_sdl2 INTERFACE ${SB_WEB_SDL2}/lib/libSDL2.a)

add_library(sb_bullet INTERFACE)
target_include_directories(sb_bullet SYSTEM INTERFACE ${SB_WEB_BULLET}/include/bullet)
target_link_libraries(sb_bullet INTERFACE ${SB_WEB_BULLET}/lib/libBulletDynamics.a
                      ${SB_WEB_BULLET}/lib/libBulletCollision.a ${SB_WEB_BULLET}/lib/libLinearMath.a)

add_library(sb_imgui INTERFACE)
target_include_directories(sb_imgui SYSTEM INTERFACE ${SB_WEB_IMGUI}/include/imgui)
target_link_libraries(sb_imgui INTERFACE ${SB_WEB_IMGUI}/lib/libimgui.a)

add_library(sb_pugixml INTERFACE)
target_include_directories(sb_pugixml SYSTEM INTERFACE ${SB_WEB_PUGIXML}/include)
target_link_libraries(sb_pugixml INTERFACE ${SB_WEB_PUGIXML}/lib/libpugixml.a)

# Ogg Vorbis through libvorbisfile, as on the desktop.
add_library(sb_vorbis INTERFACE)
target_include_directories(sb_vorbis SYSTEM INTERFACE ${SB_WEB_VORBIS}/include ${SB_WEB_OGG}/include)
target_link_libraries(sb_vorbis INTERFACE ${SB_WEB_VORBIS}/lib/libvorbisfile.a ${SB_WEB_VORBIS}/lib/libvorbis.a
                      ${SB_WEB_OGG}/lib/libogg.a)

# WebGL 2 is OpenGL ES 3.0: the renderer builds its shaders in the GLSL ES 3.00 form.
add_library(sb_gl INTERFACE)
target_link_options(sb_gl INTERFACE -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

add_library(sb_openal INTERFACE)
target_link_libraries(sb_openal INTERFACE openal)

# The bundled UI font is read with stb_truetype: nothing to link.
add_library(sb_fonts INTERFACE)

set(SB_WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/app/web)

# What the web build ships differs from the desktop's data in three things, all made at build
# time: the UI font cut down to the characters of the game's texts (scripts/web/font_subset.py),
# the music re-encoded at a bitrate for phones (scripts/web/music.sh), with only the menu's track
# in the preloaded data and the others fetched by the page once the menu is up; and every file
# compressed beside itself (.gz, .br) for the server, with the service worker and the build's file
# list (scripts/web/package.py).
find_program(SB_PYFTSUBSET pyftsubset)
find_program(SB_OGGENC oggenc)
find_program(SB_OGGDEC oggdec)
find_program(SB_BROTLI brotli)
# Debian's own python3, the one its fonttools is installed for.
find_program(SB_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
foreach(tool WEB_PYTHON PYFTSUBSET OGGENC OGGDEC BROTLI)
  if(NOT SB_${tool})
    message(FATAL_ERROR "The web build needs ${tool} (fonttools, vorbis-tools, brotli: scripts/web/deps.sh installs them)")
  endif()
endforeach()
# The music track the menu plays: preloaded; the others are fetched after the menu is up.
set(SB_WEB_MENU_TRACK ambient)
set(SB_WEB_LATE_TRACKS intense battle)

function(sb_web_executable target)
  set(www ${CMAKE_BINARY_DIR}/www)
  set(assets ${CMAKE_BINARY_DIR}/web-assets)
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  file(GLOB_RECURSE code_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  set(text_roots)
  foreach(dir scenes templates lang levels)
    if(EXISTS ${CMAKE_SOURCE_DIR}/data/${dir})
      list(APPEND text_roots ${CMAKE_SOURCE_DIR}/data/${dir})
    endif()
  endforeach()
  set(font ${assets}/fonts/ui.ttf)
  add_custom_command(OUTPUT ${font}
    COMMAND ${SB_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web/font_subset.py --font ${SB_WEB_FONT}
            --out ${font} --data ${text_roots} --code ${CMAKE_SOURCE_DIR}/src
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web/font_subset.py ${SB_WEB_FONT} ${data_files} ${code_files}
    COMMENT "UI font: the characters of the game's texts" VERBATIM)
  set(music)
  foreach(track ${SB_WEB_MENU_TRACK} ${SB_WEB_LATE_TRACKS})
    set(out ${assets}/music/${track}.ogg)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/web/music.sh ${CMAKE_SOURCE_DIR}/data/Resources/Music/${track}.ogg ${out}
      DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web/music.sh ${CMAKE_SOURCE_DIR}/data/Resources/Music/${track}.ogg
      COMMENT "Music for the web: ${track}" VERBATIM)
    list(APPEND music ${out})
  endforeach()
  add_custom_target(${target}_web_assets DEPENDS ${font} ${music})
  add_dependencies(${target} ${target}_web_assets)

  set(exports _main _sb_query _sb_scene _sb_ui_targets _sb_set_safe_area _sb_frame_stats _sb_pref _sb_set_pref)
  list(JOIN exports "," exports)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${www}
    LINK_DEPENDS "${SB_WEB_PAGE_DIR}/shell.html;${SB_WEB_PAGE_DIR}/page.js;${data_files};${font};${music}")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web
    -sMINIFY_HTML=0  # Debian's emcc calls htmlmin wrongly; the page is small anyway
    "-sEXPORTED_FUNCTIONS=[${exports}]" "-sEXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString]"
    -lidbfs.js
    "SHELL:--shell-file ${SB_WEB_PAGE_DIR}/shell.html" "SHELL:--pre-js ${SB_WEB_PAGE_DIR}/page.js"
    "SHELL:--exclude-file */data/Resources/Music/*"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${assets}/music/${SB_WEB_MENU_TRACK}.ogg@/data/Resources/Music/${SB_WEB_MENU_TRACK}.ogg"
    "SHELL:--preload-file ${font}@/data/fonts/ui.ttf")
  set(late)
  foreach(track ${SB_WEB_LATE_TRACKS})
    list(APPEND late "Resources/Music/${track}.ogg=${assets}/music/${track}.ogg")
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${SB_WEB_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web/package.py --www ${www}
            --page ${SB_WEB_PAGE_DIR} --brotli ${SB_BROTLI} --late ${late}
    COMMENT "Web package: late files, service worker, compressed copies" VERBATIM)
endfunction()
