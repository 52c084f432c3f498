# OpenCV 4 from Debian's packages, which ship no CMake or pkg-config files without the GUI
# module. The headers are a SYSTEM folder: OpenCV's own headers warn under C++20.
find_path(OPENCV_INCLUDE_DIR opencv2/videoio.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc videoio)
    find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
    add_library(orvex_opencv_${module} INTERFACE IMPORTED)
    target_include_directories(orvex_opencv_${module} SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
    target_link_libraries(orvex_opencv_${module} INTERFACE ${OPENCV_${module}_LIBRARY})
endforeach()
