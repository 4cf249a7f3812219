# Included by the stand-alone benchmark projects under bench/, right after
# their project(): the program's core (and its forms when AMBRELO_GUI is ON)
# built as it ships, optimised, with the project's warnings.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

get_filename_component(AMBRELO_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
# The project's folders name their include root and helpers after it.
set(PROJECT_SOURCE_DIR ${AMBRELO_ROOT})
set(AMBRELO_TESTS OFF)
include(${AMBRELO_ROOT}/cmake/Warnings.cmake)
include(${AMBRELO_ROOT}/cmake/Dependencies.cmake)
add_subdirectory(${AMBRELO_ROOT}/src/core core)
if(AMBRELO_GUI)
  add_subdirectory(${AMBRELO_ROOT}/src/gui gui)
endif()
