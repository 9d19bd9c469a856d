# The optional parts of the build. The library needs nothing but a C++17 compiler; each
# other part needs a package and has an option TARNWICK_BUILD_<PART> that is AUTO, ON or OFF:
#   AUTO (the default)  built when its dependency is found; otherwise one status line names
#                       the part and the Debian package that brings the dependency
#   ON                  built, and configuring fails with that same hint when it cannot be
#   OFF                 not built, and its dependency not looked for
# AUTO is decided again at every configure, so installing a package later is enough.

# tarnwick_part_option(<option> <part>): declares the option of a part.
function(tarnwick_part_option option part)
  set(${option} AUTO CACHE STRING "Build ${part}: AUTO (when its dependency is found), ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
endfunction()

# tarnwick_part_wanted(<option> <result>): whether the part may be built, so that its
# dependency is worth looking for.
function(tarnwick_part_wanted option result)
  string(TOUPPER "${${option}}" request)
  if(request STREQUAL "AUTO" OR ${option})
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# tarnwick_part_decide(<option> <part> <found> <needs>): turns the option into ON or OFF for
# this configure (a normal variable over the cached request). <needs> says what is missing
# and which Debian package brings it.
function(tarnwick_part_decide option part found needs)
  string(TOUPPER "${${option}}" request)
  if(request STREQUAL "AUTO")
    if(found)
      set(${option} ON PARENT_SCOPE)
    else()
      message(STATUS "Not building ${part} (${option}): ${needs}")
      set(${option} OFF PARENT_SCOPE)
    endif()
  elseif(${option})
    if(NOT found)
      message(FATAL_ERROR "${option} is ON, but ${part} cannot be built: ${needs}")
    endif()
    set(${option} ON PARENT_SCOPE)
  else()
    set(${option} OFF PARENT_SCOPE)
  endif()
endfunction()
