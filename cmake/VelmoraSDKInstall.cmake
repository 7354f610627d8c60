# cmake --install puts the SDK in a prefix for a game's own CMake project:
#   lib/                    the SDK's static libraries (one per layer)
#   include/                sdk/include and the platform headers it needs
#                           (sdk/include/platform_headers.txt)
#   share/VelmoraSDK/       KQBundle.bundle, the SDK's resource bundle
#   lib/cmake/VelmoraSDK/   the package configuration:
#     find_package(VelmoraSDK CONFIG REQUIRED)
#     target_link_libraries(game PRIVATE VelmoraSDK::sdk)
#     velmora_sdk_add_resources(game)   # KQBundle.bundle into the main bundle
# Two install components: "sdk" (the above) and "desktop_shell", what a game
# needs to show the SDK's screens in a desktop window as host_test_app does:
# the desktop shell's library (platform_render, VelmoraSDK::desktop_shell;
# SDL2 and libpng) with its headers, the simulator's and the Pango text
# measurer's (kind desktop_shell of sdk/include/platform_headers.txt):
#     find_package(VelmoraSDK CONFIG REQUIRED COMPONENTS desktop_shell)
#     target_link_libraries(game PRIVATE VelmoraSDK::sdk VelmoraSDK::desktop_shell)
# The libraries stay static, as in the build: one link of the game's program
# takes only what it uses, and nothing of the SDK is loaded at run time.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(VELMORA_SDK_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VelmoraSDK)
set(VELMORA_SDK_RESOURCE_DIR ${CMAKE_INSTALL_DATADIR}/VelmoraSDK)

# Every library that VelmoraSDK::sdk links, in layer order; the web engine's
# library too, for a game that shows real pages.
set(VELMORA_SDK_EXPORTED_TARGETS
  sdk_include_root
  platform_foundation platform_crypto platform_security platform_app platform_services
  platform_storekit platform_ui platform_widgets platform_web platform_web_webkit
  sdk_core sdk_ui sdk_purchases sdk_account_screens sdk_user_center sdk_wiring
  velmora_sdk)
set_target_properties(sdk_include_root PROPERTIES EXPORT_NAME include_root)

# The sanitizer builds' libraries need the sanitizers' run-time in the game's
# link as well.
if(SDK_SANITIZE)
  target_link_options(velmora_sdk INTERFACE
    "$<INSTALL_INTERFACE:-fsanitize=address,undefined>")
endif()
if(SDK_TSAN)
  target_link_options(velmora_sdk INTERFACE "$<INSTALL_INTERFACE:-fsanitize=thread>")
endif()

install(TARGETS ${VELMORA_SDK_EXPORTED_TARGETS}
  EXPORT VelmoraSDKTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk)
install(EXPORT VelmoraSDKTargets
  NAMESPACE VelmoraSDK::
  DESTINATION ${VELMORA_SDK_CONFIG_DIR}
  COMPONENT sdk)

# The desktop shell in an export set of its own, loaded only for a game that
# asks for the component (it links the libraries above).
set_target_properties(platform_render PROPERTIES EXPORT_NAME desktop_shell)
install(TARGETS platform_render
  EXPORT VelmoraSDKDesktopShellTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT desktop_shell)
install(EXPORT VelmoraSDKDesktopShellTargets
  NAMESPACE VelmoraSDK::
  DESTINATION ${VELMORA_SDK_CONFIG_DIR}
  COMPONENT desktop_shell)

# The SDK's own resource bundle only: Info.plist, StoreKitConfiguration.plist
# and events.csv belong to the game's main bundle.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/KQBundle.bundle
  DESTINATION ${VELMORA_SDK_RESOURCE_DIR}
  COMPONENT sdk)

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/VelmoraSDKConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelmoraSDKConfig.cmake
  INSTALL_DESTINATION ${VELMORA_SDK_CONFIG_DIR}
  PATH_VARS VELMORA_SDK_RESOURCE_DIR)
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/VelmoraSDKConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/VelmoraSDKConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VelmoraSDKConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/VelmoraSDKDependencies.cmake
  ${CMAKE_CURRENT_LIST_DIR}/VelmoraSDKResources.cmake
  ${CMAKE_CURRENT_LIST_DIR}/set_main_url.cmake
  ${CMAKE_CURRENT_LIST_DIR}/record_main_bundle.cmake
  DESTINATION ${VELMORA_SDK_CONFIG_DIR}
  COMPONENT sdk)
