# Installs the public headers and every project header they include, each
# under its folder below DEST, so that a user includes them as the sources do
# ("components/SybConnect.h"). Run at install time (install(CODE)), so the set
# follows the sources without a reconfigure.
#   SOURCE_DIR  the project's source folder
#   ROOTS       the public headers, relative to SOURCE_DIR
#   DEST        the folder to install into (file(INSTALL) adds DESTDIR)
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)
set(pending ${ROOTS})
set(found)
while(pending)
  list(POP_FRONT pending header)
  if(header IN_LIST found OR NOT EXISTS ${SOURCE_DIR}/${header})
    continue() # a header that __has_include guards may not exist yet
  endif()
  list(APPEND found ${header})
  file(STRINGS ${SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND pending ${included})
  endforeach()
endwhile()

list(SORT found)
foreach(header ${found})
  get_filename_component(dir ${header} DIRECTORY)
  file(INSTALL ${SOURCE_DIR}/${header} DESTINATION ${DEST}/${dir})
endforeach()
cmake_policy(POP)
