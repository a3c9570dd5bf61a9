# Fails when a source under the checked folders includes a header of a library the engine keeps to
# itself: SDL, Bullet, OpenGL ES / EGL / GL, SQLite or stb. Their headers sit on the compiler's
# default path (`<SDL2/SDL.h>`, `<GLES3/gl3.h>`, `<sqlite3.h>` need no flag at all), so linking the
# engine's libraries privately is not enough to keep the game off them; this check is.
#
# Any spelling counts: quotes or angle brackets, `# include` with spaces or tabs, `%:include`,
# `include_next`, any letter case of the folder names, a path through `..`; an include of a macro
# (`#include HEADER`) is refused outright, as what it names cannot be read here. An include of one of our
# own headers is followed, so a game file that reaches such a header through one of the engine's
# private headers fails too, with the chain named.
#
#   cmake -DSOURCE_ROOT=<tree> -DCHECK_DIRS=game,content [-DSTAMP=<file>] -P CheckPrivateIncludes.cmake
#
# Prints one line per offending include (`FILE:LINE: ...`) and exits non-zero; on success touches STAMP.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_ROOT OR NOT CHECK_DIRS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_ROOT=<tree> -DCHECK_DIRS=game,content [-DSTAMP=<file>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(SOURCE_ROOT "${SOURCE_ROOT}" ABSOLUTE)
# Commas too, so that a build rule can pass the list without quoting a semicolon.
string(REPLACE "," ";" CHECK_DIRS "${CHECK_DIRS}")

