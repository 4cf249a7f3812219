# ambrelo_leave_out_mail_users(<files> <out>)
#
# Sets <out> to those of <files> that still need the mail subsystem, which
# the Windows build leaves out: a file that includes one of its headers, or
# the header of a file already left out (so a test of such a file goes too).
# Includes are read as this compiler's preprocessor sees them, so a Linux-only
# include under #ifndef _WIN32 does not count.
function(ambrelo_leave_out_mail_users files out)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -MM -MG -I${AMBRELO_ROOT}/src -I${AMBRELO_ROOT}/tests
            -I/usr/src/googletest/googletest/include -I/usr/src/googletest/googlemock/include
            ${files}
    OUTPUT_VARIABLE rules RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Scanning the includes failed:\n${errors}")
  endif()
  # One rule per file: "name.o: file.cpp header.h ...", continued with "\".
  string(REPLACE "\\\n" " " rules "${rules}")
  string(REPLACE "\n" ";" rules "${rules}")

  set(leftOut)
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    foreach(rule IN LISTS rules)
      string(REGEX REPLACE "^[^:]*: *" "" rule "${rule}")
      string(REGEX REPLACE " +" ";" deps "${rule}")
      list(POP_FRONT deps file)
      if(NOT file OR file IN_LIST leftOut)
        continue()
      endif()
      foreach(dep IN LISTS deps)
        get_filename_component(dep ${dep} ABSOLUTE)
        string(REGEX REPLACE "\\.h$" ".cpp" depSource "${dep}")
        if(dep MATCHES "^${AMBRELO_ROOT}/src/core/mail/" OR depSource IN_LIST leftOut)
          list(APPEND leftOut ${file})
          set(changed TRUE)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${leftOut} PARENT_SCOPE)
endfunction()
