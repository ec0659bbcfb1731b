# Writes a delay-import library for one system DLL, made from the toolchain's import library of
# that DLL: the same functions, the same names, but bound on the first call instead of when the
# process starts. Run as a script:
#
#   cmake -DNM=... -DDLLTOOL=... -DAR=... -DOBJCOPY=... -DIMPORT_LIB=libuser32.a
#         -DDLL_NAME=user32.dll -DOUTPUT=libuser32_delay.a -P delay_import_lib.cmake
#
# Every function the import library names by a plain name is listed (stdcall names keep their
# argument size in the symbol and lose it in the import, as in the import library itself).
#
# dlltool writes the delay tables (the DLL's descriptor, its name table and its address table)
# into the sections of ordinary imports, where the linker lays them out as import data and leaves
# the address slots empty: the first call then jumps to address 0. So each member's table
# sections are renamed into the data section, ordered by name: the member that opens the tables
# (_h), then each function's entry (_sNNNNN), then the member that closes them (_t); the name
# table and the address table of a function sort alike, so their entries stay parallel.
foreach(_var NM DLLTOOL AR OBJCOPY IMPORT_LIB DLL_NAME OUTPUT)
  if(NOT ${_var})
    message(FATAL_ERROR "delay_import_lib.cmake: ${_var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -g ${IMPORT_LIB} OUTPUT_VARIABLE _symbols RESULT_VARIABLE _rc ERROR_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "delay_import_lib.cmake: cannot list the symbols of ${IMPORT_LIB}")
endif()
# Import slots of functions read "00000000 I __imp__Name@8" (stdcall) or "... I __imp__Name" (cdecl).
string(REGEX MATCHALL " I __imp__[A-Za-z0-9_]+(@[0-9]+)?" _slots "${_symbols}")
set(_names "")
foreach(_slot IN LISTS _slots)
  string(REGEX REPLACE "^ I __imp__" "" _name "${_slot}")
  list(APPEND _names "${_name}")
endforeach()
list(REMOVE_DUPLICATES _names)
list(SORT _names)
if(NOT _names)
  message(FATAL_ERROR "delay_import_lib.cmake: ${IMPORT_LIB} names no functions")
endif()

string(REPLACE ";" "\n" _exports "${_names}")
file(WRITE "${OUTPUT}.def" "LIBRARY \"${DLL_NAME}\"\nEXPORTS\n${_exports}\n")
set(_work "${OUTPUT}.members")
file(REMOVE_RECURSE "${_work}")
file(MAKE_DIRECTORY "${_work}")
execute_process(COMMAND ${DLLTOOL} --kill-at --input-def "${OUTPUT}.def" --dllname "${DLL_NAME}"
                        --output-delaylib "${_work}/dlltool.a"
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "delay_import_lib.cmake: dlltool failed for ${DLL_NAME}")
endif()
execute_process(COMMAND ${AR} x dlltool.a WORKING_DIRECTORY "${_work}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "delay_import_lib.cmake: cannot unpack the delay-import library of ${DLL_NAME}")
endif()
file(GLOB _members RELATIVE "${_work}" "${_work}/*.o")
list(SORT _members)
string(MAKE_C_IDENTIFIER "${DLL_NAME}" _tag)
foreach(_member IN LISTS _members)
  if(_member MATCHES "_h\\.o$")
    set(_order "0")
  elseif(_member MATCHES "_(s[0-9]+)\\.o$")
    set(_order "1_${CMAKE_MATCH_1}")
  elseif(_member MATCHES "_t\\.o$")
    set(_order "2")
  else()
    message(FATAL_ERROR "delay_import_lib.cmake: unexpected member ${_member} for ${DLL_NAME}")
  endif()
  set(_renames "")
  foreach(_part 2 4 5 6 7)
    set(_to ".data$didat${_part}_${_tag}_${_order}")
    list(APPEND _renames --rename-section ".idata$${_part}=${_to},contents,alloc,load,data")
  endforeach()
  execute_process(COMMAND ${OBJCOPY} ${_renames} "${_member}" WORKING_DIRECTORY "${_work}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "delay_import_lib.cmake: cannot move the tables of ${_member}")
  endif()
endforeach()
file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${AR} rcs "${OUTPUT}" ${_members} WORKING_DIRECTORY "${_work}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "delay_import_lib.cmake: cannot write ${OUTPUT}")
endif()
file(REMOVE_RECURSE "${_work}")
