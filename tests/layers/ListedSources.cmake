# SPDX-License-Identifier: GPL-3.0-or-later
# Included at the end of the top CMakeLists.txt, once every target is defined: writes
# <build>/ListedSources.cmake for the layers test, with the folders that the build reads
# (LISTED_FOLDERS) and every source that a target of theirs names (LISTED_SOURCES), as absolute
# paths. The test then finds each .cpp or .h in those folders that no list names, which would
# otherwise be left out of the build without a word.
function(quillbridge_collect_sources directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      # Generator expressions (object files of another target) name no file of the folder.
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      set_property(GLOBAL APPEND PROPERTY QUILLBRIDGE_LISTED_SOURCES ${source})
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quillbridge_collect_sources(${subdirectory})
  endforeach()
endfunction()

quillbridge_collect_sources(${CMAKE_SOURCE_DIR})
get_property(listed_sources GLOBAL PROPERTY QUILLBRIDGE_LISTED_SOURCES)
list(REMOVE_DUPLICATES listed_sources)
list(SORT listed_sources)
get_property(listed_folders DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
file(WRITE ${CMAKE_BINARY_DIR}/ListedSources.cmake
     "set(LISTED_FOLDERS \"${listed_folders}\")\nset(LISTED_SOURCES \"${listed_sources}\")\n")
