#!/bin/bash
# deb_package_test.sh BUILD_DIR: builds the Debian package of BUILD_DIR with
# CPack, unpacks it into a scratch root and runs the packaged programs from
# there: lumvar-cli --version, and a search and a link collection against
# the packaged demo site, started on free loopback ports. The package holds
# gzipped man pages, a machine-readable copyright file and a changelog,
# recommends bash-completion, and lintian (where installed) finds no error.
# Skipped (exit 77) where dpkg-deb or dpkg-shlibdeps is missing.
set -euo pipefail
build=$1

for tool in dpkg-deb dpkg-shlibdeps cpack; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done

scratch=$(mktemp -d)
site_pid=
cleanup() {
    [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null && wait "$site_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    fail "cpack could not build the package"
fi
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# The dependencies are the libraries the binaries link, read off them.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libcurl4 libtomlplusplus3; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done
if [ -f "$build/programs/lumvar/lumvar" ]; then
    grep -q "libqt6widgets6" <<<"$depends" || fail "Depends lacks libqt6widgets6"
fi
grep -q "bash-completion" <<<"$(dpkg-deb --field "$deb" Recommends)" || fail "Recommends lacks bash-completion"

if command -v lintian >/dev/null 2>&1; then
    lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
    cat "$scratch/lintian.log"
    if grep -q '^E: ' "$scratch/lintian.log"; then
        fail "lintian finds errors in the package"
    fi
else
    echo "lintian is not installed: the package is not linted"
fi

root=$scratch/root
dpkg -x "$deb" "$root"
expected=(
    usr/bin/lumvar-cli
    usr/bin/lumvar-demo-site
    usr/share/man/man1/lumvar-cli.1.gz
    usr/share/man/man1/lumvar-demo-site.1.gz
    usr/share/bash-completion/completions/lumvar-cli
    usr/share/doc/lumvar/copyright
    usr/share/doc/lumvar/changelog.gz
    usr/share/lumvar/sites/builtin.toml
    usr/share/lumvar/sites/demo.toml
)
if [ -f "$build/programs/lumvar/lumvar" ]; then
    expected+=(
        usr/bin/lumvar
        usr/share/applications/org.lumvar.Lumvar.desktop
        usr/share/icons/hicolor/scalable/apps/org.lumvar.Lumvar.svg
        usr/share/metainfo/org.lumvar.Lumvar.metainfo.xml
        usr/share/man/man1/lumvar.1.gz
    )
fi
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for page in "$root"/usr/share/man/man1/*.gz; do
    gzip -t "$page" || fail "$page is not gzip"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/lumvar/copyright" || fail "the copyright file is not machine-readable"

version=$("$root/usr/bin/lumvar-cli" --version) || fail "lumvar-cli --version failed"
echo "lumvar-cli --version: $version"
grep -q "1\.0" <<<"$version" || fail "the version does not name 1.0"

# The shipped definitions are found beside the installed program (not in the
# source tree), and every one of them loads.
sites=$(env -u LUMVAR_SITES_DIR XDG_CONFIG_HOME="$scratch/config" "$root/usr/bin/lumvar-cli" sites) ||
    fail "lumvar-cli sites failed"
echo "$sites"
grep -q "^demo	.*	shipped	$root/usr/share/lumvar/sites/demo.toml" <<<"$sites" ||
    fail "lumvar-cli sites does not list the packaged demo.toml"
! grep -q "broken" <<<"$sites" || fail "a packaged site definition is broken"

# The packaged demo site on free ports; its first line names its address.
"$root/usr/bin/lumvar-demo-site" --maker-port 0 --update-port 0 >"$scratch/site.out" 2>&1 &
site_pid=$!
for _ in $(seq 600); do
    grep -q "search address" "$scratch/site.out" && break
    sleep 0.1
done
base=$(grep -o 'search address http://127\.0\.0\.1:[0-9]*/[^)]*' "$scratch/site.out" | cut -d' ' -f3) ||
    { cat "$scratch/site.out"; fail "the demo site did not start"; }
echo "demo site: $base"

rows=$("$root/usr/bin/lumvar-cli" search 星 --base "$base") || fail "the search failed"
echo "$rows"
grep -q "星河守望者" <<<"$rows" || fail "the search did not list 星河守望者"
detail=$(head -n 1 <<<"$rows" | cut -f6)
links=$("$root/usr/bin/lumvar-cli" links "$detail" --base "$base" --links-only) ||
    fail "the link collection failed"
[ -n "$links" ] || fail "no links collected from $detail"
echo "collected $(wc -l <<<"$links") links from $detail"
