# Lays out the web edition as a folder of static files and zips it:
#   cmake -DPAGE=web/page -DMODULE=<dir of velmora_web.js/.wasm> -DDATA=data -DRES=res
#         -DCASCADE=<haarcascade_frontalface_alt2.xml> -DSITE=<folder> -DZIP=<file.zip> -P site.cmake
# The service worker is written last, naming every file and a version made from their contents,
# so that a changed file replaces the copies browsers keep.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${SITE}")
file(MAKE_DIRECTORY "${SITE}/tips" "${SITE}/icons")
foreach(name index.html style.css app.js worker.js manifest.webmanifest)
    file(COPY_FILE "${PAGE}/${name}" "${SITE}/${name}")
endforeach()
foreach(name velmora_web.js velmora_web.wasm)
    file(COPY_FILE "${MODULE}/${name}" "${SITE}/${name}")
endforeach()
file(COPY_FILE "${DATA}/setting.ini" "${SITE}/setting.ini")
file(COPY_FILE "${CASCADE}" "${SITE}/haarcascade_frontalface_alt2.xml")
file(GLOB tips "${DATA}/tips/state*.jpg")
foreach(tip IN LISTS tips)
    cmake_path(GET tip FILENAME name)
    file(COPY_FILE "${tip}" "${SITE}/tips/${name}")
endforeach()
file(COPY_FILE "${RES}/sample@2x.png" "${SITE}/sample.png")
foreach(size 192 512)
    file(COPY_FILE "${RES}/velmora-${size}.png" "${SITE}/icons/velmora-${size}.png")
endforeach()

file(GLOB_RECURSE files RELATIVE "${SITE}" "${SITE}/*")
list(SORT files)
set(hashes "")
set(names "\"./\"")
foreach(name IN LISTS files)
    file(SHA256 "${SITE}/${name}" hash)
    string(APPEND hashes "${name} ${hash}\n")
    string(APPEND names ", \"${name}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 VELMORA_SITE_VERSION)
set(VELMORA_SITE_FILES "[${names}]")
configure_file("${PAGE}/sw.js.in" "${SITE}/sw.js" @ONLY)

file(REMOVE "${ZIP}")
file(GLOB_RECURSE entries RELATIVE "${SITE}" "${SITE}/*")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip ${entries}
    WORKING_DIRECTORY "${SITE}" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "could not write ${ZIP}")
endif()
