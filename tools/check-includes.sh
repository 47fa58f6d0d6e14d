#!/usr/bin/env bash
# Fails when an #include crosses the layers: a program folder includes
# another program's header, or platform/, common/ or formats/ includes a
# layer above it. Each program folder (any top-level folder with a
# CMakeLists.txt that is not a layer or a tool folder) may include its own
# files, formats/, common/ and platform/; formats/ may include common/ and
# platform/; common/ only platform/; platform/ only itself. Test sources
# (*_test.cc) may also include tests/support/.
#   bash tools/check-includes.sh [SOURCE_DIR]
set -u
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top" || exit 2

# The folders that are neither a layer nor a program.
not_programs=" tests tools bench fuzz examples man packaging "

allowed_for() {
  case $1 in
    platform) echo "platform" ;;
    common) echo "common platform" ;;
    formats) echo "formats common platform" ;;
    *) echo "$1 formats common platform" ;;
  esac
}

status=0
for dir in */; do
  dir=${dir%/}
  [ -f "$dir/CMakeLists.txt" ] || continue
  case "$not_programs" in *" $dir "*) continue ;; esac
  allowed=$(allowed_for "$dir")
  while IFS= read -r -d '' file; do
    while IFS= read -r hit; do
      line=${hit%%:*}
      target=${hit#*\"}
      target=${target%%\"*}
      folder=${target%%/*}
      [ "$folder" = "$target" ] && continue  # no folder: a header beside the file
      ok=0
      for a in $allowed; do [ "$folder" = "$a" ] && ok=1; done
      case $file in *_test.cc) [ "${target#tests/support/}" != "$target" ] && ok=1 ;; esac
      if [ "$ok" = 0 ]; then
        echo "$file:$line: includes $target, which $dir/ may not use"
        status=1
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
  done < <(find "$dir" \( -name '*.h' -o -name '*.cc' \) -print0)
done
[ "$status" = 0 ] && echo "includes: every folder uses only its own files and the layers below it"
exit "$status"
