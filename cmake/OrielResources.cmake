# Files embedded into a library at build time, each under a resource name and type, so a program
# carries them without any file beside it. The generated source defines the table that
# lib/update/Recursos.Embutidos.h declares.
#
#   oriel_embed_resources(<target> RESOURCES <name> <type> <file> [<name> <type> <file>...])
function(oriel_embed_resources target)
  cmake_parse_arguments(ARG "" "" "RESOURCES" ${ARGN})
  list(LENGTH ARG_RESOURCES count)
  math(EXPR remainder "${count} % 3")
  if(NOT remainder EQUAL 0)
    message(FATAL_ERROR "oriel_embed_resources: RESOURCES takes name, type and file for each resource")
  endif()
  set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.txt")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  set(lines "")
  set(files "")
  while(ARG_RESOURCES)
    list(POP_FRONT ARG_RESOURCES name type file)
    get_filename_component(file "${file}" ABSOLUTE)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "oriel_embed_resources: ${file} (resource ${name}) does not exist")
    endif()
    string(APPEND lines "${name}|${type}|${file}\n")
    list(APPEND files "${file}")
  endwhile()
  file(CONFIGURE OUTPUT "${manifest}" CONTENT "${lines}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS "${manifest}" ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
