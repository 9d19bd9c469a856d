# What `cmake --install` puts into a prefix for hosts that build against Tarnwick: the
# shared library with its soname links, the public header, a CMake package
# (find_package(Tarnwick) gives Tarnwick::Tarnwick) and a pkg-config file. Every file
# locates the others relative to itself, so the prefix may be chosen at install time.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TARNWICK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarnwick
  CACHE STRING "Where the CMake package files are installed, relative to the prefix")
set(TARNWICK_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  CACHE STRING "Where tarnwick.pc is installed, relative to the prefix")

install(TARGETS Tarnwick TarnwickKinds EXPORT TarnwickTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT Runtime
    NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)
install(FILES ${PROJECT_SOURCE_DIR}/include/tarnwick/tarnwick.h
  ${PROJECT_SOURCE_DIR}/include/tarnwick/kinds.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarnwick
  COMPONENT Development
)

install(EXPORT TarnwickTargets
  NAMESPACE Tarnwick::
  FILE TarnwickTargets.cmake
  DESTINATION ${TARNWICK_INSTALL_CMAKEDIR}
  COMPONENT Development
)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TarnwickConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TarnwickConfig.cmake
  INSTALL_DESTINATION ${TARNWICK_INSTALL_CMAKEDIR}
)
# The C interface keeps its functions within a major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TarnwickConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion
)
install(FILES
  ${PROJECT_BINARY_DIR}/TarnwickConfig.cmake
  ${PROJECT_BINARY_DIR}/TarnwickConfigVersion.cmake
  DESTINATION ${TARNWICK_INSTALL_CMAKEDIR}
  COMPONENT Development
)

# pkg-config knows the folder of the .pc file; the prefix is found from there.
function(tarnwick_pkgconfig_path variable directory)
  if(IS_ABSOLUTE "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  else()
    set(${variable} "\${prefix}/${directory}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${TARNWICK_INSTALL_PKGCONFIGDIR}")
  set(pkgconfig_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pkgconfig_to_prefix
    /prefix/${TARNWICK_INSTALL_PKGCONFIGDIR} /prefix)
  string(REGEX REPLACE "/$" "" pkgconfig_to_prefix "${pkgconfig_to_prefix}")
  set(pkgconfig_prefix "\${pcfiledir}/${pkgconfig_to_prefix}")
endif()
tarnwick_pkgconfig_path(pkgconfig_libdir "${CMAKE_INSTALL_LIBDIR}")
tarnwick_pkgconfig_path(pkgconfig_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnwick.pc.in ${PROJECT_BINARY_DIR}/tarnwick.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnwick-kinds.pc.in ${PROJECT_BINARY_DIR}/tarnwick-kinds.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarnwick.pc ${PROJECT_BINARY_DIR}/tarnwick-kinds.pc
  DESTINATION ${TARNWICK_INSTALL_PKGCONFIGDIR}
  COMPONENT Development
)

# The Python package, into the prefix's folder of Python packages. With an interpreter found,
# that is the folder its own prefixes use (lib/python3.11/dist-packages for Debian's, which
# reads it under /usr and /usr/local); without one, Debian's folder for every version.
if(Python3_Interpreter_FOUND)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -c [[
import sys
kind = "dist-packages" if any(p.endswith("dist-packages") for p in sys.path) else "site-packages"
print("lib/python%d.%d/%s" % (sys.version_info[0], sys.version_info[1], kind), end="")
]]
    OUTPUT_VARIABLE python_dir RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${Python3_EXECUTABLE} cannot name its package folder")
  endif()
else()
  set(python_dir lib/python3/dist-packages)
endif()
set(TARNWICK_INSTALL_PYTHONDIR ${python_dir}
  CACHE STRING "Where the Python package tarnwick is installed, relative to the prefix")

# Installed, the package finds the library of its own prefix from its own location.
# A library folder given as an absolute path is written as it is.
set(python_package ${TARNWICK_INSTALL_PYTHONDIR}/tarnwick)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(package_to_library ${CMAKE_INSTALL_LIBDIR})
elseif(IS_ABSOLUTE "${python_package}")
  file(RELATIVE_PATH package_to_library ${python_package} ${CMAKE_INSTALL_FULL_LIBDIR})
else()
  file(RELATIVE_PATH package_to_library /prefix/${python_package} /prefix/${CMAKE_INSTALL_LIBDIR})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/_installed.py.in
  ${PROJECT_BINARY_DIR}/python/_installed.py @ONLY)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/tarnwick/
  DESTINATION ${python_package}
  COMPONENT Python
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed"
  PATTERN "__pycache__" EXCLUDE
)
install(FILES ${PROJECT_BINARY_DIR}/python/_installed.py
  DESTINATION ${python_package}
  COMPONENT Python
)
