#!/usr/bin/env bash
# Prints the notices of the libraries the Windows modules carry inside them
# (linked statically: zlib, libpng, FreeType, FTGL, GLEW), from the copyright
# files of Debian's packages of the same sources on the build machine.
set -euo pipefail
echo "The Windows plug-ins include the following libraries, each under its own licence."
for entry in "zlib:zlib1g" "libpng:libpng16-16" "FreeType:libfreetype6" "FTGL:libftgl2" "GLEW:libglew2.2"; do
    library=${entry%%:*} package=${entry#*:}
    file=/usr/share/doc/$package/copyright
    [ -f "$file" ] || { echo "third-party-notices.sh: $file is missing (Debian's package $package)" >&2; exit 1; }
    printf '\n\n==== %s ====\n\n' "$library"
    cat "$file"
done
