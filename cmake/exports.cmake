# Makes the Windows .def file and the POSIX version script from the one
# export table, and applies them to the shared library.
set(OLVEX_EXPORT_TABLE ${CMAKE_SOURCE_DIR}/src/exports/exports.tbl)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OLVEX_EXPORT_TABLE})

find_program(OLVEX_DLLTOOL NAMES i686-w64-mingw32-dlltool dlltool)

function(olvex_apply_export_table target)
  file(STRINGS ${OLVEX_EXPORT_TABLE} rows REGEX "^[A-Za-z_]")
  set(def "LIBRARY olvexcomm.dll\nEXPORTS\n")
  set(script "{\n  global:\n")
  foreach(row ${rows})
    string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 ordinal)
    list(GET fields 2 args)
    math(EXPR bytes "${args} * 4")
    if(NOT ordinal STREQUAL "-")
      string(APPEND def "  ${name}@${bytes} @${ordinal}\n")
    endif()
    string(APPEND script "    ${name};\n")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  if(WIN32)
    set(def_file ${CMAKE_BINARY_DIR}/generated/olvexcomm.def)
    file(WRITE ${def_file} "${def}")
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME olvexcomm
      LINK_DEPENDS ${def_file})
    # Undecorated names at fixed ordinals; a static runtime so that the DLL
    # imports only Windows system DLLs.
    target_link_options(${target} PRIVATE ${def_file} -Wl,--kill-at
      -static -static-libgcc -static-libstdc++)
    # The linker's own import library carries the undecorated names, which
    # __stdcall callers cannot bind to; this one maps _Name@N to Name.
    set(implib ${CMAKE_BINARY_DIR}/olvexcomm.lib)
    add_custom_command(OUTPUT ${implib}
      COMMAND ${OLVEX_DLLTOOL} -d ${def_file} -l ${implib} -D olvexcomm.dll -k
      DEPENDS ${def_file} VERBATIM)
    add_custom_target(${target}_implib DEPENDS ${implib})
    add_dependencies(${target}_implib ${target})
    add_library(${target}_import INTERFACE)
    target_link_libraries(${target}_import INTERFACE ${implib})
    target_include_directories(${target}_import INTERFACE ${CMAKE_SOURCE_DIR}/include)
    add_dependencies(${target}_import ${target}_implib)
  else()
    add_library(${target}_import INTERFACE)
    target_link_libraries(${target}_import INTERFACE ${target})
    set(map_file ${CMAKE_BINARY_DIR}/generated/olvexcomm.map)
    file(WRITE ${map_file} "${script}")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${map_file})
    target_link_options(${target} PRIVATE -Wl,--version-script=${map_file} -Wl,--no-undefined)
  endif()
endfunction()
