# The system libraries behind the SDK's libraries, as imported targets under
# one name each. The build includes this file, and so does the installed
# package configuration (VelmoraSDKConfig.cmake): the exported static
# libraries name these targets among their links, so a game's project makes
# them again under the same names.
#
# VELMORA_SDK_DEPENDENCY_MODE is REQUIRED in the build; the package
# configuration sets it to QUIET and reports what is missing itself.
# VELMORA_SDK_DESKTOP_SHELL (on in the build) adds the desktop shell's
# libraries; the package configuration turns it on only for a game that asks
# for the desktop_shell component.
if(NOT DEFINED VELMORA_SDK_DEPENDENCY_MODE)
  set(VELMORA_SDK_DEPENDENCY_MODE REQUIRED)
endif()
if(NOT DEFINED VELMORA_SDK_DESKTOP_SHELL)
  set(VELMORA_SDK_DESKTOP_SHELL ON)
endif()
set(VELMORA_SDK_MISSING_DEPENDENCIES "")
set(VELMORA_SDK_MISSING_DESKTOP_SHELL_DEPENDENCIES "")
set(VELMORA_SDK_MISSING_LIST VELMORA_SDK_MISSING_DEPENDENCIES)

# velmora_sdk_dependency(<prefix> <pkg-config modules...>) makes
# PkgConfig::<prefix>; what is missing goes to the list VELMORA_SDK_MISSING_LIST
# names.
macro(velmora_sdk_dependency prefix)
  if(NOT TARGET PkgConfig::${prefix})
    pkg_check_modules(${prefix} ${VELMORA_SDK_DEPENDENCY_MODE} IMPORTED_TARGET GLOBAL ${ARGN})
    if(NOT ${prefix}_FOUND)
      list(APPEND ${VELMORA_SDK_MISSING_LIST} ${ARGN})
    endif()
  endif()
endmacro()

# platform_foundation: property lists, HTTP, locale and text (ICU also gives
# platform_ui the bidirectional class of characters).
velmora_sdk_dependency(PLIST libplist-2.0)
velmora_sdk_dependency(CURL libcurl)
velmora_sdk_dependency(ICU icu-uc icu-i18n)
# platform_crypto and platform_security.
velmora_sdk_dependency(LIBCRYPTO libcrypto)
velmora_sdk_dependency(LIBSECRET libsecret-1)
# platform_ui: text measurement (also platform_render's drawing) and images.
velmora_sdk_dependency(PANGOCAIRO pangocairo cairo)
velmora_sdk_dependency(STB stb)
# platform_web_webkit: the WebKitGTK engine.
velmora_sdk_dependency(WEBKIT_GTK webkit2gtk-4.1)

# platform_render, the desktop_shell component: the window (SDL2) and the
# screenshots (libpng).
if(VELMORA_SDK_DESKTOP_SHELL)
  set(VELMORA_SDK_MISSING_LIST VELMORA_SDK_MISSING_DESKTOP_SHELL_DEPENDENCIES)
  velmora_sdk_dependency(RENDER_SDL2 sdl2)
  velmora_sdk_dependency(RENDER_PNG libpng)
  set(VELMORA_SDK_MISSING_LIST VELMORA_SDK_MISSING_DEPENDENCIES)
endif()
