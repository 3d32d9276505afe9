# The DOS build for its users: build-dos/trails-dos.zip and a 1.44 MB
# floppy image, build-dos/trails-dos.img (FAT12, made with mtools), each
# holding the programs, their pictures and README.TXT (DOS line ends); and
# build-dos/dosbox.conf, the settings ./run dos PROGRAM starts DOSBox with.
configure_file(${CMAKE_CURRENT_LIST_DIR}/readme.txt ${CMAKE_BINARY_DIR}/README.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dosbox.conf ${CMAKE_BINARY_DIR}/dosbox.conf COPYONLY)

set(diskfiles)
foreach(prog IN LISTS TRAILS_PROGRAMS)
    list(APPEND diskfiles $<TARGET_FILE:${prog}>)
    get_property(pictures GLOBAL PROPERTY TRAILS_PICTURES_${prog})
    foreach(pic IN LISTS pictures)
        get_filename_component(name ${pic} NAME)
        string(TOUPPER ${name} name)
        list(APPEND diskfiles ${CMAKE_BINARY_DIR}/${name})
    endforeach()
endforeach()
list(APPEND diskfiles ${CMAKE_BINARY_DIR}/README.TXT)

find_program(DOS_ZIP zip)
find_program(DOS_MFORMAT mformat)
find_program(DOS_MCOPY mcopy)
if(NOT DOS_ZIP OR NOT DOS_MFORMAT OR NOT DOS_MCOPY)
    message(WARNING "zip or mtools is missing: the DOS build makes no trails-dos.zip or floppy image")
    return()
endif()
set(zip ${CMAKE_BINARY_DIR}/trails-dos.zip)
set(image ${CMAKE_BINARY_DIR}/trails-dos.img)
add_custom_command(
    OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    COMMAND ${DOS_ZIP} -q -j -X ${zip} ${diskfiles}
    DEPENDS ${diskfiles} ${TRAILS_PROGRAMS}
    COMMENT "trails-dos.zip")
# A fixed volume serial number; 8.3 names only, no long-name entries.
add_custom_command(
    OUTPUT ${image}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${image}
    COMMAND ${DOS_MFORMAT} -C -i ${image} -f 1440 -v TRAILS -N 7a115d05 ::
    COMMAND ${CMAKE_COMMAND} -E env MTOOLS_NO_VFAT=1 ${DOS_MCOPY} -i ${image} ${diskfiles} ::
    DEPENDS ${diskfiles} ${TRAILS_PROGRAMS}
    COMMENT "trails-dos.img, a 1.44 MB floppy")
add_custom_target(dosdisk ALL DEPENDS ${zip} ${image})
