# tessivo_find_python(FOUND MODULES): sets TESSIVO_PYTHON_EXECUTABLE (when it
# was not given) to the first interpreter that can import MODULES ("a, b"),
# of python3 on PATH and /usr/bin/python3, and FOUND to whether one can.
function(tessivo_find_python found modules)
  if(TESSIVO_PYTHON_EXECUTABLE)
    set(candidates ${TESSIVO_PYTHON_EXECUTABLE})
  else()
    find_program(tessivo_path_python3 NAMES python3 NO_CACHE)
    set(candidates ${tessivo_path_python3} /usr/bin/python3)
  endif()
  foreach(candidate IN LISTS candidates)
    execute_process(COMMAND ${candidate} -c "import ${modules}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      set(TESSIVO_PYTHON_EXECUTABLE ${candidate} CACHE FILEPATH
          "The Python interpreter the module is built for and tested with (default: found)" FORCE)
      set(${found} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${found} OFF PARENT_SCOPE)
endfunction()
