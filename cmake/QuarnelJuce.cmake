# JUCE's modules (Debian's juce-modules-source 7.0.5), found and compiled once into qrn_juce for the
# interface, the plug-in and their tests. Included from the top CMakeLists.txt in builds with JUCE.

find_package(JUCE CONFIG REQUIRED)

# qrn_juce: JUCE's modules compiled once, headless, and shared by qrn_ui, the plug-in and the test
# programs. The module targets are interface libraries that add their sources to whoever links
# them, so they are linked PRIVATE here and only their include paths and definitions are passed
# on: a consumer that linked a juce:: module itself would compile it a second time. The plug-in
# wrapper (juce_audio_plugin_client) is not in here; juce_add_plugin adds its sources to the
# plug-in's own target, against this same configuration. Plug-in hosting stays off (JUCE's default:
# every JUCE_PLUGINHOST_* is 0 unless defined), so that the plug-in carries no host; it is left
# undefined here so that the host-side test, which links this library, can compile
# juce_audio_processors once more with VST3 and LV2 hosting on against the same configuration.
#
# The ThreadSanitizer tree builds only the threading tests, whose interface's and processor's programs
# reach neither the audio devices, the audio files nor the audio utilities (only the Standalone's
# window does): it compiles JUCE without those three modules.
add_library(qrn_juce STATIC)
set(qrn_juce_modules
  juce_core juce_events juce_data_structures
  juce_graphics juce_gui_basics juce_gui_extra
  juce_audio_basics juce_audio_processors)
if(NOT QRN_TSAN)
  list(APPEND qrn_juce_modules juce_audio_devices juce_audio_formats juce_audio_utils)
endif()
list(TRANSFORM qrn_juce_modules PREPEND juce::)
target_link_libraries(qrn_juce
  PRIVATE
    ${qrn_juce_modules}
    # Debian's JUCE decodes images with the system's libpng and libjpeg.
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(qrn_juce
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=0
    JUCE_USE_CAMERA=0
    JUCE_USE_CDREADER=0
    JUCE_USE_CDBURNER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    # JACK for the Standalone's audio settings: the library is opened at run time, so a machine
    # without JACK still starts on ALSA.
    JUCE_JACK=1
    # The project is distributed under GPL-3.0-or-later (LICENSE), under which JUCE lets the
    # vendor splash over the editor be turned off.
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
  INTERFACE
    $<TARGET_PROPERTY:qrn_juce,COMPILE_DEFINITIONS>)
target_include_directories(qrn_juce INTERFACE $<TARGET_PROPERTY:qrn_juce,INCLUDE_DIRECTORIES>)
set_property(TARGET qrn_juce PROPERTY
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES $<TARGET_PROPERTY:qrn_juce,INCLUDE_DIRECTORIES>)
target_compile_features(qrn_juce PUBLIC cxx_std_20)
# JUCE's own sources are not held to the project's warning flags, and its headers come in as
# system headers so that the project's targets stay -Wall -Wextra clean.
set_target_properties(qrn_juce PROPERTIES
  VISIBILITY_INLINES_HIDDEN ON
  CXX_VISIBILITY_PRESET hidden
  C_VISIBILITY_PRESET hidden)
