# cmake -DNM=<nm> -DMODULE=<module> -DPROVIDED=<libraries> -DOUTPUT=<file> -P ModuleNeeds.cmake
# Writes a linker response file that names, as --undefined, every symbol the module takes from
# the program: its undefined symbols without a version (ours; the system's and Qt's carry one)
# that none of the PROVIDED shared libraries (those the module links itself) defines. Given to
# the program's link, it makes the linker take those symbols' objects from our static libraries
# even where the program itself never calls them, so that the module finds them all when it is
# loaded.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
set(provided "")
foreach(library ${PROVIDED})
    execute_process(COMMAND ${NM} -D --defined-only ${library} OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NM} could not read ${library}")
    endif()
    string(REGEX MATCHALL "[^ \n]+\n" names "${defined}")
    list(APPEND provided ${names})
endforeach()
list(TRANSFORM provided STRIP)
string(REGEX MATCHALL " U [^ \n]+" needed "${undefined}")
list(TRANSFORM needed REPLACE "^ U " "")
list(FILTER needed EXCLUDE REGEX "@")
set(script "")
foreach(symbol ${needed})
    if(NOT symbol IN_LIST provided)
        string(APPEND script "--undefined=${symbol}\n")
    endif()
endforeach()
# Only a change rewrites the file, so the program is linked again only then.
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} before)
    if(before STREQUAL script)
        return()
    endif()
endif()
file(WRITE ${OUTPUT} "${script}")
