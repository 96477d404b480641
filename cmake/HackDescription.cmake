# Writes XScreenSaver's description of the hack: the source description with one scene menu option for
# every scene of the generated content, in the order of their names.
#   cmake -DSOURCE=install/aquarium.xml -DCONTENT=<generator's folder> -DOUTPUT=<file> -P HackDescription.cmake
set(marker "    <!-- The installed scenes, one option each, are put here when the description is built. -->\n")
file(READ ${SOURCE} text)
string(FIND "${text}" "${marker}" at)
if(at LESS 0)
  message(FATAL_ERROR "${SOURCE} has no place for the scene options")
endif()
file(GLOB descriptions RELATIVE ${CONTENT}/data/akw ${CONTENT}/data/akw/*/scene.akw)
list(SORT descriptions)
set(options "")
foreach(description IN LISTS descriptions)
  get_filename_component(name ${description} DIRECTORY)
  # The daemon splits the command line at spaces and passes no quotes: other names cannot be offered.
  if(NOT name MATCHES "^[A-Za-z0-9_][A-Za-z0-9_.-]*$")
    message(WARNING "the scene ${name} cannot be named on the command line; it is not offered")
    continue()
  endif()
  # "KelpForest" is labelled "Kelp Forest".
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1 \\2" label "${name}")
  string(APPEND options "    <option id=\"scene-${name}\" _label=\"${label}\" arg-set=\"--scene ${name}\"/>\n")
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "no scenes in ${CONTENT}/data/akw")
endif()
string(REPLACE "${marker}" "${options}" text "${text}")
file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
