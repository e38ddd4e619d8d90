# Writes the bundle's Contents/Resources/moduleinfo.json from the same lines
# the factory is compiled from (effect/ParfelleIdentity.h, vst3/Vst3Identity.h)
# and the project's version, so hosts that read the file instead of loading
# the module see what the factory would answer. A script rather than a
# program, so cross builds write it too.
#   cmake -DIDENTITY=... -DVST3_IDENTITY=... -DVERSION=x.y.z -DOUTPUT=... -P ModuleInfo.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ReadIdentity.cmake)

read_text(${IDENTITY} kParfelleName name)
read_text(${IDENTITY} kParfelleVendor vendor)
read_text(${IDENTITY} kParfelleVendorAddress url)
read_text(${VST3_IDENTITY} kSubCategories subcategories)
read_text(${VST3_IDENTITY} kSdkVersion sdk)

file(STRINGS ${VST3_IDENTITY} line REGEX "kClassId\\[4\\] = ")
string(REGEX MATCHALL "0x[0-9A-Fa-f]+" words "${line}")
list(LENGTH words count)
if(NOT count EQUAL 4)
    message(FATAL_ERROR "kClassId not found in ${VST3_IDENTITY}")
endif()
set(cid "")
foreach(word IN LISTS words)
    string(SUBSTRING "${word}" 2 -1 digits)
    string(TOUPPER "${digits}" digits)
    string(LENGTH "${digits}" length)
    while(length LESS 8)
        set(digits "0${digits}")
        math(EXPR length "${length} + 1")
    endwhile()
    string(APPEND cid "${digits}")
endforeach()

string(REPLACE "|" "\", \"" subcategory_list "${subcategories}")
file(WRITE ${OUTPUT} "{
  \"Name\": \"${name}\",
  \"Version\": \"${VERSION}\",
  \"Factory Info\": {
    \"Vendor\": \"${vendor}\",
    \"URL\": \"${url}\",
    \"E-Mail\": \"\",
    \"Flags\": {
      \"Unicode\": true,
      \"Classes Discardable\": false,
      \"Component Non Discardable\": false
    }
  },
  \"Compatibility\": [],
  \"Classes\": [
    {
      \"CID\": \"${cid}\",
      \"Category\": \"Audio Module Class\",
      \"Name\": \"${name}\",
      \"Vendor\": \"${vendor}\",
      \"Version\": \"${VERSION}\",
      \"SDKVersion\": \"${sdk}\",
      \"Sub Categories\": [\"${subcategory_list}\"],
      \"Class Flags\": 0,
      \"Cardinality\": 2147483647,
      \"Snapshots\": []
    }
  ]
}
")
