# cmake -DTREE=<folder> -P TreeDefaults.cmake
# Writes the default files of the program tree where none exist yet:
# BuildOptions.cfg (a TK40 car build, debug off) and each family's four
# configuration files, empty (every key then reads as 0 or empty).

if(NOT TREE)
  message(FATAL_ERROR "TREE is not set")
endif()

if(NOT EXISTS "${TREE}/BuildOptions.cfg")
  file(WRITE "${TREE}/BuildOptions.cfg" "0,0,0\r\n")
endif()

set(config "${TREE}/programs/Analysis/Configuration")
file(MAKE_DIRECTORY "${config}")
foreach(family TK40 TK7 KW60 KM60)
  foreach(suffix _Analysis.cfg _Car.cfg _GraphDefs.cfg _UserVars.cfg)
    if(NOT EXISTS "${config}/${family}${suffix}")
      file(WRITE "${config}/${family}${suffix}" "")
    endif()
  endforeach()
endforeach()
