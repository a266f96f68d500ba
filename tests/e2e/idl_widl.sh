#!/usr/bin/env bash
# Compiles the interface description with widl into a C header and a type library, and checks that
# the header lays out _VoucherPage as the component's function table does.
# Usage: idl_widl.sh <widl> <Ordwen.idl> <src/settings/ivoucherpage.h>
set -euo pipefail
widl=$1 idl=$2 table=$3
if [ -z "$widl" ] || ! command -v "$widl" >/dev/null; then
  echo "widl not found (Debian package wine64-tools; scripts/install-deps.sh installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$widl" -h -H "$work/Ordwen.h" -t -T "$work/Ordwen.tlb" "$idl" 2>"$work/widl.log" || {
  cat "$work/widl.log" >&2
  echo "widl refused the description" >&2
  exit 1
}
[ -s "$work/Ordwen.h" ] || { echo "no header written" >&2; exit 1; }
[ "$(head -c 4 "$work/Ordwen.tlb")" = "MSFT" ] || { echo "no type library written" >&2; exit 1; }

# The entries of the C function table, after the seven of the base interfaces.
sed -n '/^typedef struct _VoucherPageVtbl {/,/^} _VoucherPageVtbl;/p' "$work/Ordwen.h" \
  | sed -n 's/.*STDMETHODCALLTYPE \*\([A-Za-z0-9_]*\)).*/\1/p' | tail -n +8 >"$work/header.txt"
# The entries of the component's own function table.
sed -n '/^class IVoucherPage : public IDispatch/,/^protected:/p' "$table" \
  | sed -n 's/.*virtual HResult \([A-Za-z0-9_]*\)(.*/\1/p' >"$work/table.txt"
[ -s "$work/table.txt" ] || { echo "no entries found in $table" >&2; exit 1; }
if ! diff -u "$work/table.txt" "$work/header.txt"; then
  echo "the generated header does not follow the function table (- table, + header)" >&2
  exit 1
fi

fail=0
# The object variables' middle entries keep the header's layout but stay out of the type library.
if grep -aq unused_ "$work/Ordwen.tlb"; then
  echo "the type library describes an entry it must not" >&2
  fail=1
fi
# Font's putref takes the font by reference, as the function table does.
if ! sed -n '/^typedef struct _VoucherPageVtbl {/,/^} _VoucherPageVtbl;/p' "$work/Ordwen.h" \
  | grep -A4 'STDMETHODCALLTYPE \*putref_Font)' | grep -q 'IFontDisp \*\*NewFont'; then
  echo "putref_Font does not take IFontDisp **NewFont" >&2
  fail=1
fi
exit $fail
