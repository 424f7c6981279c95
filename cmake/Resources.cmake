# vq_embed_resources(TARGET <target> MODULE <plain module name>
#                    RESOURCES <TYPE> <ID> <file> [<TYPE> <ID> <file>]...)
#
# Compiles the files into the target as its resource table. When the library
# is loaded the table is entered under the library's full path and under the
# plain module name (for example "formcore.dll"), so res: URLs may name either.
function(vq_embed_resources)
  cmake_parse_arguments(ARG "" "TARGET;MODULE" "RESOURCES" ${ARGN})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_resources.cpp)
  set(inputs "")
  set(entries "")
  list(LENGTH ARG_RESOURCES count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 3)
    math(EXPR idIndex "${index} + 1")
    math(EXPR fileIndex "${index} + 2")
    list(GET ARG_RESOURCES ${index} type)
    list(GET ARG_RESOURCES ${idIndex} id)
    list(GET ARG_RESOURCES ${fileIndex} file)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND inputs ${file})
    list(APPEND entries "${type}|${id}|${file}")
  endforeach()
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${generated} -DMODULE=${ARG_MODULE} "-DENTRIES=${entries}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources of ${ARG_TARGET}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${generated})
endfunction()
