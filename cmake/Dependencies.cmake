find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf SDL2_mixer)
# Pictures are decoded with libpng directly; SDL_image only loads them the old
# way in the tests that compare the two.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
if(WOBBLIX_BUILD_TESTS)
  pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
endif()

# Debian's light OpenCV packages ship no CMake config: find the pieces by hand.
find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
set(_opencv_modules core imgproc imgcodecs videoio)
add_library(opencv INTERFACE)
target_include_directories(opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIR})
foreach(m IN LISTS _opencv_modules)
  find_library(OpenCV_${m}_LIB opencv_${m} REQUIRED)
  target_link_libraries(opencv INTERFACE ${OpenCV_${m}_LIB})
endforeach()

find_package(Threads REQUIRED)
