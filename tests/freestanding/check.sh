#!/usr/bin/env bash
# The logic above platform/ stays freestanding, so that it can also be built
# for real-mode DOS: it includes no library header beyond <cstdint> and
# <cstddef>, and its compiled code calls no heap, exception or RTTI support.
set -u
src=$1
shift
status=0
for dir in screen runtime picklist content menu converter; do
  hits=$(grep -rnE '^\s*#\s*include\s*<' "$src/$dir" --include='*.h' --include='*.cpp' | grep -vE '<(cstdint|cstddef)>')
  if [ -n "$hits" ]; then
    echo "library headers in $dir/:"
    echo "$hits"
    status=1
  fi
done
forbidden='^(malloc|calloc|realloc|free|_Zn[wa][mj].*|_Zd[la]Pv.*|__cxa_throw|__cxa_allocate_exception|__cxa_begin_catch|__dynamic_cast|__gxx_personality_v0|_ZTI.*|_ZNSt.*|_ZSt.*)$'
for lib in "$@"; do
  [ -f "$lib" ] || continue
  bad=$(nm -u "$lib" | awk '{print $NF}' | grep -E "$forbidden" | sort -u)
  if [ -n "$bad" ]; then
    echo "$(basename "$lib") calls library support it must not use:"
    echo "$bad"
    status=1
  fi
done
[ $status -eq 0 ] && echo "freestanding: screen, runtime, picklist, content, menu and converter are clean"
exit $status
