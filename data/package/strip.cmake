# Run by cpack before it packs (CPACK_PRE_BUILD_SCRIPTS): the executables
# of the staged tree stripped as Debian strips them, without the notes and
# the compiler's .comment section that a plain strip leaves.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(NOT IS_SYMLINK ${file})
        file(READ ${file} magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46")
            execute_process(COMMAND ${CPACK_TRAILS_STRIP} --remove-section=.comment --remove-section=.note
                                    --strip-unneeded ${file} COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endif()
endforeach()
