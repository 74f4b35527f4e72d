# Qt's headers take most of the time of every compile here. Each library parses them once
# into a precompiled header that its own files use, and the test programs share the test
# support library's. Turn it off (-DLARKSPAN_PRECOMPILED_QT=OFF) to check that every file
# includes what it uses.
option(LARKSPAN_PRECOMPILED_QT "Precompile Qt's headers" ON)

# larkspan_precompile_qt(TARGET MODULE...): TARGET's own precompiled header of the modules.
function(larkspan_precompile_qt target)
  if(NOT LARKSPAN_PRECOMPILED_QT)
    return()
  endif()
  set(headers)
  foreach(module IN LISTS ARGN)
    list(APPEND headers "<${module}/${module}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# larkspan_reuse_precompiled_qt(TARGET FROM): TARGET uses FROM's precompiled header.
function(larkspan_reuse_precompiled_qt target from)
  if(LARKSPAN_PRECOMPILED_QT)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
