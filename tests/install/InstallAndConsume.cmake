# Installs BUILD_DIR into WORK_DIR/prefix, then builds and runs the consumer against that
# prefix through find_package and through pkg-config. Run by ctest, and by CI on the build of
# the library alone:
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch folder> -P InstallAndConsume.cmake
# Everything else comes from the build's cache: the install folders, the generator, the C
# compiler and the build's own flags, so that a sanitizer build links its runtime again.
foreach(variable BUILD_DIR WORK_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
get_filename_component(BUILD_DIR ${BUILD_DIR} ABSOLUTE)
get_filename_component(WORK_DIR ${WORK_DIR} ABSOLUTE)
set(CONSUMER_DIR ${CMAKE_CURRENT_LIST_DIR}/consumer)

function(from_build_cache variable entry)
  file(STRINGS ${BUILD_DIR}/CMakeCache.txt line REGEX "^${entry}:[A-Z]+=")
  if(NOT line)
    message(FATAL_ERROR "${BUILD_DIR} is no configured build: no ${entry} in its CMakeCache.txt")
  endif()
  # The value is all after the first "=", which may hold more of them (-fsanitize=address).
  string(FIND "${line}" "=" equals)
  math(EXPR equals "${equals} + 1")
  string(SUBSTRING "${line}" ${equals} -1 value)
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()
from_build_cache(LIBDIR CMAKE_INSTALL_LIBDIR)
from_build_cache(INCLUDEDIR CMAKE_INSTALL_INCLUDEDIR)
from_build_cache(GENERATOR CMAKE_GENERATOR)
from_build_cache(C_COMPILER CMAKE_C_COMPILER)
from_build_cache(C_FLAGS CMAKE_C_FLAGS)
from_build_cache(LINKER_FLAGS CMAKE_EXE_LINKER_FLAGS)
file(STRINGS ${BUILD_DIR}/TarnwickConfigVersion.cmake version_line REGEX "^set\\(PACKAGE_VERSION ")
string(REGEX REPLACE "^set\\(PACKAGE_VERSION \"([^\"]+)\"\\)$" "\\1" VERSION "${version_line}")

set(prefix ${WORK_DIR}/prefix)
set(libdir ${prefix}/${LIBDIR})
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The consumer's answer to its one analysis: the top state and its confidence.
function(expect_answer what)
  if(NOT output STREQUAL "N 0.8235\n")
    message(FATAL_ERROR "${what} answered \"${output}\"")
  endif()
endfunction()

# The kinds consumer's answer: the kinds library's version, the project's, then the kind of
# EUR, found through the model installed beside the library with no setting, or "no model"
# when the build made none.
function(expect_kinds_answer what)
  if(EXISTS ${prefix}/share/tarnwick/kinds/manifest.tsv)
    set(expected "${VERSION}\ncurrency-code\n")
  else()
    set(expected "${VERSION}\nno model\n")
  endif()
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${what} answered \"${output}\"")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file
    ${INCLUDEDIR}/tarnwick/tarnwick.h
    ${INCLUDEDIR}/tarnwick/kinds.h
    ${LIBDIR}/libTarnwick.so.${VERSION}
    ${LIBDIR}/libTarnwickKinds.so.${VERSION}
    ${LIBDIR}/pkgconfig/tarnwick-kinds.pc
    ${LIBDIR}/cmake/Tarnwick/TarnwickConfig.cmake
    ${LIBDIR}/cmake/Tarnwick/TarnwickConfigVersion.cmake
    ${LIBDIR}/pkgconfig/tarnwick.pc)
  if(NOT EXISTS ${prefix}/${file} OR IS_SYMLINK ${prefix}/${file})
    message(FATAL_ERROR "not installed as a file: ${file}")
  endif()
endforeach()
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
foreach(link libTarnwick.so.${major} libTarnwick.so)
  file(READ_SYMLINK ${libdir}/${link} target)
  get_filename_component(target_path ${target} ABSOLUTE BASE_DIR ${libdir})
  get_filename_component(resolved ${target_path} REALPATH)
  if(NOT IS_SYMLINK ${libdir}/${link} OR NOT resolved STREQUAL "${libdir}/libTarnwick.so.${VERSION}")
    message(FATAL_ERROR "${link} does not lead to libTarnwick.so.${VERSION}")
  endif()
endforeach()

# find_package: the prefix path alone must lead to the installed package.
set(cmake_build ${WORK_DIR}/find-package)
run("configuring the find_package consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${cmake_build}
  -G ${GENERATOR} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${cmake_build}/CMakeCache.txt package_dir REGEX "^Tarnwick_DIR:")
if(NOT package_dir STREQUAL "Tarnwick_DIR:PATH=${libdir}/cmake/Tarnwick")
  message(FATAL_ERROR "find_package took the package from elsewhere: ${package_dir}")
endif()
run("building the find_package consumer" ${CMAKE_COMMAND} --build ${cmake_build})
run("running the find_package consumer" ${cmake_build}/consumer)
expect_answer("the find_package consumer")
run("running the find_package kinds consumer" ${cmake_build}/kinds_consumer)
expect_kinds_answer("the find_package kinds consumer")

# pkg-config: the flags it gives are enough to compile and link, and the run path that the
# README shows for a prefix outside the loader's search lets the program find the library.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG)
  message("skipped: no pkg-config (Debian package pkg-config) for the pkg-config consumer")
  return()
endif()
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run("asking pkg-config" ${PKG_CONFIG} --cflags --libs tarnwick)
separate_arguments(pkg_flags UNIX_COMMAND "${output}")
run("asking pkg-config for the library folder" ${PKG_CONFIG} --variable=libdir tarnwick)
string(STRIP "${output}" pkg_libdir)
run("building the pkg-config consumer" ${C_COMPILER} ${c_flags} ${CONSUMER_DIR}/Consumer.c
  ${pkg_flags} -Wl,-rpath,${pkg_libdir} ${linker_flags} -o ${WORK_DIR}/pkg-config-consumer)
unset(ENV{LD_LIBRARY_PATH})
run("running the pkg-config consumer" ${WORK_DIR}/pkg-config-consumer)
expect_answer("the pkg-config consumer")

run("asking pkg-config for the kinds library" ${PKG_CONFIG} --cflags --libs tarnwick-kinds)
separate_arguments(pkg_flags UNIX_COMMAND "${output}")
run("building the pkg-config kinds consumer" ${C_COMPILER} ${c_flags}
  ${CONSUMER_DIR}/KindsConsumer.c ${pkg_flags} -Wl,-rpath,${pkg_libdir} ${linker_flags}
  -o ${WORK_DIR}/pkg-config-kinds-consumer)
run("running the pkg-config kinds consumer" ${WORK_DIR}/pkg-config-kinds-consumer)
expect_kinds_answer("the pkg-config kinds consumer")
