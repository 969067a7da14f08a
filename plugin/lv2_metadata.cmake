# Mends the LV2 data that JUCE's helper writes into the bundle, after each build of the LV2 target:
#   cmake -Dbundle=<path of Quarnel.lv2> -P lv2_metadata.cmake
#
# - The helper writes the maker's homepage and mail address even when there are none, as empty IRIs
#   (foaf:homepage <>), which hosts resolve to the data file itself: they are left out.
# - It lists one preset per program; the one program has no name and restores nothing, and hosts
#   listed it as an unnamed entry: it is left out.
# - It writes the switches' scale points at their 0-1 values while the range is 1 to 12, so a host
#   that offers the points sets every switch to position 1; they get their whole positions, and the
#   switches are declared integers, so that hosts step them.
# - It declares the bypass a float; hosts that read the range (Ardour) show it as a switch only
#   when it is declared a boolean.
# - It lists the bypass among the properties a host may set and read, beside the "enabled" port
#   it writes as the host's bypass: hosts showed two Bypass controls, and the property's one did
#   nothing, the wrapper setting the bypass from the port at every block. It is taken out of both
#   lists (the property stays declared and the port still drives it).
# - It gives the output gain no unit: it is marked in dB.
# - It classes the plug-in as a generic lv2:Plugin, so hosts list it among unsorted plug-ins while
#   the VST3 is an equaliser (Fx|EQ): it is classed lv2:EQPlugin too, in both files hosts read.
# Each change checks that JUCE's text is where it expects it and stops the build otherwise, so that
# another JUCE version cannot leave the data half mended.

cmake_minimum_required(VERSION 3.22)

if(NOT bundle OR NOT EXISTS "${bundle}/dsp.ttl" OR NOT EXISTS "${bundle}/manifest.ttl")
  message(FATAL_ERROR "lv2_metadata: no LV2 data in '${bundle}'")
endif()

function(remove_if_present content_var pattern what)
  string(REGEX MATCH "${pattern}" found "${${content_var}}")
  if(NOT found)
    # Already mended by an earlier run on the same files.
    return()
  endif()
  string(REGEX REPLACE "${pattern}" "" result "${${content_var}}")
  set(${content_var} "${result}" PARENT_SCOPE)
  message(STATUS "lv2_metadata: ${what} left out")
endfunction()

file(READ "${bundle}/dsp.ttl" dsp)
remove_if_present(dsp "\t\tfoaf:homepage <> ;\n" "empty homepage")
remove_if_present(dsp "\t\tfoaf:mbox <> ;\n" "empty mail address")

foreach(slot RANGE 1 5)
  set(head "plug:switch${slot}\n")
  string(FIND "${dsp}" "${head}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "lv2_metadata: no ${head} in dsp.ttl")
  endif()
  string(SUBSTRING "${dsp}" 0 ${start} before)
  string(SUBSTRING "${dsp}" ${start} -1 rest)
  string(FIND "${rest}" " .\n\n" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "lv2_metadata: switch${slot} has no end in dsp.ttl")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} block)
  string(SUBSTRING "${rest}" ${end} -1 after)

  if(block MATCHES "lv2:integer")
    continue()
  endif()
  if(NOT block MATCHES "rdfs:range atom:Float ;" OR NOT block MATCHES "lv2:portProperty lv2:enumeration ;")
    message(FATAL_ERROR "lv2_metadata: switch${slot} is not written as a discrete parameter:\n${block}")
  endif()
  string(REPLACE "rdfs:range atom:Float ;" "rdfs:range atom:Int ;" block "${block}")
  string(REPLACE "lv2:portProperty lv2:enumeration ;" "lv2:portProperty lv2:integer , lv2:enumeration ;"
    block "${block}")
  # Each point's label is its position; its value becomes that position too.
  string(REGEX REPLACE "rdfs:label \"([0-9]+)\" ;\n\t\trdf:value [-+0-9.eE]+ ;"
    "rdfs:label \"\\1\" ;\n\t\trdf:value \\1 ;" block "${block}")
  string(REGEX MATCHALL "rdf:value [0-9]+ " points "${block}")
  list(LENGTH points count)
  if(NOT count EQUAL 12)
    message(FATAL_ERROR "lv2_metadata: switch${slot} has ${count} whole scale points, not 12:\n${block}")
  endif()
  set(dsp "${before}${block}${after}")
