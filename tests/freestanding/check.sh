#!/usr/bin/env bash
# check.sh SOURCE_DIR WORK_DIR [LIBRARY...]
#
# The logic above platform/ stays freestanding, so that the same sources
# build for real-mode DOS:
# 1. it includes no library header beyond <cstdint> and <cstddef>;
# 2. every logic source compiles with -ffreestanding -fno-exceptions
#    -fno-rtti -nostdinc++ for -m16 with the DOS capacities;
# 3. each program's objects, linked together with no library, leave only
#    platform operations (platform/platform.h) and the compiler's memory
#    routines undefined;
# 4. the deepest call chain from each program's entry, summed from the
#    compiler's per-function stack use, fits the DOS stack: 3,072 bytes for
#    the menu and 4,096 for the converter, the DOS platform's own frames
#    included where platform/dos is there. The figures with the POSIX
#    capacities are reported beside them;
# 5. the host build's libraries call no heap, exception or RTTI support.
set -u
src=$1
work=$2
shift 2
status=0
logic_dirs=(screen archive picklist outside menu converter)
menu_dirs=(screen archive picklist outside menu)
converter_dirs=(screen archive outside converter)

for dir in "${logic_dirs[@]}"; do
  [ -d "$src/$dir" ] || continue
  # archive/zlib_crc is the Linux side of the wide CRC, which no DOS
  # program builds.
  hits=$(grep -rnE '^\s*#\s*include\s*<' "$src/$dir" --include='*.h' --include='*.cpp' --exclude-dir=zlib_crc |
    grep -vE '<(cstdint|cstddef)>')
  if [ -n "$hits" ]; then
    echo "library headers in $dir/:"
    echo "$hits"
    status=1
  fi
done

# Two wrapper headers: <cstdint> and <cstddef> from the compiler's own
# freestanding C headers, as a DOS build has them.
include=$work/include
mkdir -p "$include"
printf '#pragma once\n#include <stdint.h>\n' > "$include/cstdint"
printf '#pragma once\n#include <stddef.h>\n' > "$include/cstddef"

common=(-std=c++20 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdinc++ -isystem "$include" -I "$src"
  -fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics -fno-pic -ffunction-sections -fdata-sections -fcallgraph-info=su
  -Wall -Wextra -Werror -DFWY_VERSION="\"$(sed -n 's/^project(FWYMenu VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")\"")
dos_flags=(-m16 -march=i386 "${common[@]}" -I "$src/platform/dos")
posix_flags=("${common[@]}" -I "$src/platform/posix")

# compile VARIANT FLAGS... -- SOURCES...: objects and call graphs in
# $work/VARIANT, named after the source's path.
compile() {
  local variant=$1
  shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$work/$variant"
  local failed=0 s o
  for s in "$@"; do
    o=$work/$variant/$(echo "${s#$src/}" | tr / _).o
    (cd "$work/$variant" && g++ "${flags[@]}" -c "$s" -o "$o") &
  done
  for s in "$@"; do wait -n || failed=1; done
  return $failed
}

sources() { local d; for d in "$@"; do [ -d "$src/$d" ] && ls "$src/$d"/*.cpp; done; }
objects() {  # variant dir-or-source...: the objects of those folders and sources
  local variant=$1 d
  shift
  for d in "$@"; do
    case $d in
      *.cpp) ls "$work/$variant/$(echo "$d" | tr / _).o" 2>/dev/null ;;
      *) ls "$work/$variant/${d}_"*.o 2>/dev/null ;;
    esac
  done
}

rm -rf "$work/dos" "$work/posix" "$work/platform"
mapfile -t logic < <(sources "${logic_dirs[@]}")
compile dos "${dos_flags[@]}" -- "${logic[@]}" || { echo "the logic does not compile freestanding for -m16"; status=1; }
compile posix "${posix_flags[@]}" -- "${logic[@]}" || { echo "the logic does not compile freestanding"; status=1; }
platform_dos=()
if [ -d "$src/platform/dos" ]; then
  # As the DOS build has it: the DOS services, and the date decoding
  # shared with POSIX.
  mapfile -t platform_dos < <(ls "$src/platform/dos"/*.cpp "$src/platform/posix_files/file_time.cpp")
  compile platform "${dos_flags[@]}" -- "${platform_dos[@]}" || { echo "platform/dos does not compile"; status=1; }
fi

# What a program may leave undefined: the platform's operations and the
# memory routines the compiler may call.
operations=$(grep -oE '\b[A-Z][A-Za-z0-9]*\(' "$src/platform/platform.h" | tr -d '(' | sort -u)
allowed=$(printf '%s\n' $operations memcpy memset memmove memcmp | sort -u)

program() {  # name entry budget dir...
  local name=$1 entry=$2 budget=$3
  shift 3
  mapfile -t objs < <(objects dos "$@")
  [ ${#objs[@]} -gt 0 ] || return 0
  ld -m elf_i386 -r -o "$work/$name.o" "${objs[@]}" || { status=1; return; }
  local bad
  bad=$(nm -u "$work/$name.o" | awk '{print $NF}' | c++filt | sed -E 's/\(.*//; s/.*:://' | sort -u |
        comm -23 - <(echo "$allowed"))
  if [ -n "$bad" ]; then
    echo "$name leaves undefined what is no platform operation:"
    echo "$bad"
    status=1
  fi
  local graphs=() p
  for p in "${objs[@]}"; do graphs+=("${p%.o}.ci"); done
  for p in "$work"/platform/*.ci; do [ -f "$p" ] && graphs+=("$p"); done
  echo "$name with the DOS capacities$([ ${#platform_dos[@]} -gt 0 ] && echo ' and the DOS platform'):"
  "$src/scripts/stack-bound" --entry "$entry" --budget "$budget" --margin 256 "${graphs[@]}" || status=1
  graphs=()
  mapfile -t objs < <(objects posix "$@")
  for p in "${objs[@]}"; do graphs+=("${p%.o}.ci"); done
  echo "$name with the POSIX capacities (the logic alone):"
  "$src/scripts/stack-bound" --quiet --entry "$entry" "${graphs[@]}" || status=1
}

program menu main 3072 "${menu_dirs[@]}"
program converter main 4096 "${converter_dirs[@]}"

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
[ $status -eq 0 ] && echo "freestanding: ${logic_dirs[*]} are clean and within their stacks"
exit $status
