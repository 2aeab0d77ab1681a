# Writes the libFuzzer dictionary NAME from the string literals the program compares its input
# with, read from its sources at build time (so the dictionary follows the code):
#   cmake -DNAME=<xml|cdx|reportlist|trimopt|smartstrip|publish|maplayer|drawing> -DSRC=<source root> -DOUT=<file> -P gendict.cmake

# add_words(<regex> <group> <xml> <files...>): group <group> of every match in the files is a word;
# with xml set the word is an element name and goes in as "<name", "<name>" and "</name>" as well.
cmake_policy(SET CMP0007 NEW)
set(words "")
function(add_words regex group xml)
  set(found_words "${words}")
  foreach(source IN LISTS ARGN)
    file(READ "${SRC}/${source}" text)
    string(REGEX MATCHALL "${regex}" found "${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE "${regex}" "\\${group}" word "${match}")
      if(word STREQUAL "")
        continue()
      endif()
      list(APPEND found_words "${word}")
      if(xml)
        list(APPEND found_words "<${word}" "<${word}>" "</${word}>")
      endif()
    endforeach()
  endforeach()
  set(words "${found_words}" PARENT_SCOPE)
endfunction()

if(NAME STREQUAL "xml")
  # Element and attribute names of the connector's import states and its configuration state.
  file(GLOB states RELATIVE "${SRC}" "${SRC}/connector/parseStates/*.cpp")
  add_words("(IsElement|ImportState|Attribute)\\(([^\"()]*, *)?\"([A-Za-z0-9_.:-]+)\"" 3 ON ${states})
  list(APPEND words "<?xml version=\"1.0\"?>" "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" "<!DOCTYPE"
       "&amp" "&lt" "&#x" "=\"")
elseif(NAME STREQUAL "cdx")
  # The element and attribute names the descriptor reader asks for, and the names in the shipped
  # descriptor.
  add_words("\"([A-Za-z]+)\"" 1 ON foundation/tclFramework/tclcommand.cpp foundation/tclFramework/tclcommanddescriptor.cpp)
  add_words("=\"([^\"]+)\"" 1 OFF connector/process/TAVConnector.cdx)
elseif(NAME STREQUAL "reportlist")
  add_words("\"(<[A-Za-z]+>)\"" 1 OFF connector/parseStates/translator.cpp)
  list(APPEND words "#")
elseif(NAME STREQUAL "trimopt")
  # Parameter keys and values; the data files are comma-separated.
  add_words("\\{\"([A-Za-z ]+)\", &Parameters" 1 OFF trimopt/parameters.cpp)
  list(APPEND words "True" "False" "Dual" "Barrier" "=" "," "#")
elseif(NAME STREQUAL "smartstrip")
  add_words("std::string_view k[A-Za-z]+ = \"([^\"\\\\]+)\"" 1 OFF tools/smartstrip/smartstrip.cpp)
  list(APPEND words "\t###" "\t" "String" "Number" "Date" "Boolean" "Real")
elseif(NAME STREQUAL "publish")
  # The keywords of the profiles file and the report list, and the smart text's header lines.
  add_words("\"(<[A-Za-z]+>)\"" 1 OFF qb/publish/publishprofiles.cpp)
  add_words("\"([A-Za-z]+:)\"" 1 OFF qb/publish/smartxml.cpp)
  list(APPEND words "addprofile" "<orig>" "Yes" "No" "#" "\t" "\t###")
elseif(NAME STREQUAL "maplayer")
  # The ".map" keywords (the shape file's words are binary numbers: its seeds carry them).
  add_words("strncmp\\(p, \"([a-z]+)\"" 1 OFF qb/display/map/mappolygons.cpp)
  list(APPEND words "#" "," "+")
elseif(NAME STREQUAL "drawing")
  # The object kinds and entry words of the drawing text.
  add_words("\\{\"([a-z]+)\", ObjType::" 1 OFF qb/display/drawing/drawing.cpp)
  add_words("t == \"([a-z]+)\"" 1 OFF qb/display/drawing/drawing.cpp)
  list(APPEND words "{" "}" "\"" "#" "/")
else()
  message(FATAL_ERROR "gendict: unknown dictionary \"${NAME}\"")
endif()

list(REMOVE_DUPLICATES words)
list(SORT words)
set(out "")
foreach(word IN LISTS words)
  string(REPLACE "\\" "\\\\" word "${word}")
  string(REPLACE "\"" "\\\"" word "${word}")
  string(REPLACE "\t" "\\x09" word "${word}")
  string(APPEND out "\"${word}\"\n")
endforeach()
file(WRITE "${OUT}" "${out}")
