#!/usr/bin/env bash
# The Debian package of a built tree, checked from the outside: CPack makes it from BUILD_DIR (default
# build/, already built), it is unpacked into a scratch root, and then
#   - its name, files and fields are what an installation needs, and nothing else;
#   - the unpacked program reports the package's version and makes a real load (a workbook and a
#     database made by the build's own tools) on its own, without the build tree;
#   - the manual page renders without warnings and names every argument the program's --help names;
#   - the desktop entry starts the installed program and names an installed icon;
#   - lintian, when installed, reports no errors (its warnings are listed).
# Usage: tests/package/package_test.sh [BUILD_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)

if ! command -v dpkg-deb >/dev/null; then
  echo "package test skipped: dpkg-deb is missing (not a Debian system)"
  exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: CPack could not make the package" >&2
  exit 1
fi
debs=("$scratch"/cpack/*.deb)
((${#debs[@]} == 1)) || {
  echo "FAIL: CPack made ${#debs[@]} packages: ${debs[*]}" >&2
  exit 1
}
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)

# --- The package's name and control fields ---
[[ $(basename "$deb") == "vellutab_${version}_${arch}.deb" ]] ||
  fail "package file $(basename "$deb") is not vellutab_${version}_${arch}.deb"
[[ $arch == "$(dpkg --print-architecture)" ]] || fail "architecture $arch is not this machine's"
for field in Maintainer Section Description Depends; do
  [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "control field $field is empty"
done
# Computed from the program's shared libraries, so the C library is always among them.
[[ $(dpkg-deb -f "$deb" Depends) == *libc6* ]] || fail "Depends does not name libc6"

# --- Exactly the installed files: anything else would be a build leftover ---
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
{
  printf '%s\n' \
    usr/bin/vellutab \
    usr/share/applications/vellutab.desktop \
    usr/share/icons/hicolor/scalable/apps/vellutab.svg \
    usr/share/icons/hicolor/48x48/apps/vellutab.png \
    usr/share/icons/hicolor/256x256/apps/vellutab.png \
    usr/share/man/man1/vellutab.1.gz \
    usr/share/doc/vellutab/copyright \
    usr/share/doc/vellutab/changelog.gz
  (cd "$source_dir/docs/help" && find . -type f | sed 's|^\./|usr/share/doc/vellutab/help/|')
  (cd "$source_dir/docs/screenshots" && find . -type f |
    sed 's|^\./|usr/share/doc/vellutab/screenshots/|')
} | sort >"$scratch/expected-files"
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/packaged-files"
diff -u "$scratch/expected-files" "$scratch/packaged-files" >&2 ||
  fail "the package's files differ from the expected ones (- expected, + packaged)"

# --- The unpacked program ---
program="$root/usr/bin/vellutab"
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_DOCUMENTS_DIR="$scratch/documents"
# "v1.2.3 build 4" of the program is the package's "1.2.3.4".
reported=$("$program" --version)
if ! [[ $reported =~ ^vellutab\ v([0-9]+\.[0-9]+\.[0-9]+)\ build\ ([0-9]+)$ &&
  "${BASH_REMATCH[1]}.${BASH_REMATCH[2]}" == "$version" ]]; then
  fail "the program reports \"$reported\", the package is version $version"
fi

work="$scratch/work"
mkdir -p "$work"
# Chained: errexit does not reach into a command whose failure is handled.
(
  cd "$work" &&
    "$build/make_sample" orders.xlsx >/dev/null &&
    "$build/accessdb" create orders.mdb >/dev/null &&
    cp "$source_dir/samples/orders.xlf" . &&
    "$program" database=orders.mdb "dest_sql=$source_dir/samples/create_orders.sql" logfile=create.log &&
    "$program" session=orders.xlf logfile=load.log
) || fail "the unpacked program's load failed; log: $(cat "$work"/*.log 2>/dev/null)"
rows=$("$build/accessdb" export "$work/orders.mdb" Orders | tail -n +2 | wc -l)
((rows > 0)) || fail "the load left table Orders empty"

# --- The manual page ---
page="$root/usr/share/man/man1/vellutab.1.gz"
if ! MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$scratch/page.txt" 2>"$scratch/page-warnings.txt"; then
  fail "man cannot render $page"
fi
if [[ -s $scratch/page-warnings.txt ]]; then
  fail "man warns: $(cat "$scratch/page-warnings.txt")"
fi
grep -q '^SYNOPSIS' "$scratch/page.txt" || fail "the manual page has no SYNOPSIS"
# An argument's entry starts a line at the page's indent, possibly after other names of it.
for name in $("$program" --help | grep '^  [a-z]' | grep -o '[a-z_]*=' | sort -u); do
  grep -Eq "^ {7}([^ ]+, )*$name" "$scratch/page.txt" || fail "the manual page has no entry for $name"
done

# --- The desktop entry ---
entry="$root/usr/share/applications/vellutab.desktop"
exec_word=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -x "$root/usr/bin/$exec_word" ]] || fail "Exec=$exec_word is not an installed program"
compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null ||
  fail "Icon=$icon has no installed icon"

# --- lintian ---
if command -v lintian >/dev/null; then
  # Run as root, lintian says so on standard error; that is no finding about the package.
  lintian --fail-on error "$deb" >"$scratch/lintian.txt" 2>/dev/null || fail "lintian reports errors"
  if [[ -s $scratch/lintian.txt ]]; then
    echo "lintian findings:"
    cat "$scratch/lintian.txt"
  fi
else
  echo "lintian is not installed: the package was not linted"
fi

if ((failures)); then
  echo "package test: $failures failure(s)" >&2
  exit 1
fi
echo "package test passed: $(basename "$deb")"
