# Sourced by the scripts that run sanitizer builds.
# sanitizer_report LABEL FILE: prints the first lines of any sanitizer report in
# FILE to standard error and succeeds when there is one.
sanitizer_report() {
  local label="$1" file="$2"
  grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$file" || return 1
  echo "$label: sanitizer report in $file:" >&2
  grep -m 5 -E "ERROR: |runtime error:|SUMMARY:" "$file" >&2
}
