# The two halves of the window layer stay apart: nothing under platform/render includes an SDL
# header (the renderer draws into whatever GL context is current), nothing under
# platform/window includes OpenGL (it draws and reads back through platform/render), and
# fb_render does not link SDL2.
#   cmake -DRENDER_DIR=<dir> -DWINDOW_DIR=<dir> [-DRENDER_LIBS=<lib>|<lib>...] -P layer_boundaries.cmake
# Fails with one line per offending include (file and line) or link.
foreach(var RENDER_DIR WINDOW_DIR)
  if(NOT IS_DIRECTORY "${${var}}")
    message(FATAL_ERROR "${var} is not a folder: '${${var}}'")
  endif()
endforeach()

set(faults "")
# check(<dir> <regex of a forbidden include> <what it is>)
function(check dir pattern what)
  file(GLOB_RECURSE sources "${dir}/*.h" "${dir}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "${pattern}")
        file(RELATIVE_PATH name "${dir}" "${source}")
        list(APPEND faults "${name} includes ${what}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

check("${RENDER_DIR}" "[<\"](SDL2/)?SDL[_a-z0-9]*\\.h[>\"]" "SDL")
check("${WINDOW_DIR}" "[<\"](GL|GLES[0-9]*|EGL)/|platform/render/gl\\.h" "OpenGL")
string(REPLACE "|" ";" render_libs "${RENDER_LIBS}")
foreach(lib ${render_libs})
  if(lib MATCHES "SDL")
    list(APPEND faults "fb_render links ${lib}")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "the window layer's halves are mixed:\n${text}")
endif()
message(STATUS "platform/render has no SDL, platform/window has no OpenGL")
