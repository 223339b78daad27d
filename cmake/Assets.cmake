# The packaged build: `assets` beside the executables. The committed assets are
# copied; the font comes from a Debian package and the pose model bundle from the
# setup script, which writes it into the build's assets folder itself.
set(WOBBLIX_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(WOBBLIX_FONT_SOURCE "" CACHE FILEPATH "TrueType file installed as assets/font.ttf")

add_custom_target(wobblix_assets ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WOBBLIX_ASSET_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${WOBBLIX_ASSET_DIR}
  COMMENT "Copying assets beside the executable")
if(WOBBLIX_FONT_SOURCE)
  add_custom_command(TARGET wobblix_assets POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${WOBBLIX_FONT_SOURCE} ${WOBBLIX_ASSET_DIR}/font.ttf)
endif()
