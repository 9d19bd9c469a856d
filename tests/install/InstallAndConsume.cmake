# Run by ctest: installs BUILD_DIR into WORK_DIR/prefix, then builds and runs the consumer
# against that prefix through find_package and through pkg-config. The build's own
# compiler flags are passed on, so that a sanitizer build links its runtime again.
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

file(REMOVE_RECURSE ${WORK_DIR})
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file
    ${INCLUDEDIR}/tarnwick/tarnwick.h
    ${LIBDIR}/libTarnwick.so.${VERSION}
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

# pkg-config: the flags it gives are enough to compile and link.
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run("asking pkg-config" ${PKG_CONFIG} --cflags --libs tarnwick)
separate_arguments(pkg_flags UNIX_COMMAND "${output}")
run("building the pkg-config consumer" ${C_COMPILER} ${c_flags} ${CONSUMER_DIR}/Consumer.c
  ${pkg_flags} ${linker_flags} -o ${WORK_DIR}/pkg-config-consumer)
set(ENV{LD_LIBRARY_PATH} ${libdir})
run("running the pkg-config consumer" ${WORK_DIR}/pkg-config-consumer)
expect_answer("the pkg-config consumer")
