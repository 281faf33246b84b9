# Checks that the folders of the program form a strict order of layers: a file includes only
# from its own folder and the folders below it, the core never includes a front end, and the
# service builds on the base alone.
#   cmake -DROOT=<source dir> -DLAYERS="base;text;..." -P CheckLayers.cmake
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

if(failures)
  message(FATAL_ERROR "Includes against the order of the layers:\n${failures}")
endif()
message(STATUS "The layers keep their order: ${LAYERS}; service over base")
