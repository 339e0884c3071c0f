# qv_split_debug_info(target): after each link, the program's debug information goes into
# <program>.debug beside it (found by debuggers through the debug link), so shows and the
# Debian package carry the program without it. Not for sanitizer or fuzzing builds.
function(qv_split_debug_info target)
  if(NOT CMAKE_OBJCOPY OR QV_SANITIZE OR QV_FUZZ)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
