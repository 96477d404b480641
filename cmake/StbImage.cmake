# aq_use_stb_image(<source>...): compiles the sources against the system's stb_image (Debian's libstb-dev, a
# header-only library, so a cross build uses the same headers from /usr/include).
#
# The system's stb_image shifts a zero by 32 bits or more once a corrupt JPEG scan has run out of data
# (undefined behaviour, although the value shifted is always zero then). The sources compile against a copy
# of the system header, made in the calling folder's build folder, with that one shift guarded; a header
# without that line (another version) is used as it is. stb_image_resize.h and stb_image_write.h come along
# from the same folder.
function(aq_use_stb_image)
  find_file(AQ_STB_IMAGE_HEADER stb/stb_image.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(stb_folder ${AQ_STB_IMAGE_HEADER} DIRECTORY)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${include}/stb)
  file(READ ${AQ_STB_IMAGE_HEADER} stb_image)
  set(shift "j->code_buffer |= b << (24 - j->code_bits);")
  string(REPLACE "${shift}" "if (j->code_bits > -8) ${shift}" stb_image "${stb_image}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/stb_image.h.new "${stb_image}")
  file(COPY_FILE ${CMAKE_CURRENT_BINARY_DIR}/stb_image.h.new ${include}/stb/stb_image.h ONLY_IF_DIFFERENT)
  foreach(header stb_image_resize.h stb_image_write.h)
    file(COPY_FILE ${stb_folder}/${header} ${include}/stb/${header} ONLY_IF_DIFFERENT)
  endforeach()
  # A system folder, as /usr/include is: stb's own warnings are not ours. It is searched before /usr/include.
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-isystem;${include}")
endfunction()
