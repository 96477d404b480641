# Read by ctest after the tests were discovered: the video tests put windows on the one shared X server.
if(music_video_tests_TESTS)
  set_tests_properties(${music_video_tests_TESTS} PROPERTIES RESOURCE_LOCK xserver)
endif()
