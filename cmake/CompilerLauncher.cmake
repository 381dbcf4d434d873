# A compiler launcher named in the environment (CMAKE_CXX_COMPILER_LAUNCHER=ccache, say, where a
# compiler cache is shared) is used where it is installed and left out where it is not, so the
# same shell setup configures on a machine without it. Included before project(), which reads
# these variables.
foreach(lang C CXX)
    set(var CMAKE_${lang}_COMPILER_LAUNCHER)
    if(DEFINED ${var} OR "$ENV{${var}}" STREQUAL "")
        continue()
    endif()
    set(launcher "$ENV{${var}}")
    list(GET launcher 0 program)
    find_program(found "${program}" NO_CACHE)
    if(NOT found)
        message(STATUS "${var}: ${program} is not installed; building without it")
        unset(ENV{${var}})
    endif()
    unset(found)
endforeach()
