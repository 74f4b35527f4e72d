# Takes the hardening flags of the Debian release we build on from dpkg-buildflags: the
# flags it gives with every hardening feature on, less those it gives with all of them off
# (which leaves out its optimisation and debugging flags, chosen by the build type here).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags was not found (Debian package dpkg-dev): building "
    "without the distribution's hardening flags")
  return()
endif()

function(larkspan_hardening_flags kind result)
  foreach(setting on off)
    if(setting STREQUAL "on")
      set(features "hardening=+all")
    else()
      set(features "hardening=-all")
    endif()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${features}
        ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags_${setting} UNIX_COMMAND "${flags}")
  endforeach()
  if(flags_off)
    list(REMOVE_ITEM flags_on ${flags_off})
  endif()
  set(${result} ${flags_on} PARENT_SCOPE)
endfunction()

larkspan_hardening_flags(CPPFLAGS hardening_preprocessor)
larkspan_hardening_flags(CXXFLAGS hardening_compiler)
larkspan_hardening_flags(LDFLAGS hardening_linker)
# Fortified calls need the optimiser: a build without it would only be warned.
foreach(flag ${hardening_preprocessor})
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
endforeach()
add_compile_options(${hardening_compiler})
add_link_options(${hardening_linker})
message(STATUS "Hardening: ${hardening_preprocessor} ${hardening_compiler} ${hardening_linker}")
