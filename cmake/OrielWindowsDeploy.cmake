# Oriel.exe on Windows runs from its own folder as it is: Qt's DLLs, the plug-ins Qt loads from
# beside the program (the Windows platform, the offscreen one it falls back to without a desktop,
# the native style) and the compiler's run-time DLLs are copied next to it after every link.
# Qt's DLLs use the compiler's run-time DLLs, so Oriel shares those same copies: a second,
# static copy of the C++ run time in one process would keep its own exception and type tables.
#
# ORIEL_DEPLOYED_FILES lists what was copied, "<folder relative to the program>|<file>" per entry,
# for the installer.

set(oriel_compiler_runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
set(oriel_qt_plugins platforms|Qt6::QWindowsIntegrationPlugin platforms|Qt6::QOffscreenIntegrationPlugin
                     styles|Qt6::QWindowsVistaStylePlugin)

# Splits one entry of ORIEL_DEPLOYED_FILES into its folder and its file.
function(oriel_split_deployed entry subfolder_var file_var)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} subfolder)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${entry}" ${start} -1 file)
  set(${subfolder_var} "${subfolder}" PARENT_SCOPE)
  set(${file_var} "${file}" PARENT_SCOPE)
endfunction()

function(oriel_deploy_beside target)
  set(folder $<TARGET_FILE_DIR:${target}>)
  set(deployed "")
  set(commands "")
  foreach(qt Qt6::Core Qt6::Gui Qt6::Widgets)
    list(APPEND deployed "|$<TARGET_FILE:${qt}>")
  endforeach()
  foreach(runtime ${oriel_compiler_runtime})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The compiler's run-time library ${runtime} was not found")
    endif()
    list(APPEND deployed "|${path}")
  endforeach()
  foreach(plugin ${oriel_qt_plugins})
    oriel_split_deployed("${plugin}" subfolder plugin_target)
    if(NOT TARGET ${plugin_target})
      message(FATAL_ERROR "Qt for Windows lacks the plug-in ${plugin_target}")
    endif()
    list(APPEND deployed "${subfolder}|$<TARGET_FILE:${plugin_target}>")
  endforeach()

  foreach(entry ${deployed})
    oriel_split_deployed("${entry}" subfolder file)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/${subfolder}"
         COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${folder}/${subfolder}")
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
  set_property(GLOBAL PROPERTY ORIEL_DEPLOYED_FILES "${deployed}")
endfunction()
