# Run by `cmake --install` and by cpack, after the variables that
# cmake/install.cmake sets before it: writes the man pages with the release
# and the paths of this very installation (the prefix is known only now: the
# one given to `cmake --install --prefix`, or /usr for the package), and
# installs them and the Debian changelog compressed with `gzip -9n`, as
# Debian wants them (no name or time in the gzip header, so the same sources
# give the same bytes).

# Policies of this CMake, not of the install script that includes this one.
cmake_policy(VERSION 3.20)

# A path as roff text: a backslash is roff's escape and "\-" is the
# hyphen-minus that a reader can copy into a shell.
function(roff_path out path)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(gzip_into source target)
  find_program(DRAVIK_GZIP gzip)
  if(NOT DRAVIK_GZIP)
    message(FATAL_ERROR "gzip is needed to install the man pages")
  endif()
  execute_process(COMMAND ${DRAVIK_GZIP} -9n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${source}: ${failed}")
  endif()
endfunction()

roff_path(program_dir "${CMAKE_INSTALL_PREFIX}/${DRAVIK_PRIVATE_DIR}")
roff_path(bin_dir "${CMAKE_INSTALL_PREFIX}/bin")
roff_path(doc_dir "${CMAKE_INSTALL_PREFIX}/share/doc/dravik")
# Installs into different places may run side by side (the tests do): each
# writes its pages in a directory of its own.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(DRAVIK_STAGE_DIR "${DRAVIK_STAGE_DIR}/${destination}")
file(MAKE_DIRECTORY "${DRAVIK_STAGE_DIR}")
set(pages)
foreach(page dravik.1 dravikc.1)
  file(READ "${DRAVIK_SOURCE_DIR}/man/${page}" text)
  string(REPLACE "@DRAVIK_VERSION@" "${DRAVIK_VERSION}" text "${text}")
  string(REPLACE "@DRAVIK_RELEASE_DATE@" "${DRAVIK_RELEASE_DATE}" text "${text}")
  string(REPLACE "@DRAVIK_PROGRAM_DIR@" "${program_dir}" text "${text}")
  string(REPLACE "@DRAVIK_BIN_DIR@" "${bin_dir}" text "${text}")
  string(REPLACE "@DRAVIK_DOC_DIR@" "${doc_dir}" text "${text}")
  if(text MATCHES "@DRAVIK_[A-Z_]*@")
    message(FATAL_ERROR "man/${page}: ${CMAKE_MATCH_0} is not a name the install fills in")
  endif()
  file(WRITE "${DRAVIK_STAGE_DIR}/${page}" "${text}")
  gzip_into("${DRAVIK_STAGE_DIR}/${page}" "${DRAVIK_STAGE_DIR}/${page}.gz")
  list(APPEND pages "${DRAVIK_STAGE_DIR}/${page}.gz")
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man1" TYPE FILE FILES ${pages})

gzip_into("${DRAVIK_SOURCE_DIR}/packaging/debian/changelog" "${DRAVIK_STAGE_DIR}/changelog.gz")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/dravik" TYPE FILE
     FILES "${DRAVIK_STAGE_DIR}/changelog.gz")
