# Warnings for every target of the project (not for third-party code).
function(ambrelo_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(AMBRELO_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual
      -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
    if(AMBRELO_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
