# delay_loaded_library(NAME DLL): a link target NAME_delayed whose functions listed in
# cmake/delay-load/NAME.def load DLL on their first call rather than when the program starts.
# A function missing from the list is still found, imported the usual way.
find_program(DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)

function(delay_loaded_library name dll)
  set(def ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay-load/${name}.def)
  set(library ${CMAKE_BINARY_DIR}/delay-load/lib${name}_delayed.a)
  add_custom_command(OUTPUT ${library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delay-load
    COMMAND ${DLLTOOL} --input-def ${def} --dllname ${dll} --output-delaylib ${library}
    DEPENDS ${def}
    COMMENT "Delay-load library for ${dll}")
  add_custom_target(${name}_delayed_library DEPENDS ${library})
  add_library(${name}_delayed INTERFACE)
  target_link_libraries(${name}_delayed INTERFACE ${library} ${name})
  add_dependencies(${name}_delayed ${name}_delayed_library)
endfunction()
