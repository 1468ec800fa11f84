# cmake -DTREE=<folder> -P TreeDefaults.cmake
# Writes the default files of the program tree where none exist yet:
# BuildOptions.cfg (a TK40 car build, debug off), each family's four
# configuration files, empty (every key then reads as 0 or empty), and each
# family's summary template for the performance table's Summary tab.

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

# The summary template: each tag <kind,row,column> is a cell of the time
# grid (kind a) or the distance grid (any other kind); row 0 and column 0
# hold the speeds, row k and column k (k >= 1) the speed (k - 1) * 10, rows
# are end speeds and columns start speeds. The speeds are shown through
# their header cells, so the lines name the unit the table was calculated
# in. The loggers' templates take 50 and 100 (kph), the meter's 30 and 60
# (mph). Lines end in CR LF, as the template's reader expects.
function(summary_template path low high)
  math(EXPR lo "${low} / 10 + 1")
  math(EXPR hi "${high} / 10 + 1")
  set(text "Best times [s] and distances [m or ft, as chosen under Options] of the test window\r\n")
  foreach(pair "1;${lo}" "1;${hi}" "${lo};${hi}" "${hi};1" "${hi};${lo}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(APPEND text "<a,0,${from}> to <a,0,${to}>: <a,${to},${from}> s, <d,${to},${from}>\r\n")
  endforeach()
  file(WRITE "${path}" "${text}")
endfunction()

foreach(family TK40 TK7 KW60 KM60)
  if(NOT EXISTS "${config}/${family}_SummaryPerformance.cfg")
    if(family STREQUAL "KM60")
      summary_template("${config}/${family}_SummaryPerformance.cfg" 30 60)
    else()
      summary_template("${config}/${family}_SummaryPerformance.cfg" 50 100)
    endif()
  endif()
endforeach()
