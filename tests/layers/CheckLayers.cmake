# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the folders of the program form a strict order of layers: a file includes only
# from its own folder and the folders below it, the core never includes a front end, and the
# service builds on the base alone; and that every .cpp and .h in the folders that the build reads
# is named in a CMakeLists.txt, since the sources are listed, not globbed, and a file left out of
# its list would not be built.
#   cmake -DROOT=<source dir> -DLAYERS="base;text;..." [-DLISTED=<build>/ListedSources.cmake
#         -DBUILD=<build dir>] -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(failures "")
set(allowed "")
foreach(layer IN LISTS LAYERS)
  list(APPEND allowed ${layer})
  set(allowed_${layer} ${allowed})
endforeach()
set(allowed_service base service)

foreach(folder IN LISTS LAYERS ITEMS service)
  file(GLOB sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.h.in)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"[A-Za-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([A-Za-z_]+)/.*" "\\1" included "${line}")
      if(NOT included IN_LIST allowed_${folder})
        file(RELATIVE_PATH name ${ROOT} ${source})
        string(APPEND failures "  ${name}: ${line} (${folder} may include ${allowed_${folder}})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

set(unlisted "")
if(LISTED)
  include(${LISTED})
  foreach(folder IN LISTS LISTED_FOLDERS)
    file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h)
    foreach(source IN LISTS sources)
      cmake_path(IS_PREFIX BUILD ${source} NORMALIZE in_build)
      if(NOT in_build AND NOT source IN_LIST LISTED_SOURCES)
        file(RELATIVE_PATH name ${ROOT} ${source})
        string(APPEND unlisted "  ${name}\n")
      endif()
    endforeach()
  endforeach()
endif()

if(failures OR unlisted)
  set(report "")
  if(failures)
    string(APPEND report "Includes against the order of the layers:\n${failures}")
  endif()
  if(unlisted)
    string(APPEND report "Sources that no CMakeLists.txt names (add each to its folder's list):\n"
           "${unlisted}")
  endif()
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "The layers keep their order: ${LAYERS}; service over base")
if(LISTED)
  list(LENGTH LISTED_SOURCES count)
  message(STATUS "Every source in the folders that the build reads is listed (${count} sources)")
endif()
