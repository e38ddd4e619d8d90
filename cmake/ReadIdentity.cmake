# read_text(HEADER NAME OUT): the string constant NAME = "..." of a C++
# header, for build scripts that must say what the code says (each such
# constant stands on one line).
function(read_text header name out)
    file(STRINGS ${header} line REGEX "${name} = \"[^\"]*\"")
    string(REGEX REPLACE ".*${name} = \"([^\"]*)\".*" "\\1" value "${line}")
    if(value STREQUAL "")
        message(FATAL_ERROR "${name} not found in ${header}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
