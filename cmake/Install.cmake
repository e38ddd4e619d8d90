# cmake --install: each format where hosts look for it under the prefix, in
# components the packages pick from (vst2, vst3, clap, lv2, manual).
#   Linux, prefix /usr (the package) or /usr/local: lib/vst, lib/vst3,
#     lib/clap, lib/lv2, and share/doc/parfelle.
#     The VST3 preset files go to share/vst3/presets.
#   Windows, prefix "C:\Program Files\Common Files" (or its (x86) twin):
#     VST3 and CLAP are the folders hosts search there; VST2 is only a
#     suggestion, since VST 2.4 hosts each keep a folder of their own. The
#     VST3 preset files go to "VST3 Presets", whose place is %PROGRAMDATA%.
if(WIN32)
    set(vst2_dir VST2)
    set(vst3_dir VST3)
    set(clap_dir CLAP)
    set(doc_dir Documentation)
    set(vst3_presets_dir "VST3 Presets")
else()
    set(vst2_dir lib/vst)
    set(vst3_dir lib/vst3)
    set(clap_dir lib/clap)
    set(lv2_dir lib/lv2)
    set(doc_dir share/doc/parfelle)
    set(vst3_presets_dir share/vst3/presets)
endif()

install(TARGETS Parfelle LIBRARY DESTINATION ${vst2_dir} COMPONENT vst2)

get_target_property(vst3_module_dir ParfelleVst3 LIBRARY_OUTPUT_DIRECTORY)
cmake_path(GET PARFELLE_VST3_BUNDLE PARENT_PATH vst3_parent)
file(RELATIVE_PATH vst3_module_dir ${vst3_parent} ${vst3_module_dir})
install(TARGETS ParfelleVst3 LIBRARY DESTINATION ${vst3_dir}/${vst3_module_dir} COMPONENT vst3)
install(DIRECTORY ${PARFELLE_VST3_BUNDLE}/Contents/Resources DESTINATION ${vst3_dir}/Parfelle.vst3/Contents
        COMPONENT vst3)

install(DIRECTORY ${PARFELLE_VST3_PRESETS}/ DESTINATION ${vst3_presets_dir} COMPONENT vst3
        FILES_MATCHING PATTERN "*.vstpreset")

install(TARGETS ParfelleClap LIBRARY DESTINATION ${clap_dir} COMPONENT clap)

if(TARGET ParfelleLv2)
    install(TARGETS ParfelleLv2 LIBRARY DESTINATION ${lv2_dir}/Parfelle.lv2 COMPONENT lv2)
    install(DIRECTORY ${PARFELLE_LV2_BUNDLE}/ DESTINATION ${lv2_dir}/Parfelle.lv2 COMPONENT lv2
            FILES_MATCHING PATTERN "*.ttl")
endif()

install(FILES ${CMAKE_SOURCE_DIR}/docs/MANUAL.md DESTINATION ${doc_dir} COMPONENT manual)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${doc_dir} COMPONENT manual)