endforeach()
set(head "plug:bypass\n\ta lv2:Parameter ;\n\trdfs:label \"[^\"\n]*\" ;\n\trdfs:range atom:")
string(REGEX MATCH "${head}[A-Za-z]+" bypass "${dsp}")
if(bypass MATCHES "atom:Float$")
  string(REGEX REPLACE "(${head})Float" "\\1Bool" dsp "${dsp}")
elseif(NOT bypass MATCHES "atom:Bool$")
  message(FATAL_ERROR "lv2_metadata: no bypass parameter in dsp.ttl")
endif()

# The patch lists: "plug:bypass" is first or in the middle ("\n\t\tplug:bypass ,"), or last
# (" ,\n\t\tplug:bypass ;").
foreach(list_name writable readable)
  string(REGEX MATCH "\tpatch:${list_name}\n[^;]*;" patch_list "${dsp}")
  if(NOT patch_list)
    message(FATAL_ERROR "lv2_metadata: no patch:${list_name} list in dsp.ttl")
  endif()
  set(mended "${patch_list}")
  string(REPLACE "\n\t\tplug:bypass ,\n" "\n" mended "${mended}")
  string(REPLACE " ,\n\t\tplug:bypass ;" " ;" mended "${mended}")
  if(mended MATCHES "plug:bypass[ ;,]" OR NOT mended MATCHES "plug:gain[ ;,]")
    message(FATAL_ERROR "lv2_metadata: the bypass could not be taken out of patch:${list_name}:\n${patch_list}")
  endif()
  if(NOT mended STREQUAL patch_list)
    string(REPLACE "${patch_list}" "${mended}" dsp "${dsp}")
    message(STATUS "lv2_metadata: bypass left out of patch:${list_name}")
  endif()
endforeach()

set(head "plug:gain\n\ta lv2:Parameter ;\n\trdfs:label \"[^\"\n]*\" ;\n")
string(REGEX MATCH "${head}(\tunits:unit units:db ;\n)?" gain "${dsp}")
if(NOT gain)
  message(FATAL_ERROR "lv2_metadata: no gain parameter in dsp.ttl")
elseif(NOT gain MATCHES "units:db")
  string(REGEX REPLACE "(${head})" "\\1\tunits:unit units:db ;\n" dsp "${dsp}")
endif()

# The plug-in's own class, where the helper writes "a lv2:Plugin ;" once in each file.
function(class_as_equaliser content_var file_name)
  set(content "${${content_var}}")
  if(content MATCHES "\ta lv2:Plugin , lv2:EQPlugin ;\n")
    return()
  endif()
  string(REGEX MATCHALL "\ta lv2:Plugin[ ,]" classes "${content}")
  list(LENGTH classes count)
  if(NOT count EQUAL 1 OR NOT content MATCHES "\ta lv2:Plugin ;\n")
    message(FATAL_ERROR "lv2_metadata: ${file_name} does not class the plug-in once as lv2:Plugin")
  endif()
  string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , lv2:EQPlugin ;\n" content "${content}")
  set(${content_var} "${content}" PARENT_SCOPE)
  message(STATUS "lv2_metadata: ${file_name} classes the plug-in as an equaliser")
endfunction()

class_as_equaliser(dsp dsp.ttl)
file(WRITE "${bundle}/dsp.ttl" "${dsp}")

file(READ "${bundle}/manifest.ttl" manifest)
remove_if_present(manifest "<[^>\n]*preset[0-9]+>\n\ta pset:Preset ;\n[^\n]*\n\trdfs:label \"\" ;\n[^\n]*\n\n"
  "unnamed preset")
class_as_equaliser(manifest manifest.ttl)
file(WRITE "${bundle}/manifest.ttl" "${manifest}")