set(_source_globs *.h *.hh *.hpp *.hxx *.inl *.ipp *.c *.cc *.cpp *.cxx)
# One include directive and what it names: `#`, `# `, `%:` (the digraph), then include/include_next/import.
set(_directive_re "^[ \t]*(#|%:)[ \t]*(include_next|include|import)")
set(_include_re "${_directive_re}[ \t]*([<\"])([^>\"]*)[>\"]")
# An include of a macro's expansion: what it names cannot be read here, so none is allowed.
set(_computed_re "${_directive_re}[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
# A folder of the include path that only a private library's headers live in (compared in lower case).
set(_private_dir_re "^(sdl[0-9]*|bullet.*|linearmath|gl|gles[0-9]*|egl|khr|stb|sqlite.*)$")
# A file name of a private library's header (compared in lower case, except Bullet's, whose `bt`
# prefix is only told from our own names by the capital after it).
set(_private_file_re "^(sdl[0-9]*(_[a-z0-9_]+)?|sqlite3[a-z0-9_]*|e?gl[0-9]*(ext|platform|corearb|u|ut|x|xext|ew|ad)?|khrplatform|stb(_[a-z0-9_]+)?)\\.h$")
set(_bullet_file_re "^(bt|b3)[A-Z][A-Za-z0-9_]*\\.h$")

# The private library an include that is not one of our files belongs to, or "" when none.
function(_private_library name out)
  string(REPLACE "\\" "/" path "${name}")
  string(STRIP "${path}" path)
  string(REPLACE "/" ";" parts "${path}")
  list(POP_BACK parts file)
  set(hit "")
  foreach(dir IN LISTS parts)
    string(TOLOWER "${dir}" dir)
    if(dir MATCHES "${_private_dir_re}")
      set(hit "${dir}")
    endif()
  endforeach()
  string(TOLOWER "${file}" lower)
  if(lower MATCHES "${_private_file_re}" OR file MATCHES "${_bullet_file_re}")
    set(hit "${file}")
  endif()
  set(${out} "${hit}" PARENT_SCOPE)
endfunction()

# The file of our own tree an include names, or "" when it is not one of ours (the compiler looks
# beside the including file for quotes, and in the tree's root for both forms).
function(_own_file from name out)
  string(REPLACE "\\" "/" name "${name}")
  string(STRIP "${name}" name)
  get_filename_component(dir "${from}" DIRECTORY)
  set(found "")
  foreach(base IN ITEMS "${dir}" "${SOURCE_ROOT}")
    get_filename_component(candidate "${name}" ABSOLUTE BASE_DIR "${base}")
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      string(FIND "${candidate}" "${SOURCE_ROOT}/" at)
      if(at EQUAL 0)
        set(found "${candidate}")
        break()
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Line number of the first line of `file` that is exactly `line`.
function(_line_of file line out)
  file(READ "${file}" content)
  string(FIND "\n${content}" "\n${line}" at)
  string(SUBSTRING "\n${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(_relative file out)
  file(RELATIVE_PATH rel "${SOURCE_ROOT}" "${file}")
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# Every offending include of `file`, each as "LINE|what it reaches". With `first_only`, stops at the
# first (enough for a header reached from elsewhere). Our own headers are followed once each: what
# they reach is remembered, and a cycle of includes reaches nothing more.
function(_offences file first_only out)
  string(MD5 key "${file}")
  get_property(known GLOBAL PROPERTY "_ll_seen_${key}" SET)
  if(first_only AND known)
    get_property(cached GLOBAL PROPERTY "_ll_seen_${key}")
    set(${out} "${cached}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "_ll_seen_${key}" "")
  file(STRINGS "${file}" lines REGEX "${_directive_re}")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${_computed_re}")
      _line_of("${file}" "${line}" n)
      list(APPEND found "${n}|the macro ${CMAKE_MATCH_3}, a computed include the check cannot read")
      if(first_only)
        break()
      endif()
      continue()
    endif()
    if(NOT line MATCHES "${_include_re}")
      continue()
    endif()
    set(open "${CMAKE_MATCH_3}")
    set(name "${CMAKE_MATCH_4}")
    set(close ">")
    if(open STREQUAL "\"")
      set(close "\"")
    endif()
    set(what "")
    _own_file("${file}" "${name}" own)
    if(own)
      _offences("${own}" TRUE deeper)
      if(deeper)
        list(GET deeper 0 first)
        string(REPLACE "|" ";" first "${first}")
        list(GET first 0 at)
        list(GET first 1 reached)
        _relative("${own}" rel)
        set(what "${open}${name}${close}, which reaches ${reached} (${rel}:${at})")
        # Keep the innermost file named: "X, which reaches <SDL.h> (engine/a.h:3)" is what to fix.
        if(reached MATCHES ", which reaches (.*)$")
          set(what "${open}${name}${close}, which reaches ${CMAKE_MATCH_1}")
        endif()
      endif()
    else()
      _private_library("${name}" lib)
      if(lib)
        set(what "${open}${name}${close}")
      endif()
    endif()
    if(what)
      _line_of("${file}" "${line}" n)
      list(APPEND found "${n}|${what}")
      if(first_only)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "_ll_seen_${key}" "${found}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(_count 0)
foreach(dir IN LISTS CHECK_DIRS)
  set(globs "")
  foreach(g IN LISTS _source_globs)
    list(APPEND globs "${SOURCE_ROOT}/${dir}/${g}")
  endforeach()
  file(GLOB_RECURSE files ${globs})
  list(SORT files)
  foreach(f IN LISTS files)
    _offences("${f}" FALSE found)
    _relative("${f}" rel)
    foreach(o IN LISTS found)
      string(REPLACE "|" ";" o "${o}")
      list(GET o 0 at)
      list(GET o 1 what)
      message(NOTICE "${rel}:${at}: includes ${what}: only engine/ includes SDL, Bullet, GL, SQLite or stb")
      math(EXPR _count "${_count} + 1")
    endforeach()
  endforeach()
endforeach()

if(_count GREATER 0)
  string(REPLACE ";" ", " dirs "${CHECK_DIRS}")
  message(FATAL_ERROR "${_count} include(s) of the engine's private libraries under ${dirs}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
