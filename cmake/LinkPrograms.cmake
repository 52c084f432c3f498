# Puts each of PROGRAMS (full paths) into FOLDER as a hard link, or a copy where the file system
# takes no hard link. Not a symbolic link: a program finds its companions in the folder it runs
# from, and one started through a symbolic link runs from the folder the link points into.
foreach(program IN LISTS PROGRAMS)
    get_filename_component(name ${program} NAME)
    file(REMOVE ${FOLDER}/${name})
    file(CREATE_LINK ${program} ${FOLDER}/${name} COPY_ON_ERROR)
endforeach()
