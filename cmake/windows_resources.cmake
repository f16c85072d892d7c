# The resources every Windows program carries: an application manifest
# (long paths, Windows 10 and 11) and a version block with the release from
# CMakeLists.txt, both compiled with the resource compiler into the program.
#   dravik_windows_resources(TARGET "description")
enable_language(RC)

function(dravik_windows_resources target description)
  set(DRAVIK_RC_NAME ${target})
  set(DRAVIK_RC_FILE ${target}.exe)
  set(DRAVIK_RC_DESCRIPTION "${description}")
  # Four numbers, as the version block and the manifest hold them: 0.7 is 0,7,0,0.
  set(numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
  foreach(part PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," DRAVIK_RC_NUMBERS)
  list(JOIN numbers "." DRAVIK_RC_NUMBERS_DOTTED)
  # A letter after the numbers marks a release before them.
  if(DRAVIK_VERSION_SUFFIX)
    set(DRAVIK_RC_FLAGS VS_FF_PRERELEASE)
  else()
    set(DRAVIK_RC_FLAGS 0)
  endif()
  set(out ${CMAKE_BINARY_DIR}/resources/${target})
  set(DRAVIK_RC_MANIFEST ${out}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${DRAVIK_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  # For the test that reads the resources back out of the program.
  set_property(TARGET ${target} PROPERTY DRAVIK_DESCRIPTION "${description}")
  # The manifest is read by the resource compiler, not named as a source.
  set_source_files_properties(${out}/${target}.rc PROPERTIES OBJECT_DEPENDS ${DRAVIK_RC_MANIFEST})
endfunction()
