# Writes a text with some of its lines replaced, for a platform whose text
# says otherwise (the Windows build's F1 text):
#   cmake -DSOURCE=dravik.txt -DCHANGES=dravik-windows.txt -DOUTPUT=out -P platform_text.cmake
# CHANGES holds pairs of lines: "-" and a whole line of SOURCE, which must be
# there exactly once, then "+" and the line to put in its place; "#" lines
# and empty lines are comments.  Works on the bytes, whatever their encoding.
cmake_policy(VERSION 3.20)

file(READ "${SOURCE}" text)
file(READ "${CHANGES}" changes)
# Lists split at ";": keep the texts' own semicolons out of the way.
string(ASCII 31 semicolon)
string(REPLACE ";" "${semicolon}" text "\n${text}")
string(REPLACE ";" "${semicolon}" changes "${changes}")
string(REPLACE "\n" ";" changes "${changes}")

set(old "")
foreach(line IN LISTS changes)
  if(line MATCHES "^-(.*)$")
    set(old "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^\\+(.*)$" AND NOT old STREQUAL "")
    set(new "${CMAKE_MATCH_1}")
    string(FIND "${text}" "\n${old}\n" first)
    string(FIND "${text}" "\n${old}\n" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
      string(REPLACE "${semicolon}" ";" old "${old}")
      message(FATAL_ERROR "${CHANGES}: the line '${old}' is not in ${SOURCE} exactly once")
    endif()
    string(REPLACE "\n${old}\n" "\n${new}\n" text "${text}")
    set(old "")
  elseif(NOT line STREQUAL "" AND NOT line MATCHES "^#")
    message(FATAL_ERROR "${CHANGES}: '${line}' is neither a - line nor the + line after one")
  endif()
endforeach()
string(SUBSTRING "${text}" 1 -1 text)
string(REPLACE "${semicolon}" ";" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
