# cmake -DPROGRAM=<program file> -DMAIN_BUNDLE=<dir> [-DBASE=<dir>] -P record_main_bundle.cmake
# Writes "<program>.main-bundle" beside the program: the main bundle's
# directory relative to the program's, where the SDK looks for it when
# SDK_MAIN_BUNDLE is not set (platform/foundation/bundle.h). A relative
# MAIN_BUNDLE is taken from BASE. Installed with the program, the record
# keeps working as long as the bundle keeps its place beside it.
if(NOT IS_ABSOLUTE "${MAIN_BUNDLE}")
  set(MAIN_BUNDLE "${BASE}/${MAIN_BUNDLE}")
endif()
get_filename_component(programDirectory "${PROGRAM}" DIRECTORY)
file(RELATIVE_PATH relative "${programDirectory}" "${MAIN_BUNDLE}")
if(relative STREQUAL "")
  set(relative ".")
endif()
file(WRITE "${PROGRAM}.main-bundle" "${relative}\n")
