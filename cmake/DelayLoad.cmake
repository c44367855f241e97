# delay_loaded_library(NAME DLL): a link target NAME_delayed whose functions listed in
# cmake/delay-load/NAME.def load DLL on their first call rather than when the program starts.
# A function missing from the list is still found, imported the usual way.
#
# The lists name each function as 32-bit import libraries do, with the size of its stdcall
# arguments ("SHFileOperationA@4"); the 64-bit build takes the names without it.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
else()
  find_program(DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
endif()

function(delay_loaded_library name dll)
  set(listed ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay-load/${name}.def)
  set(def ${CMAKE_BINARY_DIR}/delay-load/${name}.def)
  file(READ ${listed} text)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(kill_at --kill-at)
  else()
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    set(kill_at)
  endif()
  file(WRITE ${def} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${listed})
  set(library ${CMAKE_BINARY_DIR}/delay-load/lib${name}_delayed.a)
  add_custom_command(OUTPUT ${library}
    COMMAND ${DLLTOOL} --input-def ${def} ${kill_at} --dllname ${dll} --output-delaylib ${library}
    DEPENDS ${def}
    COMMENT "Delay-load library for ${dll}")
  add_custom_target(${name}_delayed_library DEPENDS ${library})
  add_library(${name}_delayed INTERFACE)
  target_link_libraries(${name}_delayed INTERFACE ${library} ${name})
  add_dependencies(${name}_delayed ${name}_delayed_library)
endfunction()
