# The Windows system DLLs of the window side, as one link target: kestrun_system_dlls.
#
# A target that links it gets the usual import libraries, unless the executable being linked has
# the property KESTRUN_DELAY_LOAD_SYSTEM_DLLS set: then it gets delay-import libraries instead, so
# that each of these DLLs is loaded on the first call into it. The engine sets it: a program that
# opens no window then loads none of the window libraries, and starts as fast as a plain program.
set(KESTRUN_SYSTEM_DLLS
  user32:user32.dll gdi32:gdi32.dll comctl32:comctl32.dll comdlg32:comdlg32.dll shell32:shell32.dll
  winmm:winmm.dll winspool:winspool.drv ole32:ole32.dll oleaut32:oleaut32.dll)

find_program(KESTRUN_MINGW_NM NAMES i686-w64-mingw32-nm REQUIRED)
find_program(KESTRUN_MINGW_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(KESTRUN_MINGW_AR NAMES i686-w64-mingw32-ar REQUIRED)
find_program(KESTRUN_MINGW_OBJCOPY NAMES i686-w64-mingw32-objcopy REQUIRED)

add_library(kestrun_system_dlls INTERFACE)
set(_delay_dir ${CMAKE_BINARY_DIR}/delay_imports)
set(_delay_libs "")
set(_wants_delay "$<BOOL:$<TARGET_PROPERTY:KESTRUN_DELAY_LOAD_SYSTEM_DLLS>>")
foreach(_entry IN LISTS KESTRUN_SYSTEM_DLLS)
  string(REPLACE ":" ";" _parts "${_entry}")
  list(GET _parts 0 _lib)
  list(GET _parts 1 _dll)
  find_library(KESTRUN_IMPORT_LIB_${_lib} NAMES ${_lib} REQUIRED)
  set(_out ${_delay_dir}/lib${_lib}_delay.a)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_delay_dir}
    COMMAND ${CMAKE_COMMAND} -DNM=${KESTRUN_MINGW_NM} -DDLLTOOL=${KESTRUN_MINGW_DLLTOOL}
            -DAR=${KESTRUN_MINGW_AR} -DOBJCOPY=${KESTRUN_MINGW_OBJCOPY}
            -DIMPORT_LIB=${KESTRUN_IMPORT_LIB_${_lib}} -DDLL_NAME=${_dll} -DOUTPUT=${_out}
            -P ${CMAKE_SOURCE_DIR}/cmake/delay_import_lib.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delay_import_lib.cmake ${KESTRUN_IMPORT_LIB_${_lib}}
    COMMENT "Delay-import library for ${_dll}"
    VERBATIM)
  list(APPEND _delay_libs ${_out})
  target_link_libraries(kestrun_system_dlls INTERFACE
    "$<${_wants_delay}:${_out}>" "$<$<NOT:${_wants_delay}>:${_lib}>")
endforeach()
# The helper that binds a delay-loaded function on its first call (__delayLoadHelper2) comes with
# the toolchain's C runtime extras, which every program links.
add_custom_target(kestrun_delay_import_libs DEPENDS ${_delay_libs})

# kestrun_delay_load_system_dlls(TARGET): TARGET, an executable, binds the system DLLs on first use.
function(kestrun_delay_load_system_dlls target)
  set_target_properties(${target} PROPERTIES KESTRUN_DELAY_LOAD_SYSTEM_DLLS ON)
  add_dependencies(${target} kestrun_delay_import_libs)
endfunction()
