#!/bin/sh
# The installed tree on its own: cmake --install into a fresh prefix, then
# the example program built against it only, by pkg-config and by CMake,
# converts a sample, and the installed pfsconv finds the installed module.
# With the Python package built, it is imported from the prefix, and its
# folder is one Python reads with the default prefix.
# Arguments: build folder, source folder, C compiler, C++ compiler, libdir
# (relative), and, with the Python package, the Python and the package's
# folder (relative).
set -eu
build=$1 src=$2 cc=$3 cxx=$4 libdir=$5 python=${6:-} pydir=${7:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
unset PFSFILTER_MODULE
sample=$src/samples/letter-write-a.pfs
expected=$src/tests/golden/letter-write-a.txt

fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$tmp/install.log"
for f in "$libdir/libpfshost.so.1" include/pfshost/pfshost.h include/pfshost/convert.h \
         include/pfshost/document.h "$libdir/pkgconfig/pfshost.pc" "$libdir/cmake/pfshost/pfshostConfig.cmake" \
         "$libdir/pfsfilter/libpfsfilter.so" bin/pfsconv share/doc/pfsfilter/LICENSE; do
  [ -e "$prefix/$f" ] || fail "cmake --install did not install $f"
done
readelf -d "$prefix/$libdir/libpfshost.so.1" | grep -q 'SONAME.*\[libpfshost\.so\.1\]' ||
  fail "the installed libpfshost has no SONAME libpfshost.so.1"

# By pkg-config, with nothing of the source or build tree on the command line,
# as the README says (cc prog.c $(pkg-config --cflags --libs pfshost)), and
# run as it is, with no library path set: the flags give the program the
# prefix's library folder as its run path.
unset LD_LIBRARY_PATH
flags=$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --cflags --libs pfshost) ||
  fail "pkg-config does not find pfshost in $prefix"
# shellcheck disable=SC2086  # the flags are a list of words
(cd "$tmp" && "$cc" "$src/docs/examples/pfshost_convert.c" $flags -o by-pkg-config) ||
  fail "the example does not build by pkg-config's flags"
"$tmp/by-pkg-config" "$sample" > "$tmp/pkg-config.txt" || fail "the example built by pkg-config failed"
cmp "$tmp/pkg-config.txt" "$expected" || fail "the example built by pkg-config converted $sample differently"
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Werror -fsyntax-only "$src/docs/examples/pfshost_convert.c" $flags ||
  fail "the example has warnings"

# The image example by the same flags, over a floppy made with mtools: its
# documents listed and converted as the same documents are as files.
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Werror "$src/docs/examples/pfshost_image.c" $flags -o "$tmp/image" ||
  fail "the image example does not build by pkg-config's flags"
if command -v mformat >/dev/null; then
  sh "$src/tests/host/api/make_floppy.sh" "$tmp/floppy.img" "$src/samples"
  "$tmp/image" "$tmp/floppy.img" > "$tmp/image.txt" || fail "the image example failed on a floppy"
  grep -q "^0	PFS: WRITE B	live	LETTERS/MEMO.PFS$" "$tmp/image.txt" ||
    fail "the image example did not list LETTERS/MEMO.PFS: $(cat "$tmp/image.txt")"
fi

# The C++ interface by the same flags: its headers stand on their own.
cat > "$tmp/cxx.cpp" <<'CXX'
#include <pfshost/convert.h>
int main() { return pfshost::ParseFormat("md") == pfshost::Format::Markdown ? 0 : 1; }
CXX
# shellcheck disable=SC2086
"$cxx" -std=c++20 -Wall -Wextra -Werror -o "$tmp/cxx" "$tmp/cxx.cpp" $flags
"$tmp/cxx" || fail "a C++ program built against the installed headers failed"

