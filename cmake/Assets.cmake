# The packaged build: `assets` beside the executables. The committed assets are
# copied; the font comes from a Debian package and the pose model bundle from the
# setup script, which writes it into the build's assets folder itself.
set(WOBBLIX_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)

# The title font: a bubbly display face (fonts-cherrybomb, SIL Open Font
# Licence), with two plainer fallbacks so a build never lacks a font.
find_file(WOBBLIX_FONT_SOURCE
  NAMES CherryBomb-Regular.otf ComicNeue-Bold.otf DejaVuSans-Bold.ttf
  PATHS /usr/share/fonts /usr/local/share/fonts
  PATH_SUFFIXES opentype/cherrybomb opentype/comic-neue truetype/dejavu
  DOC "Font file installed as assets/font.ttf")
set(_font_licenses
  "CherryBomb-Regular.otf=/usr/share/doc/fonts-cherrybomb/copyright"
  "ComicNeue-Bold.otf=/usr/share/doc/fonts-comic-neue/copyright"
  "DejaVuSans-Bold.ttf=/usr/share/doc/fonts-dejavu-core/copyright")
set(_font_license "")
if(WOBBLIX_FONT_SOURCE)
  get_filename_component(_font_name ${WOBBLIX_FONT_SOURCE} NAME)
  foreach(entry IN LISTS _font_licenses)
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 name)
    list(GET pair 1 file)
    if(name STREQUAL _font_name AND EXISTS ${file})
      set(_font_license ${file})
    endif()
  endforeach()
endif()
set(WOBBLIX_FONT_LICENSE "${_font_license}" CACHE FILEPATH "Licence text installed as assets/font.LICENSE")

add_custom_target(wobblix_assets ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WOBBLIX_ASSET_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${WOBBLIX_ASSET_DIR}
  COMMENT "Copying assets beside the executable")
if(WOBBLIX_FONT_SOURCE)
  message(STATUS "Font: ${WOBBLIX_FONT_SOURCE}")
  add_custom_command(TARGET wobblix_assets POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WOBBLIX_FONT_SOURCE} ${WOBBLIX_ASSET_DIR}/font.ttf)
else()
  message(WARNING "No font found for assets/font.ttf: install fonts-cherrybomb "
                  "(scripts/install_deps.sh) or set WOBBLIX_FONT_SOURCE")
endif()
if(WOBBLIX_FONT_LICENSE)
  add_custom_command(TARGET wobblix_assets POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WOBBLIX_FONT_LICENSE} ${WOBBLIX_ASSET_DIR}/font.LICENSE)
endif()
