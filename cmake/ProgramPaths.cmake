# Writes programs.sh into the build folder: the path of every program the scripts start, as a
# shell variable named after the target ("-" becomes "_"). JUCE puts each program into a folder
# named by the build type; the scripts read the paths here instead of guessing that folder.
function (kpx_write_program_paths)
    set (lines "# Written by CMake: the programs of this build folder.\n")

    foreach (target ${ARGN})
        if (TARGET ${target})
            string (REPLACE "-" "_" variable ${target})
            string (APPEND lines "${variable}='$<TARGET_FILE:${target}>'\n")
        endif()
    endforeach()

    file (GENERATE OUTPUT ${CMAKE_BINARY_DIR}/programs.sh CONTENT "${lines}")
endfunction()