# Every installed header compiles on its own, and the C++ interface beyond
# convert.h links against the installed library alone: a reader of the
# program's own (deriving from pfshost::Input), the digest and the names.
for h in "$prefix"/include/pfshost/*.h; do
  printf '#include <pfshost/%s>\n' "$(basename "$h")" > "$tmp/header.cpp"
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only "$tmp/header.cpp" $(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --cflags pfshost) ||
    fail "the installed header $(basename "$h") does not compile on its own"
done
cat > "$tmp/interface.cpp" <<'CXX'
#include <pfshost/convert.h>
#include <pfshost/digest.h>
#include <pfshost/text.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

class Counted final : public pfshost::Input {
public:
    explicit Counted(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.Size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        ++reads;
        return bytes_.ReadAt(offset, buffer, count);
    }
    int reads = 0;

private:
    pfshost::BytesInput bytes_;
};

int main(int, char** argv) {
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Counted in(bytes);
    const pfshost::ConvertResult r = pfshost::ConvertInput(in, argv[1], std::cout, pfshost::ConvertOptions{});
    pfshost::Sha256 digest;
    digest.Update("abc");
    return r.Ok() && in.reads > 0 && pfshost::PrintableName("a\nb") == "a\\nb" &&
                   digest.Hex() == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
               ? 0
               : 1;
}
CXX
# shellcheck disable=SC2086
"$cxx" -std=c++20 -Wall -Wextra -Werror -o "$tmp/interface" "$tmp/interface.cpp" $flags
"$tmp/interface" "$sample" > "$tmp/interface.txt" || fail "a C++ program over the installed C++ interface failed"
cmp "$tmp/interface.txt" "$expected" || fail "the C++ interface converted $sample differently"

# By CMake's package.
cmake -S "$src/docs/examples" -B "$tmp/example" -G Ninja -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$tmp/example" >/dev/null
"$tmp/example/pfshost_convert" "$sample" text > "$tmp/cmake.txt" || fail "the example built by CMake failed"
cmp "$tmp/cmake.txt" "$expected" || fail "the example built by CMake converted $sample differently"
status=0
"$tmp/example/pfshost_convert" "$sample" rtf 2> "$tmp/err" || status=$?
[ "$status" -eq 2 ] && grep -q "unknown output format 'rtf'" "$tmp/err" || fail "a bad format: status $status"

# The installed pfsconv, with the library linked in and the module from
# the prefix: it needs no libpfshost.so and so no run path.
"$prefix/bin/pfsconv" "$sample" > "$tmp/pfsconv.txt" || fail "the installed pfsconv failed"
cmp "$tmp/pfsconv.txt" "$expected" || fail "the installed pfsconv converted $sample differently"
! readelf -d "$prefix/bin/pfsconv" | grep -q 'NEEDED.*libpfshost' ||
  fail "the installed pfsconv needs libpfshost.so, which is linked into it"
! readelf -d "$prefix/bin/pfsconv" | grep -qE '[(]R(UN)?PATH[)]' ||
  fail "the installed pfsconv has a run path: $(readelf -d "$prefix/bin/pfsconv" | grep -E '[(]R(UN)?PATH[)]')"
if [ -n "$python" ]; then
  # The PYTHONPATH the install said this prefix needs, and nothing else.
  pythonpath=$(sed -n 's/^.*import it with PYTHONPATH=//p' "$tmp/install.log")
  [ "$pythonpath" = "$prefix/$pydir" ] || fail "the install did not say the PYTHONPATH of $prefix/$pydir (it said '$pythonpath')"
  (cd "$tmp" && env -u PYTHONPATH PYTHONPATH="$pythonpath" "$python" -c "import pfsfilter; print(pfsfilter.convert('$sample'), end='')") \
    > "$tmp/python.txt" || fail "the installed Python package failed"
  cmp "$tmp/python.txt" "$expected" || fail "the installed Python package converted $sample differently"
  "$python" -c "import site, sys; sys.exit('/usr/local/$pydir' not in site.getsitepackages())" ||
    fail "$python does not read packages from /usr/local/$pydir, where cmake --install puts pfsfilter"
fi
# Without its module, the installed copy says where it looked and what to
# set, and does not tell its user to build it.
mv "$prefix/$libdir/pfsfilter/libpfsfilter.so" "$tmp/module.so"
status=0
"$prefix/bin/pfsconv" "$sample" > /dev/null 2> "$tmp/err" || status=$?
grep -q "$prefix/$libdir/pfsfilter/libpfsfilter.so" "$tmp/err" && grep -q "PFSFILTER_MODULE" "$tmp/err" &&
  ! grep -q "cmake --build" "$tmp/err" || fail "the installed pfsconv without its module said: $(cat "$tmp/err")"
if [ -n "$python" ]; then
  (cd "$tmp" && PYTHONPATH="$prefix/$pydir" "$python" -c "
import pfsfilter, sys
try:
    pfsfilter.convert('$sample')
except pfsfilter.InputOutputError as e:
    said = str(e)
    sys.exit(0 if '$prefix/$libdir/pfsfilter/libpfsfilter.so' in said and 'module option' in said
             and 'cmake --build' not in said and '--module' not in said else said)
sys.exit('converted without its module')") || fail "the installed Python package without its module"
fi
mv "$tmp/module.so" "$prefix/$libdir/pfsfilter/libpfsfilter.so"

echo "install_test: the installed tree builds and converts by pkg-config and CMake"
