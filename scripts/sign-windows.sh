#!/usr/bin/env bash
# Signs Windows files (Authenticode, with osslsigncode) in place, with the
# certificate that the environment names; scripts/package-windows.sh calls it
# for the program, the library, the uninstaller and the installer.
#
#   KESTRUNE_SIGN_PKCS12         a PKCS #12 file (.p12, .pfx) with the key and
#                                the certificate chain, or instead
#   KESTRUNE_SIGN_CERT, _KEY     the certificate chain and the key (PEM or DER)
#   KESTRUNE_SIGN_PASSWORD_FILE  a file whose first line is the password of
#                                the PKCS #12 file or the key (none: no password)
#   KESTRUNE_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping service (optional)
#   KESTRUNE_SIGN_URL            the web address that the signature names
#                                (optional)
#
# The password is read from its file by osslsigncode itself, so it is never on
# a command line, where other users could read it.
#
# usage: scripts/sign-windows.sh FILE...
#        scripts/sign-windows.sh --wanted    (exit 0 if a certificate is given)
set -euo pipefail

die() { echo "sign-windows.sh: $*" >&2; exit 1; }

pkcs12=${KESTRUNE_SIGN_PKCS12:-}
cert=${KESTRUNE_SIGN_CERT:-}
key=${KESTRUNE_SIGN_KEY:-}
if [[ "${1:-}" == --wanted ]]; then
    [[ -n "$pkcs12" || -n "$cert" || -n "$key" ]]
    exit
fi
[[ $# -gt 0 ]] || die "no file to sign"

credentials=()
if [[ -n "$pkcs12" ]]; then
    [[ -z "$cert" && -z "$key" ]] || die "KESTRUNE_SIGN_PKCS12 and KESTRUNE_SIGN_CERT/_KEY both given"
    [[ -f "$pkcs12" ]] || die "KESTRUNE_SIGN_PKCS12: no file $pkcs12"
    credentials=(-pkcs12 "$pkcs12")
elif [[ -n "$cert" && -n "$key" ]]; then
    [[ -f "$cert" ]] || die "KESTRUNE_SIGN_CERT: no file $cert"
    [[ -f "$key" ]] || die "KESTRUNE_SIGN_KEY: no file $key"
    credentials=(-certs "$cert" -key "$key")
else
    die "no certificate: set KESTRUNE_SIGN_PKCS12, or KESTRUNE_SIGN_CERT and KESTRUNE_SIGN_KEY"
fi
if [[ -n "${KESTRUNE_SIGN_PASSWORD_FILE:-}" ]]; then
    [[ -f "$KESTRUNE_SIGN_PASSWORD_FILE" ]] || die "KESTRUNE_SIGN_PASSWORD_FILE: no file $KESTRUNE_SIGN_PASSWORD_FILE"
    credentials+=(-readpass "$KESTRUNE_SIGN_PASSWORD_FILE")
fi
options=(-h sha256 -n Kestrune)
[[ -n "${KESTRUNE_SIGN_URL:-}" ]] && options+=(-i "$KESTRUNE_SIGN_URL")
[[ -n "${KESTRUNE_SIGN_TIMESTAMP_URL:-}" ]] && options+=(-ts "$KESTRUNE_SIGN_TIMESTAMP_URL")

for file in "$@"; do
    [[ -f "$file" ]] || die "no file $file"
    signed="$file.signed"
    rm -f "$signed"
    if ! osslsigncode sign "${credentials[@]}" "${options[@]}" -in "$file" -out "$signed" >/dev/null; then
        rm -f "$signed"
        die "could not sign $file"
    fi
    mv -f "$signed" "$file"
    echo "signed $(basename "$file")"
done
