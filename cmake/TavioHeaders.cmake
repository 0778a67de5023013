# tavio_public_headers(target [FROM folder])
# Hands the target's users its own headers and nothing else: each header listed in its sources
# is linked under <build>/include/<target>/, at its path from the project root (or from FROM, for
# a library whose users spell its headers from its own folder), and that folder becomes the
# target's public include folder. A file that includes a header of a library it does not link
# then fails to compile. Call it once the target's sources are all listed.
function(tavio_public_headers target)
  cmake_parse_arguments(H "" "FROM" "" ${ARGN})
  if(NOT H_FROM)
    set(H_FROM ${PROJECT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Made anew at each configure, so a header taken out of the list is gone from the folder too.
  file(REMOVE_RECURSE ${root})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    file(RELATIVE_PATH relative ${H_FROM} ${source})
    get_filename_component(folder ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source} ${root}/${relative} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
