# The layering check fails on a game or content file that includes one of the engine's private
# libraries, whatever the spelling, naming the file and line; it passes on clean look-alikes and on
# our own tree.
#
#   cmake -DCHECKER=<CheckPrivateIncludes.cmake> -DSOURCE_ROOT=<our tree> -DWORK_DIR=<scratch> -P PrivateIncludesTest.cmake

cmake_minimum_required(VERSION 3.25)

set(_failures 0)
macro(fail text)
  message(NOTICE "FAIL: ${text}")
  math(EXPR _failures "${_failures} + 1")
endmacro()

# Runs the checker on `tree`; sets rc and out.
function(check tree)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${tree} -DCHECK_DIRS=game,content -P ${CHECKER}
    RESULT_VARIABLE code OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(rc "${code}" PARENT_SCOPE)
  set(out "${stdout}${stderr}" PARENT_SCOPE)
endfunction()

# A scratch tree with an engine that wraps GL in a header of its own, as ours does.
function(make_tree tree)
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/engine/render/Gl.h" "#pragma once\n#include <GLES3/gl3.h>\n")
  file(WRITE "${tree}/engine/core/Clean.h" "#pragma once\n#include <vector>\n#include <glm/glm.hpp>\n")
  file(WRITE "${tree}/game/common/Fine.cpp" "#include \"engine/core/Clean.h\"\n")
  file(WRITE "${tree}/content/Fine.cpp" "#include <string>\n")
endfunction()

# path in the tree | the offending line (written as line 3 of that file) | text the report must hold
set(bad_cases
  "game/flight/Bad.cpp|#include <SDL.h>|<SDL.h>"
  "game/flight/Bad.cpp|#include <SDL2/SDL.h>|<SDL2/SDL.h>"
  "game/flight/Bad.cpp|#include \"SDL_opengl.h\"|\"SDL_opengl.h\""
  "game/flight/Bad.cpp|#include <sdl2/sdl_events.h>|<sdl2/sdl_events.h>"
  "game/flight/Bad.cpp|#include <bullet/btBulletDynamicsCommon.h>|<bullet/btBulletDynamicsCommon.h>"
  "game/flight/Bad.cpp|#include <btBulletCollisionCommon.h>|<btBulletCollisionCommon.h>"
  "game/flight/Bad.cpp|#include <LinearMath/btVector3.h>|<LinearMath/btVector3.h>"
  "game/flight/Bad.cpp|#include \"BulletDynamics/Dynamics/btRigidBody.h\"|\"BulletDynamics/Dynamics/btRigidBody.h\""
  "game/flight/Bad.cpp|#include <GLES3/gl3.h>|<GLES3/gl3.h>"
  "game/flight/Bad.cpp|#include <GLES2/gl2ext.h>|<GLES2/gl2ext.h>"
  "game/flight/Bad.cpp|#include <EGL/egl.h>|<EGL/egl.h>"
  "game/flight/Bad.cpp|#include <GL/gl.h>|<GL/gl.h>"
  "game/flight/Bad.cpp|#include <KHR/khrplatform.h>|<KHR/khrplatform.h>"
  "game/flight/Bad.cpp|#include <sqlite3.h>|<sqlite3.h>"
  "game/flight/Bad.cpp|#include <stb/stb_image.h>|<stb/stb_image.h>"
  "game/flight/Bad.cpp|# include <SDL.h>|<SDL.h>"
  "game/flight/Bad.cpp|  #\tinclude\t\"sqlite3.h\"|\"sqlite3.h\""
  "game/flight/Bad.cpp|%:include <SDL.h>|<SDL.h>"
  "game/flight/Bad.cpp|#include_next <EGL/egl.h>|<EGL/egl.h>"
  "game/flight/Bad.cpp|#include \"../../../../usr/include/SDL2/SDL.h\"|\"../../../../usr/include/SDL2/SDL.h\""
  "game/flight/Bad.h|#include <SDL.h>|<SDL.h>"
  "content/Bad.cpp|#include <GLES3/gl3.h>|<GLES3/gl3.h>"
  "content/levels/Bad.hpp|#include <sqlite3.h>|<sqlite3.h>"
  "game/flight/Bad.cpp|#include PLATFORM_HEADER|the macro PLATFORM_HEADER, a computed include"
  # Through one of the engine's own headers: the chain names where the library comes in.
  "game/flight/Bad.cpp|#include \"engine/render/Gl.h\"|\"engine/render/Gl.h\", which reaches <GLES3/gl3.h> (engine/render/Gl.h:2)"
)
set(i 0)
foreach(c IN LISTS bad_cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 path)
  list(GET c 1 line)
  list(GET c 2 expected)
  set(tree "${WORK_DIR}/bad${i}")
  make_tree("${tree}")
  file(WRITE "${tree}/${path}" "// a file that should not compile against the engine's libraries\n#include <vector>\n${line}\n")
  check("${tree}")
  if(rc EQUAL 0)
    fail("'${line}' in ${path} passed the check")
  else()
    string(FIND "${out}" "${path}:3: includes ${expected}" at)
    if(at LESS 0)
      fail("'${line}' in ${path}: the report does not name ${path}:3 and ${expected}:\n${out}")
    endif()
  endif()
  math(EXPR i "${i} + 1")
endforeach()

# Look-alikes that are fine: our own headers with such names, glm and JSON (the engine's public
# vocabulary), system headers that merely start alike, and includes in comments.
set(tree "${WORK_DIR}/clean")
make_tree("${tree}")
file(WRITE "${tree}/game/ui/Glow.h" "#pragma once\n")
file(WRITE "${tree}/game/ui/SDL_names.h" "#pragma once\n")
file(WRITE "${tree}/game/ui/Fine.cpp"
  "#include \"game/ui/Glow.h\"\n#include \"SDL_names.h\"\n#include <glm/glm.hpp>\n#include <glm/gtc/quaternion.hpp>\n"
  "#include <nlohmann/json.hpp>\n#include <glob.h>\n#include <bitset>\n// #include <SDL.h>\n"
  "#include \"engine/core/Clean.h\" // not <SDL.h>\n")
check("${tree}")
if(NOT rc EQUAL 0)
  fail("a clean tree failed the check:\n${out}")
endif()

# Our own tree.
check("${SOURCE_ROOT}")
if(NOT rc EQUAL 0)
  fail("our tree fails the check:\n${out}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) of the layering check went wrong")
endif()
list(LENGTH bad_cases n)
message(STATUS "layering check: ${n} bad includes caught, look-alikes and our tree pass")
