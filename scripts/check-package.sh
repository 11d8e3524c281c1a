#!/usr/bin/env bash
# Checks a built package as it would be installed: unpacks it into a throw-away root and
# checks the installed tree (programs start and answer --version, the menu entry, the
# metainfo, the manual pages, the completion), then runs lintian on it.
# Usage: scripts/check-package.sh zolvane_<version>_<arch>.deb [expected version]
# The programs must answer --version with the package's own version.
set -euo pipefail
deb=$(realpath "$1")
want=${2:-}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() { echo "FALHOU: $*" >&2; failed=1; }
ok() { echo "ok: $*"; }

dpkg -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
[ -z "$want" ] || [ "$upstream" = "$want" ] || fail "versão do pacote $upstream, esperada $want"

for f in usr/bin/zolvane usr/bin/zolvane-cli usr/share/doc/zolvane/copyright \
    usr/share/doc/zolvane/README.md \
    usr/share/doc/zolvane/changelog.Debian.gz usr/share/man/man1/zolvane.1.gz \
    usr/share/man/man1/zolvane-cli.1.gz usr/share/bash-completion/completions/zolvane-cli \
    usr/share/zolvane/trust/fingerprints.tsv usr/share/zolvane/trust/README.md; do
    [ -f "$root/$f" ] || fail "falta /$f"
done

# The programs start from the unpacked tree with no help: the system's libraries only, no
# search path of ours, and no display.
for prog in zolvane zolvane-cli; do
    bin=$root/usr/bin/$prog
    if readelf -d "$bin" | grep -Eq 'R(UN)?PATH'; then fail "$prog tem RPATH/RUNPATH"; fi
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH "$bin" --version 2>&1) ||
        fail "$prog --version saiu com erro: $out"
    [ "$out" = "$prog $upstream" ] && ok "$prog --version: $out" ||
        fail "$prog --version escreveu '$out', esperado '$prog $upstream'"
done

# The shipped trust data: every certificate that fingerprints.tsv lists, as it lists it.
trust=$root/usr/share/zolvane/trust
while IFS=$'\t' read -r file _ _ _ sha; do
    [ "$file" = file ] && continue
    got=$(openssl x509 -in "$trust/$file" -outform DER 2>/dev/null | sha256sum | cut -d' ' -f1)
    [ "$got" = "$sha" ] || fail "certificado /usr/share/zolvane/trust/$file ausente ou trocado"
done <"$trust/fingerprints.tsv"

desktop=$(find "$root/usr/share/applications" -name '*.desktop')
[ "$(echo "$desktop" | wc -l)" = 1 ] || fail "esperado um arquivo .desktop"
desktop-file-validate "$desktop" && ok "desktop-file-validate" || fail "desktop-file-validate"
grep -q '^Exec=zolvane %F$' "$desktop" || fail "Exec do .desktop"
grep -q '^MimeType=application/pdf;$' "$desktop" || fail "MimeType do .desktop"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ "$(file -b "$png" 2>/dev/null | grep -o "PNG image data, $size x $size")" ] ||
        fail "ícone $size x $size"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "ícone SVG"

metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
appstreamcli validate --no-net "$metainfo" >/dev/null && ok "appstreamcli validate" ||
    { appstreamcli validate --no-net "$metainfo"; fail "appstreamcli validate"; }
grep -q "<release version=\"$upstream\"" "$metainfo" || fail "versão no metainfo"

for page in zolvane zolvane-cli; do
    man=$root/usr/share/man/man1/$page.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man" 2>/dev/null)
    if [ -z "$warnings" ] && echo "$text" | grep -q "$upstream"; then ok "man $page"; else
        fail "man $page: $warnings"
    fi
done
bash -n "$root/usr/share/bash-completion/completions/zolvane-cli" || fail "completação bash"

# lintian: no errors; its warnings are listed.
if command -v lintian >/dev/null; then
    report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
    echo "$report" | sed 's/^/lintian: /'
    if echo "$report" | grep -q '^E:'; then fail "lintian tem erros"; else ok "lintian sem erros"; fi
else
    fail "lintian não instalado"
fi

exit $failed
