# velmora_sdk_add_resources(<target> [MAIN_BUNDLE <dir>] [SERVICE_URL <url>])
#
# The resource step of a game: after each build of <target>, copies the SDK's
# resource bundle KQBundle.bundle into the game's main bundle, where the SDK
# looks for its texts, images and style list.
#   MAIN_BUNDLE  the main bundle's directory (relative: to the current build
#                directory); by default "resources" beside the program, where
#                the SDK looks when nothing names another. Another directory
#                is recorded in "<program>.main-bundle" beside the program,
#                relative to it, where the SDK finds it without any variable
#                (install the record with the program, and the bundle at the
#                same place relative to it). SDK_MAIN_BUNDLE, when set,
#                still comes first.
#   SERVICE_URL  the account service's base URL, written as "mainurl" into
#                the copy's ColorStyle.plist (the address is configuration of
#                the resource bundle); by default the bundle's own.
# The game's own files of its main bundle (Info.plist, and events.csv or
# StoreKitConfiguration.plist when it has them) are the game's to put there.
set_property(GLOBAL PROPERTY VELMORA_SDK_RESOURCE_BUNDLE "${VelmoraSDK_RESOURCE_BUNDLE}")
set_property(GLOBAL PROPERTY VELMORA_SDK_SET_MAIN_URL "${CMAKE_CURRENT_LIST_DIR}/set_main_url.cmake")
set_property(GLOBAL PROPERTY VELMORA_SDK_RECORD_MAIN_BUNDLE
  "${CMAKE_CURRENT_LIST_DIR}/record_main_bundle.cmake")

function(velmora_sdk_add_resources target)
  cmake_parse_arguments(R "" "MAIN_BUNDLE;SERVICE_URL" "" ${ARGN})
  if(R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_sdk_add_resources: unknown arguments ${R_UNPARSED_ARGUMENTS}")
  endif()
  get_property(bundle GLOBAL PROPERTY VELMORA_SDK_RESOURCE_BUNDLE)
  get_property(setMainUrl GLOBAL PROPERTY VELMORA_SDK_SET_MAIN_URL)
  get_property(recordMainBundle GLOBAL PROPERTY VELMORA_SDK_RECORD_MAIN_BUNDLE)
  set(record "$<TARGET_FILE:${target}>.main-bundle")
  if(R_MAIN_BUNDLE)
    set(commands COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:${target}>"
                         "-DMAIN_BUNDLE=${R_MAIN_BUNDLE}" "-DBASE=${CMAKE_CURRENT_BINARY_DIR}"
                         -P "${recordMainBundle}")
  else()
    set(R_MAIN_BUNDLE "$<TARGET_FILE_DIR:${target}>/resources")
    set(commands COMMAND ${CMAKE_COMMAND} -E rm -f "${record}")
  endif()
  set(copy "${R_MAIN_BUNDLE}/KQBundle.bundle")
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E rm -rf "${copy}"
                       COMMAND ${CMAKE_COMMAND} -E copy_directory "${bundle}" "${copy}")
  if(R_SERVICE_URL)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} "-DSTYLE_LIST=${copy}/ColorStyle.plist"
                                 "-DMAIN_URL=${R_SERVICE_URL}" -P "${setMainUrl}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD ${commands}
    COMMENT "KQBundle.bundle into the main bundle of ${target}"
    VERBATIM)
endfunction()
